#pragma once

#include <QString>
#include <functional>
#include <vector>

// The shared column sort: a stable sort of the rows in `order` (row ids in
// their present display order) by the text each row shows in the sorted
// column. A text that reads as a number sorts by its value, others by code
// points; numbers come before not-a-number values, which come before texts.
// Rows with equal keys keep their present order in both directions.
std::vector<int> sort_rows_by_text(const std::vector<int>& order, const std::function<QString(int)>& text_of,
                                   bool reverse);
