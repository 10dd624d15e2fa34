#include "common/ui/proportional_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

namespace {

class ProportionalColumns : public QObject {
public:
    // Parented to the viewport, so the filter goes with it; the view is not
    // touched from events, which may arrive while it is being destroyed.
    ProportionalColumns(QTableView* view, std::vector<int> widths, int minimum)
        : QObject(view->viewport()),
          viewport_(view->viewport()),
          header_(view->horizontalHeader()),
          widths_(std::move(widths)),
          minimum_(minimum) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Resize) apply();
        return false;
    }

    void apply() {
        int total = 0;
        for (int w : widths_) total += w;
        if (!header_) return;
        const int available = viewport_->width();
        QHeaderView* header = header_;
        for (size_t i = 0; i < widths_.size() && static_cast<int>(i) < header->count(); ++i) {
            int w = widths_[i];
            if (available > total && total > 0) w = widths_[i] * available / total;
            header->resizeSection(static_cast<int>(i), std::max(w, minimum_));
        }
    }

private:
    QWidget* viewport_;
    QPointer<QHeaderView> header_;
    std::vector<int> widths_;
    int minimum_;
};

}  // namespace

void install_proportional_columns(QTableView* view, const std::vector<int>& widths, int minimum) {
    view->horizontalHeader()->setMinimumSectionSize(minimum);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    auto* filter = new ProportionalColumns(view, widths, minimum);
    view->viewport()->installEventFilter(filter);
    filter->apply();
}
