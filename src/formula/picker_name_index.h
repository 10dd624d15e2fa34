#pragma once

#include <QString>
#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// The lower-cased food names of an ingredient table side by side in one
// text, so that repeated filter runs over a large table read contiguous
// memory; rebuild it whenever the table changed.
class PickerNameIndex {
public:
    void rebuild(const IngredientTable& table);
    // False when the table is visibly another one than at the last rebuild
    // (other rows storage, row count or name column).
    bool built_for(const IngredientTable& table) const;
    // The rows of the table that the picker shows for a search text: every
    // row for an empty (trimmed) text, else the rows whose lower-cased food
    // name (a missing name counts as "") contains the lower-cased text as it
    // is (so that "猪肉(瘦)" finds itself) or a match of it read as a regular
    // expression ("a.c", "^大|粉$"); a text that is no valid expression ("(")
    // is searched as it is only. Rows in table order.
    std::vector<int> filter(const QString& search_text) const;

private:
    QString names_;
    std::vector<qsizetype> starts_;  // row r is names_[starts_[r], starts_[r + 1])
    const void* rows_data_ = nullptr;
    size_t row_count_ = 0;
    int name_column_ = -1;
    bool built_ = false;
};

}  // namespace heheng
