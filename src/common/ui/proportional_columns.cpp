#include "common/ui/proportional_columns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace heheng {

namespace {

// Room beside a heading's text: the header's padding and the sort arrow.
constexpr int kHeadingMargin = 24;

class ProportionalColumns : public QObject {
    Q_OBJECT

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
        if (!header_) return;
        QHeaderView* header = header_;
        const size_t n = std::min(widths_.size(), static_cast<size_t>(std::max(header->count(), 0)));
        if (n == 0) return;
        int total = 0;
        for (size_t i = 0; i < n; ++i) total += widths_[i];
        const int available = viewport_->width();
        // No column narrower than its heading, so that no heading is cut.
        std::vector<int> floor(n), w(n);
        const QAbstractItemModel* model = header->model();
        for (size_t i = 0; i < n; ++i) {
            const QString heading =
                model ? model->headerData(static_cast<int>(i), Qt::Horizontal).toString() : QString();
            floor[i] = std::max(minimum_, header->fontMetrics().horizontalAdvance(heading) + kHeadingMargin);
            w[i] = total > 0 ? widths_[i] * available / total : widths_[i];
            w[i] = std::max(w[i], floor[i]);
        }
        // A view narrower than the widths: the columns with room above their
        // heading give it up in proportion, so that every column stays in view
        // while the headings allow it.
        int sum = 0, slack = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += w[i];
            slack += w[i] - floor[i];
        }
        const int excess = sum - available;
        if (excess > 0 && slack > 0) {
            const int take = std::min(excess, slack);
            for (size_t i = 0; i < n; ++i) w[i] -= (w[i] - floor[i]) * take / slack;
        }
        for (size_t i = 0; i < n; ++i) header->resizeSection(static_cast<int>(i), w[i]);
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

}  // namespace heheng

#include "proportional_columns.moc"
