/*
 * Sizes and colours labels and buttons from font metrics, so that widths follow the font instead
 * of fixed pixel counts.
 */
#include "app/ui/widget_style.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

QFont app_font(const QString& family, int points, bool bold) {
    QFont f(family, points);
    f.setBold(bold);
    return f;
}

int char_width(const QFont& font, int chars) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

void set_button_background(QPushButton* button, const QString& background, const QString& foreground) {
    // Filling the border with the background colour (%1 twice) hides it. The rule replaces any
    // style sheet the button had.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1;"
                                         " padding: 2px 6px; }"
                                         "QPushButton:disabled { color: #ecf0f1; }")
                              .arg(background, foreground));
}

QPushButton* make_colored_button(const QString& text, const QString& background, const QFont& font, int chars,
                                 int lines, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(font);
    set_button_background(b, background);
    QFontMetrics fm(font);
    // The text is never cut: with digits 7 pixels wide, 10 characters ask for 78, but a text 70
    // wide needs 86, and the larger wins.
    if (chars > 0) b->setMinimumWidth(std::max(char_width(font, chars) + 8, fm.horizontalAdvance(text) + 16));
    if (lines > 0) b->setFixedHeight(fm.lineSpacing() * lines + 8);
    return b;
}

QLabel* make_label(const QString& text, const QFont& font, const QString& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // Without a colour the label keeps the inherited one.
    if (!color.isEmpty()) l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return l;
}
