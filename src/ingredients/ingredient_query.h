#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// The dropdown entry that stands for "no condition".
QString query_all_text();  // "全部"

// The rows of the query, in table order: name and origin texts (trimmed) as
// wildcard patterns found anywhere in the field, ignoring case; data source
// and category (untrimmed) as exact values unless empty or "全部". A missing
// field never matches a condition. The caller leaves the view as it is when
// the table has no records.
std::vector<int> query_rows(const IngredientTable& table, const QString& name_text,
                            const QString& origin_text, const QString& source_value,
                            const QString& category_value);

// The distinct non-missing texts of a column (empty texts kept), sorted by
// code points; empty when the table lacks the column.
QStringList distinct_sorted_values(const IngredientTable& table, const QString& column);

// The value lists of the two query dropdowns ("全部" first, then the values
// of 数据来源 and 食物分类); nullopt when the table has no records, in which
// case the dropdowns keep their lists.
struct QueryDropdownLists {
    QStringList data_sources;
    QStringList categories;
};
std::optional<QueryDropdownLists> query_dropdown_lists(const IngredientTable& table);

// The choice list of a field in the add and modify dialogs: the distinct
// texts of the column, without missing, empty, blank-only and "0" (after
// trimming) texts, untrimmed, sorted by code points. Empty for an unknown
// column.
QStringList get_field_unique_values(const IngredientTable& table, const QString& field_name);

}  // namespace heheng
