#include "ingredients/ui/ingredient_table_model.h"

#include <numeric>

#include "ingredients/ingredient_sort.h"

namespace heheng {

IngredientTableModel::IngredientTableModel(const IngredientTable* table, QObject* parent)
    : RowTableModel(COLUMNS(), parent), table_(table) {
    table_changed();
}

void IngredientTableModel::table_changed() {
    column_of_heading_.clear();
    for (const QString& c : COLUMNS()) column_of_heading_.push_back(table_->column_index(c));
}

void IngredientTableModel::show_all() {
    table_changed();
    std::vector<int> rows(table_->rows.size());
    std::iota(rows.begin(), rows.end(), 0);
    set_display(std::move(rows));
}

QString IngredientTableModel::cell_text(int source_row, int column) const {
    const int c = column_of_heading_[static_cast<size_t>(column)];
    if (c < 0) return QStringLiteral("nan");
    return field_text(table_->rows.field(static_cast<size_t>(source_row), static_cast<size_t>(c)));
}

std::vector<int> IngredientTableModel::sorted_display(int column, bool reverse) const {
    return sort_ingredient_rows(table_->rows, column_of_heading_[static_cast<size_t>(column)], display(),
                                reverse);
}

}  // namespace heheng
