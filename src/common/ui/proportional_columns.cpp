#include "common/ui/proportional_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {

class ProportionalColumns : public QObject {
public:
    ProportionalColumns(QTableView* view, std::vector<int> widths, int minimum)
        : QObject(view), view_(view), widths_(std::move(widths)), minimum_(minimum) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_->viewport() && event->type() == QEvent::Resize) apply();
        return false;
    }

    void apply() {
        int total = 0;
        for (int w : widths_) total += w;
        const int available = view_->viewport()->width();
        QHeaderView* header = view_->horizontalHeader();
        for (size_t i = 0; i < widths_.size() && static_cast<int>(i) < header->count(); ++i) {
            int w = widths_[i];
            if (available > total && total > 0) w = widths_[i] * available / total;
            header->resizeSection(static_cast<int>(i), std::max(w, minimum_));
        }
    }

private:
    QTableView* view_;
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
