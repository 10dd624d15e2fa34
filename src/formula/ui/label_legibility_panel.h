#pragma once

#include <QWidget>
#include <optional>

#include "formula/label_layout.h"
#include "formula/label_legibility.h"

class QDoubleSpinBox;
class QLabel;

namespace heheng {

// The label preview's legible-size check: the area of the package's largest
// surface (cm², "未填写" while not given) and, for the label as it is laid
// out, the height of its smallest text; in red, when that is below what the
// surface asks for, the warning with the least width that meets it; in
// red too, the text format chosen for a surface above 100 cm².
class LabelLegibilityPanel : public QWidget {
    Q_OBJECT

public:
    LabelLegibilityPanel(std::optional<double> surface_cm2, QWidget* parent);

    std::optional<double> surface_cm2() const;
    // Measures the label that `input` lays out and shows the outcome.
    void check(const LabelInput& input);
    const LabelLegibility& legibility() const { return legibility_; }

signals:
    void surface_changed();

private:
    QDoubleSpinBox* surface_ = nullptr;
    QLabel* outcome_ = nullptr;
    LabelLegibility legibility_;
};

}  // namespace heheng
