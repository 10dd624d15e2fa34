#pragma once

#include <QFont>
#include <QString>

namespace heheng {

// The program's palette and fonts, named by what they are used for. Every
// widget takes its colours and fonts from here.
namespace theme {

// The font of every text of the program: Arial at a point size.
inline QFont font(int points, bool bold = false) {
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(bold);
    return f;
}
// The fixed-width font of the modification log.
inline QFont log_font(int points) {
    return QFont(QStringLiteral("Consolas"), points);
}

// Colours, as style-sheet texts.
inline QString red() {
    return QStringLiteral("#e74c3c");
}  // errors, delete buttons, warnings
inline QString dark_red() {
    return QStringLiteral("#c0392b");
}
inline QString green() {
    return QStringLiteral("#27ae60");
}  // save, success, the output weight
inline QString dark_green() {
    return QStringLiteral("#219a52");
}
inline QString light_green() {
    return QStringLiteral("#2ecc71");
}
inline QString teal() {
    return QStringLiteral("#1abc9c");
}
inline QString dark_teal() {
    return QStringLiteral("#16a085");
}
inline QString blue() {
    return QStringLiteral("#3498db");
}
inline QString dark_blue() {
    return QStringLiteral("#2980b9");
}
inline QString orange() {
    return QStringLiteral("#f39c12");
}
inline QString dark_orange() {
    return QStringLiteral("#e67e22");
}
inline QString purple() {
    return QStringLiteral("#9b59b6");
}
inline QString navy() {
    return QStringLiteral("#2c3e50");
}  // headings, the title bar
inline QString darkest_navy() {
    return QStringLiteral("#1a252f");
}
inline QString slate() {
    return QStringLiteral("#34495e");
}  // the workbench toolbar
inline QString grey() {
    return QStringLiteral("#95a5a6");
}  // cancel buttons
inline QString dark_grey() {
    return QStringLiteral("#7f8c8d");
}  // hints
inline QString charcoal() {
    return QStringLiteral("#636e72");
}
inline QString silver() {
    return QStringLiteral("#bdc3c7");
}
inline QString cloud() {
    return QStringLiteral("#ecf0f1");
}  // the hint bar
inline QString mist() {
    return QStringLiteral("#dfe6e9");
}
inline QString paper() {
    return QStringLiteral("#f5f6fa");
}
inline QString pale_grey() {
    return QStringLiteral("#f8f9fa");
}  // the NRV strip
inline QString white() {
    return QStringLiteral("white");
}
inline QString black() {
    return QStringLiteral("black");
}

}  // namespace theme

}  // namespace heheng
