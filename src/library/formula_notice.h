/*
 * Holds a message box as a plain value, so a check such as check_rename can return the box without
 * showing it. The three makers differ just in the kind they set, and two notices are equal when
 * kind, title and text all match.
 */
#pragma once

#include <QString>

namespace heheng {

// A message box that a formula command shows: its kind, title and text.
struct Notice {
    enum class Kind { Information, Warning, Error };
    Kind kind = Kind::Information;
    QString title;
    QString text;

    friend bool operator==(const Notice& a, const Notice& b) {
        return a.kind == b.kind && a.title == b.title && a.text == b.text;
    }
    friend bool operator!=(const Notice& a, const Notice& b) { return !(a == b); }
};

inline Notice information_notice(const QString& title, const QString& text) {
    return Notice{Notice::Kind::Information, title, text};
}
inline Notice warning_notice(const QString& title, const QString& text) {
    return Notice{Notice::Kind::Warning, title, text};
}
inline Notice error_notice(const QString& title, const QString& text) {
    return Notice{Notice::Kind::Error, title, text};
}

}  // namespace heheng
