/*
 * Remembers the size and tab bar hint of the latest layout, and compares them at each layout
 * request to decide whether QTabWidget must lay out again.
 */
#include "common/ui/notebook.h"

#include <QEvent>
#include <QTabBar>

namespace heheng {

bool Notebook::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && laid_out_ && isVisible() && size() == laid_out_size_ &&
        tabBar()->sizeHint() == laid_out_bar_hint_) {
        // Calling QWidget::event directly bypasses QTabWidget's relayout; updateGeometry() still
        // tells the parent layout.
        updateGeometry();
        return QWidget::event(event);
    }
    const bool result = QTabWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible()) laid_out();
    return result;
}

void Notebook::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    if (isVisible()) laid_out();
}

void Notebook::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    laid_out();
}

void Notebook::laid_out() {
    laid_out_ = true;
    laid_out_size_ = size();
    laid_out_bar_hint_ = tabBar()->sizeHint();
}

}  // namespace heheng
