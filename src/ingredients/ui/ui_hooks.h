#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Calls a function for every event that reaches `target` (key releases,
// focus changes, double clicks: reactions without a signal of their own);
// the function returns true to consume the event. The filter is a child of
// the target and lives as long as it.
void hook_events(QObject* target, std::function<bool(QEvent*)> handler);
