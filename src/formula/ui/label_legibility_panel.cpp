/*
 * Takes the area of a package surface and shows whether the smallest text of a label is tall
 * enough for it. A new area only emits surface_changed(); the outcome line is refreshed when the
 * owner calls check(), which also keeps the result for legibility().
 */
#include "formula/ui/label_legibility_panel.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/ui/label_painter.h"

namespace heheng {

LabelLegibilityPanel::LabelLegibilityPanel(std::optional<double> surface_cm2, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("label_legibility"));
    const QFont f9 = theme::font(9);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout();
    auto* label = make_label(QStringLiteral("包装最大表面积(cm²):"), f9, QString(), this);
    surface_ = new QDoubleSpinBox(this);
    surface_->setObjectName(QStringLiteral("label_surface"));
    surface_->setAccessibleName(QStringLiteral("包装最大表面积(cm²)"));
    surface_->setFont(f9);
    surface_->setRange(0.0, 100000.0);
    surface_->setDecimals(1);
    surface_->setSingleStep(1.0);
    // The least value stands for "not given".
    surface_->setSpecialValueText(QStringLiteral("未填写"));
    surface_->setValue(surface_cm2.value_or(0.0));
    // One signal per finished entry, so a half-typed area is not reported.
    surface_->setKeyboardTracking(false);
    label->setBuddy(surface_);
    row->addWidget(label);
    row->addWidget(surface_, 1);
    layout->addLayout(row);
    outcome_ = make_label(QString(), f9, QString(), this);
    outcome_->setObjectName(QStringLiteral("label_legibility_outcome"));
    outcome_->setWordWrap(true);
    layout->addWidget(outcome_);
    // Connected after the starting value is set, so construction emits nothing.
    connect(surface_, &QDoubleSpinBox::valueChanged, this, &LabelLegibilityPanel::surface_changed);
}

std::optional<double> LabelLegibilityPanel::surface_cm2() const {
    // Turns the special value 0.0 back into "no area", the reverse of value_or(0.0) in the
    // constructor.
    if (surface_->value() <= 0.0) return std::nullopt;
    return surface_->value();
}

void LabelLegibilityPanel::check(const LabelInput& input) {
    legibility_ = label_legibility(input, surface_cm2());
    const QString warning = legibility_warning_text(legibility_);
    QString text = warning;
    if (warning.isEmpty()) {
        // Rounds down, so that a height just under a limit never reads as meeting it: 1.799 mm
        // shows as 1.79, not 1.80.
        const QString height =
            fixed_text(std::floor(legibility_.smallest_mm * 100.0) / 100.0, 2) + QStringLiteral(" mm");
        // Without a required height there is nothing to confirm, so the text gives the height and
        // names the rule instead.
        text = legibility_.required_mm
                   ? QStringLiteral("最小文字高度 ") + height + QStringLiteral("，符合要求。")
                   : QStringLiteral("最小文字高度 ") + height +
                         QStringLiteral("（包装最大表面积大于 35 cm² 时须不小于 1.8 mm）");
    }
    outcome_->setText(text);
    outcome_->setAccessibleDescription(text);
    // The colour is set in both cases, so the red of an earlier warning does not stay.
    set_text_colour(outcome_, warning.isEmpty() ? theme::dark_grey() : theme::red());
}

}  // namespace heheng
