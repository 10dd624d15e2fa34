#include "users/ui/user_ui_style.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVariant>
#include <QWidget>

QFont yahei_font(int point_size, bool bold) {
    QFont font;
    // Noto Sans CJK stands in where YaHei is missing, so that the metrics
    // used for sizes are those of the glyphs drawn.
    font.setFamilies(
        {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont arial_font(int point_size, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

int char_width(const QFont& font, int chars) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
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

QString button_background(const QPushButton* button) {
    return button->property("background").toString();
}

namespace {
// Half of a difference, rounded down (also when the window is larger than the screen).
int half_down(int v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}
}  // namespace

void centre_on_screen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    window->move(area.x() + half_down(area.width() - window->width()),
                 area.y() + half_down(area.height() - window->height()));
}
