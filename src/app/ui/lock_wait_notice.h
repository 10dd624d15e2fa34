#pragma once

#include <QObject>

class QLabel;
class QWidget;

namespace heheng {

// While a write waits for the lock of a data file that another copy holds,
// a small notice "其他用户正在保存，请稍候…" stands over the top edge of the
// active window (the main window or a dialog over it), and the windows keep
// drawing; keys, clicks and close boxes are dropped meanwhile, so that no
// command starts inside the wait. Installed as the lock-wait notice of the
// program while it lives.
class LockWaitNotice : public QObject {
    Q_OBJECT

public:
    explicit LockWaitNotice(QWidget* window);
    ~LockWaitNotice() override;

    // True during a wait that was told: the data files are not read again
    // then.
    bool waiting() const { return waiting_; }

protected:
    // Drops the input of the wait.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void go_on();
    void end();

    QWidget* window_;
    QLabel* label_;
    bool waiting_ = false;
};

}  // namespace heheng
