#include "app/ui/caps_lock_letter_filter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace heheng {

namespace {

std::function<bool(const QKeyEvent&)>& caps_lock_provider() {
    static std::function<bool(const QKeyEvent&)> provider;
    return provider;
}

// Caps Lock is no Qt keyboard modifier; the platform's native modifier bits
// of a key event carry it (X11: the Lock mask; Windows: the Caps Lock bit of
// Qt's key mapper). Other platforms report it as off.
bool platform_caps_lock(const QKeyEvent& event) {
    const QString platform = QGuiApplication::platformName();
    quint32 mask = 0;
    if (platform == QLatin1String("xcb"))
        mask = 0x2;
    else if (platform == QLatin1String("windows"))
        mask = 0x100;
    return (event.nativeModifiers() & mask) != 0;
}

}  // namespace

CapsLockLetterFilter::CapsLockLetterFilter(QWidget* window) : QObject(window), window_(window) {}

void CapsLockLetterFilter::set_caps_lock_provider(std::function<bool(const QKeyEvent&)> provider) {
    caps_lock_provider() = std::move(provider);
}

bool CapsLockLetterFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_S && key->key() != Qt::Key_N) return false;
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    const bool caps = caps_lock_provider() ? caps_lock_provider()(*key) : platform_caps_lock(*key);
    if (!caps) return false;
    key->accept();
    return true;
}

}  // namespace heheng
