#pragma once

#include <QFont>
#include <QString>

class QWidget;
class QPushButton;
class QLabel;

// Fonts, colours and sizes shared by the login window and the password dialogs.

// "微软雅黑" (also under its Latin name); the toolkit falls back where it is missing.
QFont yahei_font(int point_size, bool bold = false);
QFont arial_font(int point_size, bool bold = false);
// The width of `chars` average characters ("0") of a font, as text fields
// and buttons measured in characters are sized.
int char_width(const QFont& font, int chars);

// Text colour of a label or check box; the colour is kept in the property
// "colour" so that it can be read back.
void set_text_colour(QWidget* widget, const QString& colour);
// A flat button with white text on `background`; the colour is kept in the
// property "background". `padding` is a style-sheet padding ("4px 12px").
void set_button_background(QPushButton* button, const QString& background,
                           const QString& padding = QStringLiteral("4px 0px"));
QString button_background(const QPushButton* button);

// Places a top-level widget of the given size in the middle of its screen:
// left edge (screen width - width) / 2, top edge (screen height - height) / 2.
void centre_on_screen(QWidget* window);
