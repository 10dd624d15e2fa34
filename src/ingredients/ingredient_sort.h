#pragma once

#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// The shared column sort (sort_rows_by_utf8) of rows of an ingredient table
// by one of its columns, on the stored bytes, without a text per row: a
// missing field, and every field of a column the table lacks (-1), sorts as
// "nan"; a row id beyond the table sorts as the empty text.
std::vector<int> sort_ingredient_rows(const IngredientRows& rows, int column, const std::vector<int>& order,
                                      bool reverse);

}  // namespace heheng
