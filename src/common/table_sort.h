#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace heheng {

// The shared column sort: a stable sort of the rows in `order` (row ids in
// their present display order) by the text each row shows in the sorted
// column. A text that reads as a number sorts by its value, others by code
// points; numbers come before not-a-number values, which come before texts.
// Rows with equal keys keep their present order in both directions.
std::vector<int> sort_rows_by_text(const std::vector<int>& order, const std::function<QString(int)>& text_of,
                                   bool reverse);

// The same sort over texts given as UTF-8 bytes (nullopt stands for the text
// "nan"), without a QString per row: UTF-8 byte order is code-point order.
// `decode` turns the bytes into the text that the number reading sees.
std::vector<int> sort_rows_by_utf8(const std::vector<int>& order,
                                   const std::function<std::optional<std::string_view>(int)>& bytes_of,
                                   const std::function<void(std::string_view, QString*)>& decode,
                                   bool reverse);

}  // namespace heheng
