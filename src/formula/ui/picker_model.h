#pragma once

#include <vector>

#include "common/ui/row_table_model.h"
#include "formula/picker_name_index.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The ingredient picker: the eleven COLUMNS of the ingredient table in their
// text form (missing fields as "nan") for the rows that the last filter run
// took. Row ids of a table that has since shrunk show empty texts until the
// next filter run rebuilds the rows.
class PickerModel : public RowTableModel {
    Q_OBJECT

public:
    explicit PickerModel(const IngredientTable* table, QObject* parent = nullptr);

    // Re-reads the column positions of the table (after it was replaced).
    void table_changed();
    // The rows of the table that a search text takes (PickerNameIndex::filter),
    // through an index of the names that is rebuilt when the table changed.
    std::vector<int> filter_rows(const QString& search_text);
    // Rebuilds the name index (after the table changed in place).
    void rebuild_index() { index_.rebuild(*table_); }

    QString cell_text(int source_row, int column) const override;
    // Sorts on the stored bytes, without a text per row.
    std::vector<int> sorted_display(int column, bool reverse) const override;

private:
    const IngredientTable* table_;
    std::vector<int> column_of_heading_;
    PickerNameIndex index_;
};

}  // namespace heheng
