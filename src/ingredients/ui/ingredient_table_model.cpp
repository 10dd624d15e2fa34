#include "ingredients/ui/ingredient_table_model.h"

#include <numeric>

#include "common/table_sort.h"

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
    const int c = column_of_heading_[static_cast<size_t>(column)];
    const IngredientRows& rows = table_->rows;
    return sort_rows_by_utf8(
        display(),
        [&](int row) -> std::optional<std::string_view> {
            if (static_cast<size_t>(row) >= rows.size()) return std::string_view();  // as the picker shows it
            if (c < 0 || rows.is_missing(static_cast<size_t>(row), static_cast<size_t>(c)))
                return std::nullopt;
            return rows.bytes(static_cast<size_t>(row), static_cast<size_t>(c));
        },
        [](std::string_view bytes, QString* text) { stored_text_into(bytes, text); }, reverse);
}

}  // namespace heheng
