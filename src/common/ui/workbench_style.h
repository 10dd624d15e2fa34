#pragma once

#include <QAbstractItemView>
#include <QString>

class QTableView;
class QPushButton;
class QFont;
class QGroupBox;
class QWidget;

namespace heheng {

// Common set-up of the workbench's table views: row selection, no editing,
// headings only, a vertical scroll bar.
void setup_workbench_table(QTableView* view, QAbstractItemView::SelectionMode mode);
// Sizes a view to show `rows` rows under its headings where its pane has the
// room, and never fewer than `fewest` (a fixed height when both are equal).
// Rows are as high as the font makes them, so the height follows the font.
void set_visible_rows(QTableView* view, int rows, int fewest);
// The look of the workbench's titled frames: the title 10 bold in #2c3e50.
void style_titled_frame(QGroupBox* frame);
// A coloured button with white text, raised with a 2-pixel border.
QPushButton* make_raised_button(const QString& text, const QString& background, const QFont& font,
                                QWidget* parent);

}  // namespace heheng
