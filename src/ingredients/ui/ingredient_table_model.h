#pragma once

#include "common/ui/row_table_model.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The ingredient view: the eleven COLUMNS of the ingredient table in their
// text form, missing fields as "nan", then the label columns (LABEL_COLUMNS):
// an allergen field as its short names or "无", "未录入" while it is not
// recorded (a text that does not read stands as it is), and 配料组成 as
// stored (empty while not recorded).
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

    // Initial view widths of the columns, in pixels.
    static const std::vector<int>& column_widths();

private:
    const IngredientTable* table_;
    std::vector<int> column_of_heading_;
};

}  // namespace heheng
