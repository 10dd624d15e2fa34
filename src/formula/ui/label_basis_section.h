#pragma once

#include <QGroupBox>

#include "formula/label_settings.h"
#include "formula/rounding_stage.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace heheng {

// The label preview's section "标准与每份": the edition of the standard, the
// product's state (固体, or 液体 with its density in g/mL), the serving size
// in g or mL and the table's columns (每100克, beside it 每份, or 每份 alone),
// and which calculation made the figures.
class LabelBasisSection : public QGroupBox {
    Q_OBJECT

public:
    LabelBasisSection(const LabelSettings& settings, RoundingStage stage, QWidget* parent);

    // Writes the chosen edition, state, serving and columns into *settings.
    void apply_to(LabelSettings* settings) const;

signals:
    void changed();

private:
    void enable_fields();

    QComboBox* edition_ = nullptr;
    QRadioButton* solid_ = nullptr;
    QRadioButton* liquid_ = nullptr;
    QDoubleSpinBox* density_ = nullptr;
    QDoubleSpinBox* serving_ = nullptr;
    QComboBox* serving_unit_ = nullptr;
    QComboBox* columns_ = nullptr;
};

}  // namespace heheng
