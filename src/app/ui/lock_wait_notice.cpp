/*
 * Turns the three signals of a lock wait into a visible pause: Started shows the label and a wait
 * cursor and puts an event filter on the application, Going processes pending events, and Ended
 * undoes all of it. Control stays inside the waiting write, so windows redraw only when a signal
 * arrives. `waiting_` ties the steps together: the filter, the end and the destructor act by it.
 */
#include "app/ui/lock_wait_notice.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "common/shared_file_lock.h"
#include "common/ui/theme.h"

namespace heheng {

LockWaitNotice::LockWaitNotice(QWidget* window) : QObject(window), window_(window) {
    // A small window of its own, so that it shows over a dialog too.
    label_ = new QLabel(QStringLiteral("其他用户正在保存，请稍候…"), window,
                        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    label_->setObjectName(QStringLiteral("lock_wait_notice"));
    label_->setAccessibleName(label_->text());
    label_->setFont(theme::font(10, true));
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; padding: 6px 16px; }")
                              .arg(theme::orange()));
    label_->hide();
    set_lock_wait_notice([this](LockWait what) {
        switch (what) {
            case LockWait::Started:
                start();
                break;
            case LockWait::Going:
                go_on();
                break;
            case LockWait::Ended:
                end();
                break;
        }
    });
}

// The callback holds `this`, so it is taken back first. The override cursor belongs to the
// application and would outlast this object if a wait were still open.
LockWaitNotice::~LockWaitNotice() {
    set_lock_wait_notice(nullptr);
    if (waiting_) QApplication::restoreOverrideCursor();
}

bool LockWaitNotice::eventFilter(QObject* watched, QEvent* event) {
    if (!waiting_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        // Paint and timer events still pass, so timed work can run during a wait; `waiting()` lets
        // it hold back.
        default:
            return QObject::eventFilter(watched, event);
    }
}

void LockWaitNotice::start() {
    waiting_ = true;
    qApp->installEventFilter(this);
    // At the top of the window the user works in.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : window_;
    // The width is needed before the first show. With a window 1000 wide and a label 200 wide, x
    // is 400.
    label_->adjustSize();
    label_->move(over->mapToGlobal(QPoint((over->width() - label_->width()) / 2, 0)));
    label_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    go_on();
}

void LockWaitNotice::go_on() {
    // The window draws; keys, clicks and the close box are dropped by the
    // filter until the wait ends.
    QCoreApplication::processEvents();
}

void LockWaitNotice::end() {
    // An end without a start must not pop a cursor that was never pushed.
    if (!waiting_) return;
    waiting_ = false;
    qApp->removeEventFilter(this);
    label_->hide();
    QApplication::restoreOverrideCursor();
}

}  // namespace heheng
