#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "formula/nutrients.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The first row of each food name of an ingredient table and what the
// calculation reads of it (the amounts of the food's ingredient copy as
// loading a formula takes it), for a formula of many lines or many formulas,
// which would otherwise scan the table once per line. The names are indexed
// once, by their stored bytes, which stand for exactly one text each; a
// row's amounts are read on first use and live as long as the lookup. The
// table must outlive the lookup and stay as it is.
class IngredientLookup {
public:
    // Tables of more rows than `rows_per_part` are indexed in parts on
    // several threads.
    explicit IngredientLookup(const IngredientTable& table, size_t rows_per_part = kRowsPerPart);
    static constexpr size_t kRowsPerPart = 65536;

    // The first row whose food name is `food_name`, or -1.
    long row(const QString& food_name) const;
    // The same for a name given by its bytes in the stored form (as a
    // formula record holds it). Both may be called from several threads
    // at once.
    long row_utf8(std::string_view food_name) const;
    // The amounts of a row.
    const NutrientAmounts& amounts(size_t row) const;
    // Reads the amounts of these rows ahead, in table order (reading them in
    // the order of a formula's lines jumps through the table's columns).
    void read_amounts(const std::vector<size_t>& rows) const;

private:
    long row_of_stored_bytes(std::string_view bytes) const;
    // The table of slots that a name of this hash is in.
    size_t table_of(size_t hash) const;

    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t row_plus_one = 0;  // 0: empty
    };
    const IngredientTable* table_;
    size_t name_column_ = 0;
    // Open addressing: table t is slots_[offsets_[t], offsets_[t + 1]), a
    // power of two in size, for the names whose hash's top part_bits_ bits
    // are t.
    std::vector<Slot> slots_;
    std::vector<size_t> offsets_;
    unsigned part_bits_ = 0;
    std::vector<int> columns_;                 // the calculation's columns, in NutrientAmounts order
    mutable std::vector<std::uint32_t> read_;  // per row: 0 unread, else position in amounts_ + 1
    mutable std::deque<NutrientAmounts> amounts_;
    mutable QString text_;
};

// The lookup over an ingredient table.
IngredientLookup first_row_lookup(const IngredientTable& table);

}  // namespace heheng
