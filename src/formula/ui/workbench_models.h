#pragma once

#include <QValidator>
#include <vector>

class QLineEdit;

#include "common/ui/row_table_model.h"
#include "common/ui/text_rows_model.h"
#include "formula/nutrients.h"
#include "formula/workbench_rules.h"
#include "ingredients/ui/ingredient_table_model.h"

namespace heheng {

// The ingredient picker: the ingredient view's model, safe against row ids
// of a table that has since shrunk (they show empty texts until the next
// filter run rebuilds the rows).
class PickerModel : public IngredientTableModel {
public:
    explicit PickerModel(const IngredientTable* table, QObject* parent = nullptr)
        : IngredientTableModel(table, parent), table_(table) {}
    QString cell_text(int source_row, int column) const override;
    // The rows of the table that a search text takes (filter_picker_rows),
    // through an index of the names that is rebuilt when the table changed.
    std::vector<int> filter_rows(const QString& search_text);
    // Rebuilds the name index (after the table changed in place).
    void rebuild_index() { index_.rebuild(*table_); }

private:
    const IngredientTable* table_;
    PickerNameIndex index_;
};

// The current-formula table: 序号, 食物名称, 用量(g) over the lines of the
// formula being edited. Source rows are line indices; 序号 is the line
// number, or the display position after renumbering.
class CurrentFormulaModel : public RowTableModel {
public:
    explicit CurrentFormulaModel(const std::vector<FormulaLine>* lines, QObject* parent = nullptr);

    // One row per line in line order, numbered 1, 2, 3 ...
    void rebuild();
    // Numbers the rows 1, 2, 3 ... from top to bottom in their shown order.
    void renumber();
    QString cell_text(int source_row, int column) const override;

private:
    const std::vector<FormulaLine>* lines_;
    std::vector<int> number_;
};

// The workbench's nutrition table: rows of texts as computed, and a mark on
// the rows whose figure rests on missing data (a warning icon before the
// item, red text, the note as tool tip). The texts themselves never carry
// the mark, so what is copied from the table stays as computed.
class NutritionTableModel : public TextRowsModel {
public:
    using TextRowsModel::TextRowsModel;

    // Marks rows (by row, in table order) and sets the note shown as their
    // tool tip; no marks when `marked` is empty.
    void set_marks(std::vector<bool> marked, const QString& note);
    bool marked(int source_row) const;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<bool> marked_;
    QString note_;
};

// The keystroke filter of the output-weight field.
class OutputWeightValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Puts a text of the program into the output-weight field, unfiltered. A
// QLineEdit refuses an edit only when the text before it passed the
// validator; the program's texts "0" and "0.0" do not, so written with a
// plain setText they would let the next refused keystrokes ("-", letters)
// through. Written here, the field takes the text as one that passed.
void set_output_weight_text(QLineEdit* field, const QString& text);

}  // namespace heheng
