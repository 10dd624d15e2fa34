/*
 * Creates the coloured buttons and labels of the interface, and sizes and places dialogs and
 * windows. The button helpers build on one another: add_centred_buttons sends each button through
 * add_colored_buttons, which calls make_colored_button, which leaves the styling to
 * set_button_background. Button sizes come from the metrics of the font passed in. The centring
 * functions use the widget's current size, so a window has to get its size before it is centred.
 */
#include "common/ui/widget_style.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace heheng {

int char_width(const QFont& font, int chars) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

QPushButton* make_colored_button(const QString& text, const QString& background, const QFont& font, int chars,
                                 int lines, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(font);
    set_button_background(b, background);
    QFontMetrics fm(font);
    // This is a minimum, so a layout may still widen the button. With a '0' 7 pixels wide, 10
    // chars ask for 78 pixels; a text 90 pixels wide raises that to 106, so that it is not cut.
    if (chars > 0) b->setMinimumWidth(std::max(char_width(font, chars) + 8, fm.horizontalAdvance(text) + 16));
    if (lines > 0) b->setFixedHeight(fm.lineSpacing() * lines + 8);
    return b;
}

QLabel* make_label(const QString& text, const QFont& font, const QString& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    if (!color.isEmpty()) l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return l;
}

void set_text_colour(QWidget* widget, const QString& colour) {
    widget->setProperty("colour", colour);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    palette.setColor(QPalette::Text, QColor(colour));
    widget->setPalette(palette);
}

void set_button_background(QPushButton* button, const QString& background, const QString& padding) {
    button->setProperty("background", background);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; padding: %2; }"
                       "QPushButton:disabled { color: white; }")
            .arg(background, padding));
}

namespace {
// Half of a difference, rounded down (also when the window is larger than the screen).
int half_down(int v) {
    // Integer division rounds towards zero, so negative values need their own path: -5 gives -((1
    // + 5) / 2) = -3, where -5 / 2 would give -2.
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}
}  // namespace

void fix_size_to_contents(QWidget* dialog, int width) {
    int height = dialog->sizeHint().height();
    // A dialog not shown yet opens on the screen of the window it belongs to.
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    if (QScreen* screen = anchor->screen()) height = std::min(height, screen->availableGeometry().height());
    dialog->setFixedSize(width, height);
}

void centre_on_screen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The whole screen counts, task bar included. Its x and y carry the offset of a screen beside
    // the primary one: an 800-pixel window on a 1920-pixel screen starting at 1920 lands at 1920 +
    // 560 = 2480.
    const QRect area = screen->geometry();
    window->move(area.x() + half_down(area.width() - window->width()),
                 area.y() + half_down(area.height() - window->height()));
}

void center_over(QWidget* dialog, const QWidget* window) {
    dialog->move(window->x() + half_down(window->width() - dialog->width()),
                 window->y() + half_down(window->height() - dialog->height()));
}

std::vector<QPushButton*> add_colored_buttons(QBoxLayout* row, const std::vector<ColoredButton>& buttons,
                                              const QFont& font, int chars, int lines, QWidget* parent) {
    std::vector<QPushButton*> made;
    made.reserve(buttons.size());
    for (const ColoredButton& button : buttons) {
        QPushButton* b = make_colored_button(button.text, button.background, button.font.value_or(font),
                                             button.chars.value_or(chars), lines, parent);
        b->setObjectName(QString::fromLatin1(button.name));
        // The button is also the context object, so the connection ends with it. An empty action
        // stays unconnected, because calling an empty std::function throws.
        if (button.action) QObject::connect(b, &QPushButton::clicked, b, button.action);
        row->addWidget(b);
        made.push_back(b);
    }
    return made;
}

std::vector<QPushButton*> add_centred_buttons(QBoxLayout* layout, const std::vector<ColoredButton>& buttons,
                                              const QFont& font, QWidget* parent, int gap) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    std::vector<QPushButton*> made;
    for (const ColoredButton& button : buttons) {
        // The gap goes only between buttons, never before the first, which would push the row off
        // centre.
        if (!made.empty() && gap > 0) row->addSpacing(gap);
        made.push_back(add_colored_buttons(row, {button}, font, 0, 0, parent).front());
    }
    row->addStretch(1);
    layout->addLayout(row);
    return made;
}

}  // namespace heheng
