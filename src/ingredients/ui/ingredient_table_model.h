#pragma once

#include "common/ui/row_table_model.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The ingredient view and the formula picker: the eleven COLUMNS of the
// ingredient table in their text form, missing fields as "nan".
class IngredientTableModel : public RowTableModel {
    Q_OBJECT

public:
    explicit IngredientTableModel(const IngredientTable* table, QObject* parent = nullptr);

    // Re-reads the column positions of the table (after it was replaced).
    void table_changed();
    // Shows every record in table order.
    void show_all();
    QString cell_text(int source_row, int column) const override;
    // Sorts on the stored bytes, without a text per row.
    std::vector<int> sorted_display(int column, bool reverse) const override;

private:
    const IngredientTable* table_;
    std::vector<int> column_of_heading_;
};

}  // namespace heheng
