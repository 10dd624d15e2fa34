/*
 * Sets one look on the application's item views: a blue selected row with white text, and 25-pixel
 * rows in table views. apply_application_row_style styles the views that exist at the call and
 * installs a single event filter on the application, which passes views made later to
 * style_list_view when they are shown. style_list_view compares before it writes, so a view that
 * is shown repeatedly is changed only when it differs.
 */
#include "library/ui/row_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QTableView>

namespace heheng {

namespace {

constexpr int kRowHeight = 25;
const QColor& selected_background() {
    static const QColor c(0x34, 0x98, 0xdb);
    return c;
}

// Watches the application for list views being shown and styles each.
class RowStyleFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) style_list_view(view);
        // The event is only observed; returning true here would keep it from reaching the widget.
        return false;
    }
};

// The owner deletes the filter as its parent. The QPointer then turns null by itself, so a later
// call can install a new one.
QPointer<RowStyleFilter>& filter() {
    static QPointer<RowStyleFilter> f;
    return f;
}

// A view given a height for a number of rows keeps that number of rows.
void keep_visible_rows(QTableView* view, int old_height, int new_height) {
    const int chrome =
        view->horizontalHeader()->isHidden() ? 0 : view->horizontalHeader()->sizeHint().height();
    const int frame = 2 * view->frameWidth();
    // Adding half a row before dividing rounds to the nearest row count. With a 24-pixel header, a
    // frame of 2 and old rows of 30, a fixed height of 116 gives (116 - 26 + 15) / 30 = 3 rows, so
    // the new height is 26 + 3 * 25 = 101.
    auto rows_in = [&](int height) { return (height - chrome - frame + old_height / 2) / old_height; };
    if (view->minimumHeight() > 0 && view->minimumHeight() == view->maximumHeight()) {
        const int rows = rows_in(view->minimumHeight());
        if (rows > 0) view->setFixedHeight(chrome + frame + rows * new_height);
    } else if (view->minimumHeight() > chrome + frame) {
        const int rows = rows_in(view->minimumHeight());
        if (rows > 0) view->setMinimumHeight(chrome + frame + rows * new_height);
    }
}

}  // namespace

void style_list_view(QAbstractItemView* view) {
    if (!view) return;
    QPalette p = view->palette();
    if (p.color(QPalette::Active, QPalette::Highlight) != selected_background() ||
        p.color(QPalette::Inactive, QPalette::Highlight) != selected_background()) {
        p.setColor(QPalette::Active, QPalette::Highlight, selected_background());
        p.setColor(QPalette::Inactive, QPalette::Highlight, selected_background());
        p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
        view->setPalette(p);
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        QHeaderView* rows = table->verticalHeader();
        const int old_height = rows->defaultSectionSize();
        if (old_height != kRowHeight) {
            // The view's height is converted while the old row height is still known, and a zero
            // height is kept out of the division.
            if (old_height > 0) keep_visible_rows(table, old_height, kRowHeight);
            rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), kRowHeight));
            rows->setDefaultSectionSize(kRowHeight);
        }
    }
}

void apply_application_row_style(QObject* owner) {
    if (!filter() && qApp) {
        filter() = new RowStyleFilter(owner);
        qApp->installEventFilter(filter());
    }
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) style_list_view(view);
}

}  // namespace heheng

#include "row_style.moc"
