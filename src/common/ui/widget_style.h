#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class QPushButton;
class QLabel;
class QBoxLayout;

namespace heheng {

// Small helpers for the program's look: coloured buttons sized in
// characters and lines as the layouts give them (fonts and colours: theme.h).
// Width of `chars` average characters ('0') of a font, in pixels.
int char_width(const QFont& font, int chars);
// A push button with white text on a background colour; `chars` and `lines`
// set its size (0 keeps the natural size).
QPushButton* make_colored_button(const QString& text, const QString& background, const QFont& font,
                                 int chars = 0, int lines = 0, QWidget* parent = nullptr);
// White text on `background`, flat; the colour is kept in the property
// "background" so that it can be read back. `padding` is a style-sheet padding.
void set_button_background(QPushButton* button, const QString& background,
                           const QString& padding = QStringLiteral("2px 6px"));
// Text colour of a label or check box, kept in the property "colour".
void set_text_colour(QWidget* widget, const QString& colour);
// Fixes a dialog at `width` and at the height its contents ask for with the
// fonts in use, but no higher than the available height of its screen.
void fix_size_to_contents(QWidget* dialog, int width);
// Places a top-level widget in the middle of its screen: left edge
// (screen width - width) / 2, top edge (screen height - height) / 2.
void centre_on_screen(QWidget* window);
// Places a dialog centred over a window: the window's position plus half the
// difference of the two sizes (rounded down).
void center_over(QWidget* dialog, const QWidget* window);
QLabel* make_label(const QString& text, const QFont& font, const QString& color = QString(),
                   QWidget* parent = nullptr);

// One button of a row of coloured buttons: its objectName, text, background
// and what a click does (nothing when empty); a button may have a font and a
// width in characters of its own instead of the row's.
struct ColoredButton {
    const char* name;
    QString text;
    QString background;
    std::function<void()> action;
    std::optional<QFont> font = std::nullopt;
    std::optional<int> chars = std::nullopt;
};
// Makes the buttons (make_colored_button with `chars` and `lines`), adds them
// to `row` in their order and returns them in that order.
std::vector<QPushButton*> add_colored_buttons(QBoxLayout* row, const std::vector<ColoredButton>& buttons,
                                              const QFont& font, int chars, int lines, QWidget* parent);
// A row of coloured buttons (natural size unless a button sets its width)
// in the middle of `layout`, `gap` pixels apart beyond the row's spacing.
std::vector<QPushButton*> add_centred_buttons(QBoxLayout* layout, const std::vector<ColoredButton>& buttons,
                                              const QFont& font, QWidget* parent, int gap = 0);

}  // namespace heheng
