#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace heheng {

// Calls a function for the events of one object; the function returns true
// to consume the event. Lives as long as the object unless deleted first.
class EventHook : public QObject {
    Q_OBJECT

public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler)
        : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override { return handler_ ? handler_(event) : false; }

private:
    std::function<bool(QEvent*)> handler_;
};

// The event hooks of a tab. As a member of the tab it is destroyed before the
// tab's widgets are, and removes its hooks then, so that no widget calls back
// into a half-destroyed tab.
class EventHooks {
public:
    EventHooks() = default;
    EventHooks(const EventHooks&) = delete;
    EventHooks& operator=(const EventHooks&) = delete;
    ~EventHooks() {
        for (const QPointer<EventHook>& hook : hooks_) delete hook.data();
    }

    // Calls `handler` for the events of `target` (true consumes the event).
    void add(QObject* target, std::function<bool(QEvent*)> handler) {
        hooks_.push_back(new EventHook(target, std::move(handler)));
    }

private:
    // A hook whose object went first is gone already.
    std::vector<QPointer<EventHook>> hooks_;
};

}  // namespace heheng
