#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QPushButton;
class QLabel;

// Small helpers for the program's look: fonts by family and point size,
// coloured buttons sized in characters and lines as the layouts give them.
QFont app_font(const QString& family, int points, bool bold = false);
// Width of `chars` average characters ('0') of a font, in pixels.
int char_width(const QFont& font, int chars);
// A push button with white text on a background colour; `chars` and `lines`
// set its size (0 keeps the natural size).
QPushButton* make_colored_button(const QString& text, const QString& background, const QFont& font,
                                 int chars = 0, int lines = 0, QWidget* parent = nullptr);
void set_button_background(QPushButton* button, const QString& background, const QString& foreground =
                                                                                QStringLiteral("white"));
QLabel* make_label(const QString& text, const QFont& font, const QString& color = QString(),
                   QWidget* parent = nullptr);
