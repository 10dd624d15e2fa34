#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Calls a function for the events of one object; the function returns true
// to consume the event. Lives as long as the object unless deleted first.
class EventHook : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler)
        : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override { return handler_ ? handler_(event) : false; }

private:
    std::function<bool(QEvent*)> handler_;
};
