#include "ingredients/ingredient_merge.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

namespace heheng {

namespace {

using RowsByName = QHash<QString, std::vector<size_t>>;

// The rows of each food, by the name as the view shows it.
RowsByName rows_by_name(const IngredientTable& table) {
    RowsByName rows;
    const int name_col = table.column_index(COLUMNS()[0]);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Field name = name_col < 0 ? Field() : table.rows[r][static_cast<size_t>(name_col)];
        rows[field_text(name)].push_back(r);
    }
    return rows;
}

const std::vector<size_t>& rows_of(const RowsByName& rows, const QString& name) {
    static const std::vector<size_t> none;
    const auto it = rows.constFind(name);
    return it == rows.constEnd() ? none : *it;
}

// A record as the file holds it: the fields that are written with a text
// that reads back as one (an empty field and the missing markers read as
// missing), by column name.
using WrittenRecord = std::vector<std::pair<QString, QString>>;

WrittenRecord written_record(const FieldMap& record) {
    WrittenRecord out;
    for (const auto& [column, field] : record.entries())
        if (field && !field->isEmpty() && !is_missing_marker(*field)) out.emplace_back(column, *field);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<WrittenRecord> written_group(const IngredientTable& table, const std::vector<size_t>& rows) {
    std::vector<WrittenRecord> out;
    out.reserve(rows.size());
    for (const size_t r : rows) out.push_back(written_record(table.record(r)));
    return out;
}

std::vector<FieldMap> records(const IngredientTable& table, const std::vector<size_t>& rows) {
    std::vector<FieldMap> out;
    out.reserve(rows.size());
    for (const size_t r : rows) out.push_back(table.record(r));
    return out;
}

void add_missing_columns(IngredientTable* table, const FieldMap& record) {
    for (const auto& entry : record.entries()) {
        if (table->columns.contains(entry.first)) continue;
        table->columns << entry.first;
        for (auto& row : table->rows) row.resize(static_cast<size_t>(table->columns.size()));
    }
}

}  // namespace

IngredientMerge merge_ingredient_change(const IngredientTable& base, const IngredientTable& theirs,
                                        const IngredientChange& change) {
    QStringList names = change.food_names(base);
    if (change.kind() == IngredientChange::Kind::Clear) {
        // Deleting all records also removes what only the other copy has.
        const QSet<QString> known(names.begin(), names.end());
        for (const QString& name : change.food_names(theirs))
            if (!known.contains(name)) names << name;
    }
    const RowsByName base_rows = rows_by_name(base);
    const RowsByName their_rows = rows_by_name(theirs);
    // This copy's change made on its own records of those foods.
    IngredientTable mine;
    mine.columns = base.columns;
    for (const QString& name : names)
        for (const size_t r : rows_of(base_rows, name)) mine.append(base.record(r));
    std::vector<IngredientLogEntry> ignored;
    change.apply(&mine, &ignored);
    const RowsByName my_rows = rows_by_name(mine);

    IngredientMerge merge;
    for (const QString& name : names) {
        const std::vector<WrittenRecord> before = written_group(base, rows_of(base_rows, name));
        const std::vector<WrittenRecord> now = written_group(theirs, rows_of(their_rows, name));
        if (before == now) continue;
        if (written_group(mine, rows_of(my_rows, name)) == now) {
            merge.settled << name;
            continue;
        }
        merge.conflicts.push_back({name, records(mine, rows_of(my_rows, name)),
                                   records(theirs, rows_of(their_rows, name)),
                                   !rows_of(base_rows, name).empty()});
    }
    return merge;
}

QStringList changed_food_names(const IngredientTable& before, const IngredientTable& after) {
    const RowsByName before_rows = rows_by_name(before);
    const RowsByName after_rows = rows_by_name(after);
    QStringList names;
    QSet<QString> seen;
    auto look = [&](const QString& name) {
        if (seen.contains(name)) return;
        seen.insert(name);
        if (written_group(before, rows_of(before_rows, name)) != written_group(after, rows_of(after_rows, name)))
            names << name;
    };
    for (size_t r = 0; r < after.rows.size(); ++r) look(after.text(r, COLUMNS()[0]));
    for (size_t r = 0; r < before.rows.size(); ++r) look(before.text(r, COLUMNS()[0]));
    return names;
}

void reset_foods(IngredientTable* table, const IngredientTable& from, const QStringList& names) {
    const RowsByName table_rows = rows_by_name(*table);
    const RowsByName from_rows = rows_by_name(from);
    QSet<size_t> removed;
    std::vector<FieldMap> appended;
    for (const QString& name : names) {
        const std::vector<size_t>& here = rows_of(table_rows, name);
        const std::vector<size_t>& there = rows_of(from_rows, name);
        if (!here.empty() && here.size() == there.size()) {
            for (size_t i = 0; i < here.size(); ++i) {
                const FieldMap record = from.record(there[i]);
                add_missing_columns(table, record);
                for (qsizetype c = 0; c < table->columns.size(); ++c) {
                    const Field* value = record.find(table->columns[c]);
                    table->rows[here[i]][static_cast<size_t>(c)] = value ? *value : Field();
                }
            }
            continue;
        }
        for (const size_t r : here) removed.insert(r);
        for (const size_t r : there) appended.push_back(from.record(r));
    }
    if (!removed.isEmpty()) table->rows.erase_if([&](size_t r) { return removed.contains(r); });
    for (const FieldMap& record : appended) {
        add_missing_columns(table, record);
        table->append(record);
    }
}

std::vector<IngredientLogEntry> food_transition_log(const QString& food_name, const std::vector<FieldMap>& before,
                                                    const IngredientTable& after, const QStringList& extra_lines) {
    const RowsByName after_rows = rows_by_name(after);
    const std::vector<size_t>& now = rows_of(after_rows, food_name);
    if (before.empty() && now.empty()) return {};
    if (now.empty()) return {{true, food_name, {}, before.front(), {}}};
    std::vector<Field> old_values;
    for (const QString& column : COLUMNS()) {
        const Field* value = before.empty() ? nullptr : before.front().find(column);
        old_values.push_back(before.empty() ? Field(QString()) : value ? *value : Field());
    }
    return {{false, food_name, std::move(old_values), after.record(now.front()), extra_lines}};
}

QString ingredient_conflict_text(const std::vector<IngredientConflict>& conflicts) {
    QStringList lines;
    for (const IngredientConflict& conflict : conflicts) {
        const QString what = conflict.theirs.empty() ? QStringLiteral("删除")
                             : conflict.had_before   ? QStringLiteral("修改")
                                                     : QStringLiteral("添加");
        lines << QStringLiteral("食材 '") + conflict.food_name + QStringLiteral("' 已被其他用户") + what;
    }
    lines << QStringLiteral("未写入您的修改。");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace heheng
