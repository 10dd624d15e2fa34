#include "ingredients/ingredient_merge.h"

#include <QSet>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/code_points.h"

namespace heheng {

namespace {

// The rows of each food, by the stored bytes of its name as the view shows
// it (a missing name as "nan"): one look-up per name, no text made per row.
class RowsByName {
public:
    explicit RowsByName(const IngredientTable& table) : next_(table.rows.size(), kEnd) {
        groups_.reserve(table.rows.size());
        const int name_col = table.column_index(COLUMNS()[0]);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const bool missing = name_col < 0 || table.rows.is_missing(r, static_cast<size_t>(name_col));
            const std::string_view key =
                missing ? std::string_view("nan") : table.rows.bytes(r, static_cast<size_t>(name_col));
            const auto [it, added] = groups_.try_emplace(key, Group{r, r});
            if (!added) {
                next_[it->second.last] = r;
                it->second.last = r;
            }
        }
    }
    std::vector<size_t> rows(std::string_view key) const {
        std::vector<size_t> out;
        const auto it = groups_.find(key);
        if (it == groups_.end()) return out;
        for (size_t r = it->second.first; r != kEnd; r = next_[r]) out.push_back(r);
        return out;
    }
    std::vector<size_t> rows(const QString& name) const { return rows(std::string_view(stored_bytes(name))); }
    // Whether `row` is the first of its name.
    bool first_of_name(std::string_view key, size_t row) const {
        const auto it = groups_.find(key);
        return it != groups_.end() && it->second.first == row;
    }

private:
    static constexpr size_t kEnd = static_cast<size_t>(-1);
    struct Group {
        size_t first;
        size_t last;
    };
    std::unordered_map<std::string_view, Group> groups_;
    std::vector<size_t> next_;
};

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
    const RowsByName base_rows(base);
    const RowsByName their_rows(theirs);
    // This copy's change made on its own records of those foods.
    IngredientTable mine;
    mine.columns = base.columns;
    for (const QString& name : names)
        for (const size_t r : base_rows.rows(name)) mine.append(base.record(r));
    std::vector<IngredientLogEntry> ignored;
    change.apply(&mine, &ignored);
    const RowsByName my_rows(mine);

    IngredientMerge merge;
    for (const QString& name : names) {
        const std::vector<WrittenRecord> before = written_group(base, base_rows.rows(name));
        const std::vector<WrittenRecord> now = written_group(theirs, their_rows.rows(name));
        if (before == now) continue;
        if (written_group(mine, my_rows.rows(name)) == now) {
            merge.settled << name;
            continue;
        }
        merge.conflicts.push_back({name, records(mine, my_rows.rows(name)),
                                   records(theirs, their_rows.rows(name)), !base_rows.rows(name).empty()});
    }
    return merge;
}

namespace {

// The column positions of a table in the order of their names, with the
// stored bytes of each name.
struct ColumnsByName {
    std::vector<size_t> positions;
    std::vector<std::string> names;
};

ColumnsByName columns_by_name(const IngredientTable& table) {
    ColumnsByName out;
    out.positions.resize(static_cast<size_t>(table.columns.size()));
    for (size_t i = 0; i < out.positions.size(); ++i) out.positions[i] = i;
    std::sort(out.positions.begin(), out.positions.end(), [&](size_t a, size_t b) {
        return table.columns[static_cast<qsizetype>(a)] < table.columns[static_cast<qsizetype>(b)];
    });
    for (const size_t c : out.positions)
        out.names.push_back(stored_bytes(table.columns[static_cast<qsizetype>(c)]));
    return out;
}

// A record as the file holds it, made from the stored bytes: the fields that
// are written non-empty, in the order of the column names. Only the
// comparison of whole tables uses it; it counts a text that reads back as
// missing ("NA") as a text.
std::string written_bytes(const IngredientTable& table, const ColumnsByName& columns, size_t row) {
    std::string out;
    for (size_t i = 0; i < columns.positions.size(); ++i) {
        const std::string_view value = table.rows.bytes(row, columns.positions[i]);
        if (value.empty()) continue;
        out += columns.names[i];
        out += '\0';
        out += value;
        out += '\1';
    }
    return out;
}

}  // namespace

QStringList changed_food_names(const IngredientTable& before, const IngredientTable& after) {
    const RowsByName before_rows(before);
    const RowsByName after_rows(after);
    const ColumnsByName before_columns = columns_by_name(before);
    const ColumnsByName after_columns = columns_by_name(after);
    auto same = [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (written_bytes(before, before_columns, a[i]) != written_bytes(after, after_columns, b[i]))
                return false;
        return true;
    };
    // Rows that stand alike at the start and at the end of both tables (as
    // they do after another copy's few changes) need no look of their own:
    // only the names of the rows between them can have changed.
    size_t head = 0;
    size_t tail = 0;
    if (before.columns == after.columns) {
        const size_t n = std::min(before.rows.size(), after.rows.size());
        auto alike = [&](size_t b, size_t a) {
            for (size_t c = 0; c < before.rows.width(); ++c)
                if (before.rows.is_missing(b, c) != after.rows.is_missing(a, c) ||
                    before.rows.bytes(b, c) != after.rows.bytes(a, c))
                    return false;
            return true;
        };
        while (head < n && alike(head, head)) ++head;
        while (tail < n - head && alike(before.rows.size() - 1 - tail, after.rows.size() - 1 - tail)) ++tail;
    }
    std::unordered_set<std::string_view> middle;
    auto name_of = [](const IngredientTable& table, int name_col, size_t r) {
        const bool missing = name_col < 0 || table.rows.is_missing(r, static_cast<size_t>(name_col));
        return missing ? std::string_view("nan") : table.rows.bytes(r, static_cast<size_t>(name_col));
    };
    for (const IngredientTable* table : {&before, &after}) {
        const int name_col = table->column_index(COLUMNS()[0]);
        for (size_t r = head; r + tail < table->rows.size(); ++r) middle.insert(name_of(*table, name_col, r));
    }
    QStringList names;
    std::unordered_set<std::string_view> seen;
    // The names of `after` in its order, then those only `before` has.
    auto look = [&](const IngredientTable& table, const RowsByName& rows) {
        const int name_col = table.column_index(COLUMNS()[0]);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            if (!middle.count(name_of(table, name_col, r))) continue;
            const std::string_view key = name_of(table, name_col, r);
            if (!rows.first_of_name(key, r) || !seen.insert(key).second) continue;
            if (!same(before_rows.rows(key), after_rows.rows(key))) names << table.text(r, COLUMNS()[0]);
        }
    };
    look(after, after_rows);
    look(before, before_rows);
    return names;
}

IngredientTable food_records(const IngredientTable& table, const QStringList& names) {
    IngredientTable out;
    out.columns = table.columns;
    // One pass over the names' stored bytes; no index of the whole table.
    std::vector<std::string> keys;
    for (const QString& name : names) keys.push_back(stored_bytes(name));
    const int name_col = table.column_index(COLUMNS()[0]);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const bool missing = name_col < 0 || table.rows.is_missing(r, static_cast<size_t>(name_col));
        const std::string_view key =
            missing ? std::string_view("nan") : table.rows.bytes(r, static_cast<size_t>(name_col));
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) out.append(table.record(r));
    }
    return out;
}

void reset_foods(IngredientTable* table, const IngredientTable& from, const QStringList& names) {
    // The rows of every name first: the index reads the table's own bytes,
    // which the changes below may move.
    std::vector<std::pair<std::vector<size_t>, std::vector<size_t>>> groups;
    {
        const RowsByName table_rows(*table);
        const RowsByName from_rows(from);
        for (const QString& name : names) groups.emplace_back(table_rows.rows(name), from_rows.rows(name));
    }
    QSet<size_t> removed;
    std::vector<FieldMap> appended;
    for (const auto& [here, there] : groups) {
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

std::vector<IngredientLogEntry> food_transition_log(const QString& food_name,
                                                    const std::vector<FieldMap>& before,
                                                    const IngredientTable& after,
                                                    const QStringList& extra_lines) {
    const RowsByName after_rows(after);
    const std::vector<size_t>& now = after_rows.rows(food_name);
    if (before.empty() && now.empty()) return {};
    if (now.empty()) return {{true, food_name, {}, before.front(), {}}};
    std::vector<Field> old_values;
    for (const QString& column : LOGGED_COLUMNS()) {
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
