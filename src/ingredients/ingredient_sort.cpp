/*
 * Sorts row ids by one column: the shared sort gets one callback that fetches a cell's stored
 * bytes and one that decodes them.
 */
#include "ingredients/ingredient_sort.h"

#include "common/code_points.h"
#include "common/table_sort.h"

namespace heheng {

std::vector<int> sort_ingredient_rows(const IngredientRows& rows, int column, const std::vector<int>& order,
                                      bool reverse) {
    return sort_rows_by_utf8(
        order,
        [&](int row) -> std::optional<std::string_view> {
            // The cast turns a negative id such as -1 into a huge value, so it ends here too.
            if (static_cast<size_t>(row) >= rows.size()) return std::string_view();
            if (column < 0 || rows.is_missing(static_cast<size_t>(row), static_cast<size_t>(column)))
                return std::nullopt;
            return rows.bytes(static_cast<size_t>(row), static_cast<size_t>(column));
        },
        [](std::string_view bytes, QString* text) { stored_text_into(bytes, text); }, reverse);
}

}  // namespace heheng
