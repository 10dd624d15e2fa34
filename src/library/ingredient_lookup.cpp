#include "library/ingredient_lookup.h"

#include <functional>

#include "common/json_value.h"

namespace heheng {

IngredientLookup::IngredientLookup(const IngredientTable& table) : table_(&table) {
    for (const QString& column : CALCULATED_COLUMNS()) columns_.push_back(table.column_index(column));
    // Rows fit 32 bits: every record takes a line of a file below 4 GiB.
    const size_t rows = table.rows.size();
    read_.assign(rows, 0);
    const int c = table.column_index(COLUMNS().at(0));
    if (c < 0) return;
    name_column_ = static_cast<size_t>(c);
    size_t size = 16;
    while (size < 2 * rows) size *= 2;
    slots_.resize(size);
    const size_t mask = size - 1;
    for (size_t row = 0; row < rows; ++row) {
        if (table.rows.is_missing(row, name_column_)) continue;
        const std::string_view bytes = table.rows.bytes(row, name_column_);
        const size_t hash = std::hash<std::string_view>()(bytes);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.row_plus_one == 0) {
                slot = Slot{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(row + 1)};
                break;
            }
            // A later row of a name already indexed: the first one stays.
            if (slot.hash == static_cast<std::uint32_t>(hash) &&
                table.rows.bytes(slot.row_plus_one - 1, name_column_) == bytes)
                break;
        }
    }
}

long IngredientLookup::row_of_stored_bytes(std::string_view bytes) const {
    if (slots_.empty()) return -1;
    const size_t hash = std::hash<std::string_view>()(bytes);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.row_plus_one == 0) return -1;
        if (slot.hash == static_cast<std::uint32_t>(hash) &&
            table_->rows.bytes(slot.row_plus_one - 1, name_column_) == bytes)
            return static_cast<long>(slot.row_plus_one - 1);
    }
}

long IngredientLookup::row(const QString& food_name) const {
    std::string bytes;
    append_stored_bytes(&bytes, food_name);
    return row_of_stored_bytes(bytes);
}

long IngredientLookup::row_utf8(std::string_view food_name) const {
    // A formula record holds its texts in the stored form of the table's
    // fields: bytes found as they are stand for the text of that row. Other
    // bytes are looked up as the text that loading decodes them to (which
    // differs from them only when they are malformed).
    const long found = row_of_stored_bytes(food_name);
    if (found >= 0) return found;
    return row(qstring_of(food_name));
}

const NutrientAmounts& IngredientLookup::amounts(size_t row) const {
    std::uint32_t& position = read_[row];
    if (position == 0) {
        NutrientAmounts amounts;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const int col = columns_[i];
            if (col < 0 || table_->rows.is_missing(row, static_cast<size_t>(col))) continue;  // counts 0
            amounts.per_100g[i] =
                nutrient_stored_amount(table_->rows.bytes(row, static_cast<size_t>(col)), &text_)
                    .value_or(0.0);
        }
        amounts_.push_back(amounts);
        position = static_cast<std::uint32_t>(amounts_.size());
    }
    return amounts_[position - 1];
}

void IngredientLookup::read_amounts(const std::vector<size_t>& rows) const {
    std::vector<bool> wanted(read_.size());
    for (const size_t row : rows) wanted[row] = true;
    for (size_t row = 0; row < wanted.size(); ++row)
        if (wanted[row]) amounts(row);
}

IngredientLookup first_row_lookup(const IngredientTable& table) {
    return IngredientLookup(table);
}

}  // namespace heheng
