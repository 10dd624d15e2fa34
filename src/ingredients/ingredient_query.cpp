#include "ingredients/ingredient_query.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/code_points.h"
#include "ingredients/wildcard_pattern.h"

namespace heheng {

QString query_all_text() {
    return QStringLiteral("全部");
}

namespace {

// A name or origin condition, or nothing when the text is blank.
std::optional<WildcardPattern> pattern_condition(const QString& text) {
    const QString trimmed = trimmed_text(text);
    if (trimmed.isEmpty()) return std::nullopt;
    return WildcardPattern(trimmed);
}

bool is_condition_value(const QString& value) {
    return !value.isEmpty() && value != query_all_text();
}

}  // namespace

std::vector<int> query_rows(const IngredientTable& table, const QString& name_text,
                            const QString& origin_text, const QString& source_value,
                            const QString& category_value) {
    struct PatternCondition {
        int column;
        WildcardPattern pattern;
    };
    struct ValueCondition {
        int column;
        std::string value;  // stored bytes
    };
    std::vector<PatternCondition> patterns;
    std::vector<ValueCondition> values;
    const auto value_condition = [](int column, const QString& value) {
        ValueCondition v{column, std::string()};
        append_stored_bytes(&v.value, value);
        return v;
    };
    // A condition on a column that the table lacks matches no record (every
    // field of it is missing); -1 marks that.
    if (auto re = pattern_condition(name_text)) patterns.push_back({table.column_index(COLUMNS()[0]), *re});
    if (auto re = pattern_condition(origin_text)) patterns.push_back({table.column_index(COLUMNS()[1]), *re});
    if (is_condition_value(source_value))
        values.push_back(value_condition(table.column_index(COLUMNS()[2]), source_value));
    if (is_condition_value(category_value))
        values.push_back(value_condition(table.column_index(COLUMNS()[3]), category_value));

    const IngredientRows& rows = table.rows;
    const auto present = [&](size_t row, int column) {
        return column >= 0 && !rows.is_missing(row, static_cast<size_t>(column));
    };

    std::vector<int> result;
    result.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        bool ok = true;
        // The cheap equality tests first; all conditions must hold.
        for (size_t k = 0; ok && k < values.size(); ++k) {
            const int c = values[k].column;
            if (!present(row, c) || rows.bytes(row, static_cast<size_t>(c)) != values[k].value) ok = false;
        }
        for (size_t k = 0; ok && k < patterns.size(); ++k) {
            const int c = patterns[k].column;
            if (!present(row, c) ||
                !patterns[k].pattern.found_in_stored(rows.bytes(row, static_cast<size_t>(c))))
                ok = false;
        }
        if (ok) result.push_back(static_cast<int>(row));
    }
    return result;
}

namespace {

// The distinct texts are found on the stored bytes (equal bytes, equal
// text), so each text is made once, not once per record. Records that share
// a stored text (a column's repeated values mostly do) are passed by its
// position without looking at its bytes.
template <typename Keep>
QStringList distinct_values(const IngredientTable& table, const QString& column, Keep keep) {
    QStringList out;
    const int c = table.column_index(column);
    const auto& columns = table.rows.columns_storage();
    if (c < 0 || static_cast<size_t>(c) >= columns.size()) return out;
    const IngredientRows::Column& cells = columns[static_cast<size_t>(c)];
    std::vector<bool> position_seen(cells.bytes.size());
    std::unordered_set<std::string_view> seen;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const std::uint32_t at = cells.cells[r];
        if (at == IngredientRows::kMissing || position_seen[at]) continue;
        position_seen[at] = true;
        const std::string_view bytes = cells.text_at(at);
        if (!seen.insert(bytes).second) continue;
        const QString text = stored_text(bytes);
        if (keep(text)) out << text;
    }
    sort_by_code_points(&out);
    return out;
}

}  // namespace

QStringList distinct_sorted_values(const IngredientTable& table, const QString& column) {
    return distinct_values(table, column, [](const QString&) { return true; });
}

std::optional<QueryDropdownLists> query_dropdown_lists(const IngredientTable& table) {
    if (table.rows.empty()) return std::nullopt;
    QueryDropdownLists lists;
    lists.data_sources << query_all_text() << distinct_sorted_values(table, COLUMNS()[2]);
    lists.categories << query_all_text() << distinct_sorted_values(table, COLUMNS()[3]);
    return lists;
}

QStringList get_field_unique_values(const IngredientTable& table, const QString& field_name) {
    return distinct_values(table, field_name, [](const QString& text) {
        const QString t = trimmed_text(text);
        return !t.isEmpty() && t != QStringLiteral("0");
    });
}

}  // namespace heheng
