/*
 * Wraps a function in an event filter: hook_events makes a QObject that installs itself on the
 * target and returns the function's answer to Qt for each event.
 */
#include "ingredients/ui/ui_hooks.h"

namespace {

class HookFilter : public QObject {
public:
    HookFilter(QObject* target, std::function<bool(QEvent*)> handler)
        : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

private:
    std::function<bool(QEvent*)> handler_;
};

}  // namespace

void hook_events(QObject* target, std::function<bool(QEvent*)> handler) {
    new HookFilter(target, std::move(handler));
}
