/*
 * Turns the records of an ingredient table into display texts and row orders for the view.
 * Headings have a fixed order while the table's columns may move, so column_of_heading_ translates
 * between them. table_changed must run after such a move, before cell_text or sorted_display is
 * used.
 */
#include "ingredients/ui/ingredient_table_model.h"

#include <numeric>

#include "ingredients/allergen_set.h"
#include "ingredients/ingredient_sort.h"

namespace heheng {

IngredientTableModel::IngredientTableModel(const IngredientTable* table, QObject* parent)
    : RowTableModel(LOGGED_COLUMNS(), parent), table_(table) {
    table_changed();
}

// A heading without a column gets a negative position, which cell_text tests for.
void IngredientTableModel::table_changed() {
    column_of_heading_.clear();
    for (const QString& c : LOGGED_COLUMNS()) column_of_heading_.push_back(table_->column_index(c));
}

void IngredientTableModel::show_all() {
    table_changed();
    std::vector<int> rows(table_->rows.size());
    std::iota(rows.begin(), rows.end(), 0);
    set_display(std::move(rows));
}

QString IngredientTableModel::cell_text(int source_row, int column) const {
    const int c = column_of_heading_[static_cast<size_t>(column)];
    if (column < COLUMNS().size()) {
        if (c < 0) return QStringLiteral("nan");
        return field_text(table_->rows.field(static_cast<size_t>(source_row), static_cast<size_t>(c)));
    }
    // A missing column is treated as an empty field, so the label columns need no separate case
    // for it.
    const Field field =
        c < 0 ? Field() : table_->rows.field(static_cast<size_t>(source_row), static_cast<size_t>(c));
    if (LOGGED_COLUMNS()[column] == COMPOSITION_COLUMN()) return is_recorded(field) ? *field : QString();
    const AllergenReading reading = read_allergen_field(field);
    switch (reading.state) {
        case AllergenReading::State::NotRecorded:
            return QStringLiteral("未录入");
        case AllergenReading::State::Recorded:
            return reading.set.text();
        case AllergenReading::State::Invalid:
            break;
    }
    return *field;
}

const std::vector<int>& IngredientTableModel::column_widths() {
    static const std::vector<int> widths = [] {
        // Works on a copy, so COL_WIDTHS stays as it is; the label columns' widths follow at the
        // end.
        std::vector<int> w = COL_WIDTHS();
        w.insert(w.end(), {90, 110, 140});
        return w;
    }();
    return widths;
}

// Orders only the rows on display, so sorting a query's three rows returns those three.
std::vector<int> IngredientTableModel::sorted_display(int column, bool reverse) const {
    return sort_ingredient_rows(table_->rows, column_of_heading_[static_cast<size_t>(column)], display(),
                                reverse);
}

}  // namespace heheng
