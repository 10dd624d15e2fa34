/*
 * Serves the ingredient table to the picker by source row and heading. Headings are translated to
 * table columns through positions cached by table_changed(), which has to run again after the
 * table is replaced; searches go through a name index that is rebuilt on demand.
 */
#include "formula/ui/picker_model.h"

#include "ingredients/ingredient_sort.h"

namespace heheng {

PickerModel::PickerModel(const IngredientTable* table, QObject* parent)
    : RowTableModel(COLUMNS(), parent), table_(table) {
    table_changed();
}

void PickerModel::table_changed() {
    // Entry i is the table column of heading i, negative when the table lacks it; cell_text()
    // shows such a column as "nan".
    column_of_heading_.clear();
    for (const QString& c : COLUMNS()) column_of_heading_.push_back(table_->column_index(c));
}

std::vector<int> PickerModel::filter_rows(const QString& search_text) {
    if (!index_.built_for(*table_)) index_.rebuild(*table_);
    return index_.filter(search_text);
}

QString PickerModel::cell_text(int source_row, int column) const {
    // The rows shown date from the last filter run and may point past the end of a table that has
    // shrunk.
    if (source_row < 0 || static_cast<size_t>(source_row) >= table_->rows.size()) return QString();
    const int c = column_of_heading_[static_cast<size_t>(column)];
    if (c < 0) return QStringLiteral("nan");
    return field_text(table_->rows.field(static_cast<size_t>(source_row), static_cast<size_t>(c)));
}

std::vector<int> PickerModel::sorted_display(int column, bool reverse) const {
    return sort_ingredient_rows(table_->rows, column_of_heading_[static_cast<size_t>(column)], display(),
                                reverse);
}

}  // namespace heheng
