#include "library/ingredient_lookup.h"

#include <functional>
#include <limits>

#include "common/json_value.h"
#include "common/share_out.h"

namespace heheng {

namespace {

constexpr unsigned kHashBits = std::numeric_limits<size_t>::digits;

}  // namespace

IngredientLookup::IngredientLookup(const IngredientTable& table, size_t rows_per_part) : table_(&table) {
    for (const QString& column : CALCULATED_COLUMNS()) columns_.push_back(table.column_index(column));
    // Rows fit 32 bits: every record takes a line of a file below 4 GiB.
    const size_t rows = table.rows.size();
    read_.assign(rows, 0);
    const int c = table.column_index(COLUMNS().at(0));
    if (c < 0) return;
    name_column_ = static_cast<size_t>(c);
    // The names are hashed in parts on several threads; the slots are made
    // of one table per value of the hash's top bits, each filled by a
    // thread of its own in row order, so that the first row of a name is
    // the one kept, as in one table filled in row order.
    const std::vector<size_t> bounds = share_bounds(rows, rows_per_part);
    const size_t parts = bounds.size() - 1;
    while ((size_t(1) << part_bits_) < parts) ++part_bits_;
    const size_t tables = size_t(1) << part_bits_;
    std::vector<size_t> hashes(rows);
    std::vector<std::vector<size_t>> counts(parts, std::vector<size_t>(tables, 0));
    run_shared(bounds, [&](size_t part, size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            if (table.rows.is_missing(row, name_column_)) continue;
            hashes[row] = std::hash<std::string_view>()(table.rows.bytes(row, name_column_));
            ++counts[part][table_of(hashes[row])];
        }
    });
    offsets_.assign(tables + 1, 0);
    for (size_t t = 0; t < tables; ++t) {
        size_t names = 0;
        for (const std::vector<size_t>& part : counts) names += part[t];
        size_t size = 16;
        while (size < 2 * names) size *= 2;
        offsets_[t + 1] = offsets_[t] + size;
    }
    slots_.resize(offsets_[tables]);
    run_each(tables, [&](size_t t) {
        Slot* const table_slots = slots_.data() + offsets_[t];
        const size_t mask = offsets_[t + 1] - offsets_[t] - 1;
        for (size_t row = 0; row < rows; ++row) {
            const size_t hash = hashes[row];
            if (table_of(hash) != t || table.rows.is_missing(row, name_column_)) continue;
            const std::string_view bytes = table.rows.bytes(row, name_column_);
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                Slot& slot = table_slots[i];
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
    });
}

size_t IngredientLookup::table_of(size_t hash) const {
    return part_bits_ == 0 ? 0 : hash >> (kHashBits - part_bits_);
}

long IngredientLookup::row_of_stored_bytes(std::string_view bytes) const {
    if (slots_.empty()) return -1;
    const size_t hash = std::hash<std::string_view>()(bytes);
    const size_t t = table_of(hash);
    const Slot* const table_slots = slots_.data() + offsets_[t];
    const size_t mask = offsets_[t + 1] - offsets_[t] - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = table_slots[i];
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
