#pragma once

#include <QGroupBox>
#include <vector>

#include "formula/ingredient_statement.h"
#include "formula/label_data.h"
#include "formula/label_settings.h"
#include "ingredients/food_label_data.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTableWidgetItem;

namespace heheng {

// The label preview's "配料表": the editable ingredient statement, the
// allergen statement beneath it, the marks of each food ("加工中挥发，不标示";
// for a compound food below 25 % of the food, leaving out its own
// ingredients) and whether the foods that carry an allergen are set in bold,
// with the notices that the label does not print: foods whose allergens are
// not recorded, brackets kept against the marks, an edit that no longer
// applies.
class LabelStatementPanel : public QGroupBox {
    Q_OBJECT

public:
    // The formula's foods (statement_foods) with their label data in the
    // same order, and the settings the formula's label was left with.
    LabelStatementPanel(std::vector<StatementFood> foods, std::vector<FoodLabelData> data,
                        const LabelSettings& settings, QWidget* parent);

    // The statement as the label prints it now.
    const IngredientStatement& statement() const { return statement_; }
    // Puts the marks, the bold choice and the edited statement (when it
    // applies and is to be kept) into `settings`.
    void store_in(LabelSettings* settings) const;

signals:
    void changed();

private:
    void build_marks();
    void mark_changed(QTableWidgetItem* item);
    void text_edited();
    // Builds the statement from the marks and the edit, shows it and the
    // notices.
    void rebuild();

    std::vector<StatementFood> foods_;
    std::vector<FoodLabelData> data_;
    // The statement's marks and the edit in the editor.
    LabelSettings marks_;
    IngredientStatement statement_;

    QPlainTextEdit* editor_ = nullptr;
    QCheckBox* keep_edit_ = nullptr;
    QLabel* allergen_line_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QTableWidget* marks_table_ = nullptr;
    QLabel* unrecorded_ = nullptr;
    QLabel* notes_ = nullptr;
};

}  // namespace heheng
