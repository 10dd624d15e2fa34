#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace heheng {

// Ctrl+S and Ctrl+N take the lower-case letters only: with Caps Lock on, the
// key press is claimed for the focused widget of `window` before the
// window's shortcut sees it, so the shortcut does not run (Shift already
// fails to match it). Installed on the application, it sees every key press.
class CapsLockLetterFilter : public QObject {
    Q_OBJECT

public:
    explicit CapsLockLetterFilter(QWidget* window);

    // Whether Caps Lock was on for a key event; tests replace it (an empty
    // function: the platform's own answer again).
    static void set_caps_lock_provider(std::function<bool(const QKeyEvent&)> provider);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

}  // namespace heheng
