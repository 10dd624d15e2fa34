/*
 * Sets up the look and the heights of the workbench's tables, titled frames and raised buttons.
 * The table functions need an order: setup_workbench_table derives the row height from the view's
 * font and set_visible_rows multiplies that height, so the font comes first, then the set-up, then
 * the visible rows.
 */
#include "common/ui/workbench_style.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "common/ui/theme.h"

namespace heheng {

void setup_workbench_table(QTableView* view, QAbstractItemView::SelectionMode mode) {
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(mode);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWordWrap(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
}

void set_visible_rows(QTableView* view, int rows, int fewest) {
    // Heading, rows and the frame at both edges: a 24-pixel heading, 5 rows of 22 and a 1-pixel
    // frame give 24 + 110 + 2 = 136.
    auto height = [view](int n) {
        return view->horizontalHeader()->sizeHint().height() +
               n * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth();
    };
    view->setMinimumHeight(height(fewest));
    view->setMaximumHeight(height(rows));
    // With equal limits the height is already fixed, so the policy matters only for a range.
    if (fewest < rows) view->setSizePolicy(view->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

void style_titled_frame(QGroupBox* frame) {
    frame->setFont(theme::font(10, true));
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #2c3e50; }"));
}

QPushButton* make_raised_button(const QString& text, const QString& background, const QFont& font,
                                QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(font);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 2px outset %1;"
                                    " padding: 3px 8px; }"
                                    "QPushButton:pressed { border-style: inset; }")
                         .arg(background));
    return b;
}

}  // namespace heheng
