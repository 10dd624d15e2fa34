#pragma once

#include <QSize>
#include <QTabWidget>

namespace heheng {

// A tab widget that repaints its pages only where they changed. QTabWidget
// answers every layout request, which any change of size hint inside a
// page sends up to it (a label with a longer text, a table that gains a
// scroll bar), by laying out its tab bar and pages again and repainting
// itself whole, pages included. When neither its size nor its tab bar's
// size hint changed since its last layout, that layout would give every
// child the geometry it has already: the request then only passes the new
// size hints on to the window.
class Notebook : public QTabWidget {
    Q_OBJECT

public:
    using QTabWidget::QTabWidget;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Remembers what the last layout was made for.
    void laid_out();

    QSize laid_out_size_;
    QSize laid_out_bar_hint_;
    bool laid_out_ = false;
};

}  // namespace heheng
