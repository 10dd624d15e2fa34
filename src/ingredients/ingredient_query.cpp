#include "ingredients/ingredient_query.h"

#include <QRegularExpression>
#include <QSet>

#include "common/code_points.h"

QString query_all_text() {
    return QStringLiteral("全部");
}

QString _wildcard_to_regex(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() * 2);
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        if (u == u'*') {
            out += QStringLiteral(".*");
        } else if (u == u'?') {
            out += QLatin1Char('.');
        } else if (u == 0) {
            out += QStringLiteral("\\x{0}");
        } else if (u < 0x80 && !c.isLetterOrNumber() && u != u'_') {
            // Every ASCII punctuation mark, blank or control is escaped; a
            // backslash before a non-alphanumeric character is always literal.
            out += QLatin1Char('\\');
            out += c;
        } else {
            // Letters, digits and non-ASCII characters (surrogate halves
            // included) are never special.
            out += c;
        }
    }
    return out;
}

namespace {

// A compiled name or origin condition, or nothing when the text is blank.
std::optional<QRegularExpression> pattern_condition(const QString& text) {
    const QString trimmed = trimmed_text(text);
    if (trimmed.isEmpty()) return std::nullopt;
    QRegularExpression re(_wildcard_to_regex(trimmed), QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::DotMatchesEverythingOption |
                                                           QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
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
        QRegularExpression re;
    };
    struct ValueCondition {
        int column;
        QString value;
    };
    std::vector<PatternCondition> patterns;
    std::vector<ValueCondition> values;
    // A condition on a column that the table lacks matches no record (every
    // field of it is missing); -1 marks that.
    if (auto re = pattern_condition(name_text)) patterns.push_back({table.column_index(COLUMNS()[0]), *re});
    if (auto re = pattern_condition(origin_text)) patterns.push_back({table.column_index(COLUMNS()[1]), *re});
    if (is_condition_value(source_value)) values.push_back({table.column_index(COLUMNS()[2]), source_value});
    if (is_condition_value(category_value))
        values.push_back({table.column_index(COLUMNS()[3]), category_value});

    auto field_at = [&](size_t row, int column) -> const Field* {
        if (column < 0) return nullptr;
        const auto& r = table.rows[row];
        if (static_cast<size_t>(column) >= r.size()) return nullptr;
        const Field& f = r[static_cast<size_t>(column)];
        return f ? &f : nullptr;
    };

    std::vector<int> result;
    result.reserve(table.rows.size());
    for (size_t row = 0; row < table.rows.size(); ++row) {
        bool ok = true;
        for (const auto& c : patterns) {
            const Field* f = field_at(row, c.column);
            if (!f || !c.re.match(**f).hasMatch()) {
                ok = false;
                break;
            }
        }
        for (size_t k = 0; ok && k < values.size(); ++k) {
            const Field* f = field_at(row, values[k].column);
            if (!f || **f != values[k].value) ok = false;
        }
        if (ok) result.push_back(static_cast<int>(row));
    }
    return result;
}

namespace {

template <typename Keep>
QStringList distinct_values(const IngredientTable& table, const QString& column, Keep keep) {
    QStringList out;
    const int c = table.column_index(column);
    if (c < 0) return out;
    QSet<QString> seen;
    for (const auto& r : table.rows) {
        if (static_cast<size_t>(c) >= r.size()) continue;
        const Field& f = r[static_cast<size_t>(c)];
        if (!f || !keep(*f) || seen.contains(*f)) continue;
        seen.insert(*f);
        out << *f;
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
