/*
 * Turns the dialogs' texts into values and carries those values into the ingredient table. Texts
 * arrive as plain lists paired with field names by position, and are trimmed before they are
 * judged. The checks and builders produce a FieldMap or a refusal message without touching the
 * table; append_record, apply_modification, delete_by_names and clear_table then change it. The
 * checks have to run first, because the functions that write do not test the values again. Records
 * are found by their shown name, so several records sharing a name are changed or removed
 * together.
 */
#include "ingredients/ingredient_edit.h"

#include <algorithm>

#include "common/code_points.h"
#include "common/number_text.h"
#include "ingredients/allergen_set.h"
#include "ingredients/plausibility.h"

namespace heheng {

namespace {

// The name of a row as the view shows it: a missing name reads "nan", so
// the record behind a "nan" row can still be modified and deleted.
// Compares the stored bytes, so that no text is made per record.
class NameTest {
public:
    // The test keeps a reference to the rows, so it must not outlive them. The wanted name is
    // encoded once here and then compared with every record.
    NameTest(const IngredientRows& rows, size_t name_col, const QString& name)
        : rows_(rows), name_col_(name_col), nan_(name == QStringLiteral("nan")) {
        append_stored_bytes(&key_, name);
    }
    // Searching for "nan" matches two kinds of record: those whose name is missing, and those that
    // really store the text "nan". For any other name a missing one never matches.
    bool operator()(size_t r) const {
        if (rows_.is_missing(r, name_col_)) return nan_;
        return rows_.bytes(r, name_col_) == key_;
    }

private:
    const IngredientRows& rows_;
    size_t name_col_;
    bool nan_;
    std::string key_;
};

// Adds a column to the table, missing in every record, keeping every row as
// long as the column list.
int add_column(IngredientTable* table, const QString& column) {
    table->columns << column;
    // Existing rows are widened at once, so the returned index is valid in every record.
    for (auto& row : table->rows) row.resize(static_cast<size_t>(table->columns.size()));
    return static_cast<int>(table->columns.size()) - 1;
}

// COLUMNS from this position on are the seven nutrients.
constexpr qsizetype kFirstNutrientColumn = 4;

// A list shorter than its fields reads as if the remaining texts were blank, so callers need no
// length check of their own.
QString text_at(const QStringList& texts, qsizetype i) {
    return i < texts.size() ? texts[i] : QString();
}

// A field that is not in COLUMNS gives -1 and so counts as no nutrient, like the four fields
// before position 4.
bool is_nutrient_field(const QString& field) {
    return COLUMNS().indexOf(field) >= kFirstNutrientColumn;
}

// True when no record can hold `value` in the nutrient `field`: the
// plausibility check fails for it even with every other value at its most
// lenient, 0, but for fat and saturated fat, or carbohydrate and sugar,
// which are given the same value (one may not exceed the other). Energy is
// not checked and takes any value.
bool beyond_nutrient_range(const QString& field, double value) {
    static const std::vector<QStringList> pairs = {
        {QStringLiteral("脂肪(g)"), QStringLiteral("饱和脂肪(g)")},
        {QStringLiteral("碳水化合物(g)"), QStringLiteral("糖(g)")}};
    // Only the tested field, or its pair, is entered; the other nutrients stay out of the map.
    NutrientData alone;
    alone[field] = NutrientInput::of_number(value);
    for (const QStringList& pair : pairs)
        if (pair.contains(field))
            for (const QString& column : pair) alone[column] = NutrientInput::of_number(value);
    return !validate_nutrient_logic(alone).ok;
}

// The modify dialog's nutrients for the plausibility check: `field` with
// its value, the others with their texts where they are plain decimals
// (empty ones count 0, the rest is refused by its own check).
NutrientData modify_data(const QStringList& texts, const QString& field, double value) {
    NutrientData data;
    const QStringList& fields = MODIFY_FIELDS();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!is_nutrient_field(fields[i])) continue;
        const QString t = plain_digit_text(trimmed_text(text_at(texts, i)));
        // The field itself is tested first: its text is not a plain decimal here, so the branch
        // below would leave it out.
        if (fields[i] == field)
            data[fields[i]] = NutrientInput::of_number(value);
        else if (t.isEmpty() || is_strict_decimal(t))
            data[fields[i]] = NutrientInput::of_text(t);
    }
    return data;
}

}  // namespace

QStringList empty_nutrient_fields(const QStringList& fields, const QStringList& texts) {
    QStringList empty;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (is_nutrient_field(fields[i]) && trimmed_text(text_at(texts, i)).isEmpty()) empty << fields[i];
    return empty;
}

QString zero_fill_question(const QStringList& fields) {
    return QStringLiteral("以下营养成分未填写：") + fields.join(QStringLiteral("、")) +
           QStringLiteral("\n是否按 0 保存？");
}

const QStringList& REQUIRED_FIELDS() {
    static const QStringList f = {COLUMNS()[0], COLUMNS()[1], COLUMNS()[2], COLUMNS()[3]};
    return f;
}

const QStringList& MODIFY_FIELDS() {
    // Leaving out the name shifts positions by one: text 3 of the modify dialog is the first
    // nutrient, which is position 4 in COLUMNS. Code walking this list therefore asks
    // is_nutrient_field instead of comparing the index.
    static const QStringList f = COLUMNS().mid(1);
    return f;
}

const QStringList& CHOICE_FIELDS() {
    static const QStringList f = {COLUMNS()[1], COLUMNS()[2], COLUMNS()[3]};
    return f;
}

QString check_add_required_fields(const QStringList& texts) {
    for (qsizetype i = 0; i < REQUIRED_FIELDS().size(); ++i)
        if (trimmed_text(text_at(texts, i)).isEmpty())
            return REQUIRED_FIELDS()[i] + QStringLiteral("为必填字段，不能为空");
    return QString();
}

// Nothing is refused here. A blank required field would also become "0", so
// check_add_required_fields has to pass first.
FieldMap build_new_record(const QStringList& texts) {
    std::vector<std::pair<QString, Field>> entries;
    const QStringList& cols = COLUMNS();
    for (qsizetype i = 0; i < cols.size(); ++i) {
        QString t = trimmed_text(text_at(texts, i));
        // Only nutrients are converted; full-width digits in a name or an origin stay as typed.
        if (i >= kFirstNutrientColumn) t = plain_digit_text(t);
        entries.emplace_back(cols[i], Field(t.isEmpty() ? QStringLiteral("0") : t));
    }
    return FieldMap(std::move(entries));
}

void add_label_fields(FieldMap* values, const QStringList& label_texts) {
    const QStringList& columns = LABEL_COLUMNS();
    // Stops at the shorter list, so label columns without a text are left untouched in `values`.
    for (qsizetype i = 0; i < columns.size() && i < label_texts.size(); ++i) {
        const QString text = trimmed_text(label_texts[i]);
        if (text.isEmpty()) {
            // The missing field is set explicitly, not skipped, so that a modification can clear a
            // value recorded earlier.
            values->set(columns[i], Field());
            continue;
        }
        QString stored = text;
        if (columns[i] != COMPOSITION_COLUMN()) {
            const AllergenReading reading = read_allergen_field(text);
            if (reading.state == AllergenReading::State::Recorded) stored = reading.set.text();
        }
        values->set(columns[i], stored);
    }
}

void append_record(IngredientTable* table, const FieldMap& record) {
    // The columns must exist before the append. After clear_table there are none, and they come
    // back in the order of the record's entries.
    for (const auto& [column, value] : record.entries())
        if (!table->columns.contains(column) && needs_column(column, value)) add_column(table, column);
    table->append(record);
}

// Fields are checked in order and the first refusal ends the check, so new_values is filled only
// when all ten pass.
ModifyCheck check_modify_fields(const QStringList& texts, const QString& food_name) {
    ModifyCheck result;
    std::vector<std::pair<QString, Field>> values;
    const QStringList& fields = MODIFY_FIELDS();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        QString t = trimmed_text(text_at(texts, i));
        if (CHOICE_FIELDS().contains(field)) {
            if (t.isEmpty()) {
                result.kind = ModifyCheck::Kind::Warning;
                result.title = QStringLiteral("验证失败");
                result.text = field + QStringLiteral("为必填字段，不能为空");
                return result;
            }
        } else if (t.isEmpty()) {
            t = QStringLiteral("0");
        } else {
            t = plain_digit_text(t);
            if (!is_strict_decimal(t)) {
                result.kind = ModifyCheck::Kind::Error;
                // A number in another form that no record can hold: its
                // value is the reason, as it is for the plain form.
                const std::optional<double> value = read_number_plain(t);
                // For 1e17 the value is read and found out of range, so the message comes from a
                // second check that includes the other nutrients. If the text is no number, its
                // value is in range, or that second check passes, the general message below is
                // used.
                if (value && beyond_nutrient_range(field, *value)) {
                    const PlausibilityResult check =
                        validate_nutrient_logic(modify_data(texts, field, *value), food_name);
                    if (!check.ok) {
                        result.title = QStringLiteral("数据验证失败");
                        result.text = check.message;
                        return result;
                    }
                }
                result.title = QStringLiteral("错误");
                result.text = field + QStringLiteral("必须是有效数字");
                return result;
            }
        }
        values.emplace_back(field, Field(t));
    }
    result.new_values = FieldMap(std::move(values));
    return result;
}

bool has_changes(const QStringList& texts, const QStringList& initial_texts) {
    // Going to the longer length makes an absent text equal to a blank one: {"a"} and {"a", ""}
    // count as unchanged, {"a"} and {"a", "b"} as changed.
    const qsizetype n = std::max(texts.size(), initial_texts.size());
    for (qsizetype i = 0; i < n; ++i)
        if (trimmed_text(text_at(texts, i)) != trimmed_text(text_at(initial_texts, i))) return true;
    return false;
}

int apply_modification(IngredientTable* table, const QString& name, const FieldMap& new_values) {
    const int name_col = table->column_index(COLUMNS()[0]);
    if (name_col < 0) return 0;
    // The matches are collected before anything is written, so the writes cannot alter which
    // records are chosen.
    std::vector<size_t> matching;
    const NameTest has_name(table->rows, static_cast<size_t>(name_col), name);
    for (size_t r = 0; r < table->rows.size(); ++r)
        if (has_name(r)) matching.push_back(r);
    // Leaving here keeps a table without such a food from gaining columns.
    if (matching.empty()) return 0;
    for (const auto& [column, value] : new_values.entries()) {
        int c = table->column_index(column);
        // This skip applies only while the column is absent. Where it exists, a missing value is
        // written and clears the old one.
        if (c < 0 && !needs_column(column, value)) continue;
        if (c < 0) c = add_column(table, column);
        for (size_t r : matching) {
            auto row = table->rows[r];
            if (row.size() <= static_cast<size_t>(c)) row.resize(static_cast<size_t>(c) + 1);
            row[static_cast<size_t>(c)] = value;
        }
    }
    return static_cast<int>(matching.size());
}

QStringList names_for_deletion(const QStringList& first_column_texts) {
    QStringList names;
    for (const QString& t : first_column_texts)
        if (!trimmed_text(t).isEmpty()) names << t;
    return names;
}

DeletionResult delete_by_names(IngredientTable* table, const QStringList& names) {
    DeletionResult result;
    const int name_col = table->column_index(COLUMNS()[0]);
    if (name_col < 0) return result;
    const size_t c = static_cast<size_t>(name_col);
    // Each name is looked up in the table as the earlier names left it. With names A, A, B and two
    // records of A, the first A removes both, the second finds nothing and is skipped, and
    // names_found ends at 2 if B exists.
    for (const QString& name : names) {
        const NameTest has_name(table->rows, c, name);
        long first = -1;
        for (size_t r = 0; r < table->rows.size(); ++r) {
            if (has_name(r)) {
                first = static_cast<long>(r);
                break;
            }
        }
        if (first < 0) continue;
        // The first record has to be taken before the erase, since afterwards its row index no
        // longer refers to it.
        result.deleted.emplace_back(name, table->record(static_cast<size_t>(first)));
        ++result.names_found;
        table->rows.erase_if(has_name);
    }
    return result;
}

// Without a name column, apply_modification and delete_by_names return early with 0 until
// append_record brings the columns back.
void clear_table(IngredientTable* table) {
    table->columns.clear();
    table->rows.clear();
}

QString add_success_text(const QString& name) {
    return QStringLiteral("食材 [") + name + QStringLiteral("] 添加成功！");
}

QString delete_confirm_text(int selected_rows) {
    return QStringLiteral("确定要删除选中的 ") + QString::number(selected_rows) +
           QStringLiteral(" 条记录吗？");
}

// This number can be lower than the one in the confirmation, which counts selected rows: two
// selected rows of one name are confirmed as 2 and reported as 1.
QString delete_success_text(int names_found) {
    return QStringLiteral("已删除 ") + QString::number(names_found) + QStringLiteral(" 条记录");
}

QString batch_delete_confirm_text(int record_count) {
    return QStringLiteral("确定要删除所有 ") + QString::number(record_count) +
           QStringLiteral(" 条食材记录吗？\n此操作不可恢复！");
}

}  // namespace heheng
