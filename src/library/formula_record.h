#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/json_document.h"
#include "common/number.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

class FormulaStore;

// A FormulaRecord is a JSON object with the members name, ingredients,
// total_input_weight, total_output_weight, sort_column, sort_reverse,
// created_user, created_time, updated_user, updated_time (the import's
// automatic save leaves out the two sort members). Each StoredFormulaLine of
// ingredients holds 食物名称, 用量 and calculated_nutrients, and after an
// ingredient update also 原始数据 and 计算结果.
//
// Records read from formulas.txt may hold values of any kind. The readers below
// never fail on them: a record or line that is not an object, an ingredients
// member that is not an array, and any member whose value is not of the
// expected kind count as absent.

// The user written into a record: "未知" for an empty name.
QString record_user(const QString& user);

// A JSON number as a Number of the same kind; nullopt for any other value.
std::optional<Number> json_number(const JsonValue& value);
// Sets a value to a number of the Number's kind.
void set_number(JsonRef target, const Number& n);

// One line of the formula being edited, as a record stores it.
struct SavedLine {
    QString food_name;
    Number amount;
    JsonDocument nutrients;  // the line's NutrientValues as a JSON object; null writes {}
};

// What Save, Save as and the import's automatic save need to build a record.
struct RecordInput {
    QString name;
    std::vector<SavedLine> lines;  // in the order of the formula being edited
    QString output_weight_text;    // the output-weight field
    QString current_user;
    QString now;  // timestamp_text() of the save
    // The record being replaced (its created_user and created_time are kept);
    // nullptr for a new record and for Save as.
    const JsonValue* replaced = nullptr;
};

// The output-weight field read as a number: a double, or the integer 0 when
// the text is empty or does not read as a finite number.
Number output_weight_value(const QString& text);

// The record written by Save and Save as: all ten members.
JsonDocument build_saved_record(const RecordInput& in, const std::optional<QString>& sort_column,
                                bool sort_reverse);
// The record of the import's automatic save: no sort_column, no sort_reverse.
JsonDocument build_auto_saved_record(const RecordInput& in);

// Number of entries in ingredients (0 when absent).
int stored_line_count(const JsonValue& record);
// The time in the name-conflict messages: updated_time, else created_time,
// else "未知".
QString conflict_time_text(const JsonValue& record);

// The eight texts of a row of the saved-formula list and of the load dialog:
// name, line count, total_input_weight, total_output_weight (numbers as written,
// empty when absent), created_user, created_time, updated_user ("未知" when
// absent), updated_time (empty when absent).
QStringList formula_list_row(const QString& name, const JsonValue& record);
// The five texts of a row of the rename and delete selection lists: name, line
// count, total_input_weight, created_user, created_time.
QStringList formula_selection_row(const QString& name, const JsonValue& record);

// A stored line as Load reads it: 食物名称 (empty when absent) and 用量 (100
// when absent).
struct StoredLineView {
    QString food_name;
    Number amount;
};
std::vector<StoredLineView> stored_lines(const JsonValue& record);
// The same with the food name as the UTF-8 bytes that the record holds
// (empty when absent), for readers that compare names without decoding
// them. The bytes live as long as the record; `lines` is refilled.
struct StoredLineBytes {
    std::string_view food_name;
    Number amount;
};
void stored_line_bytes(const JsonValue& record, std::vector<StoredLineBytes>* lines);
// Sum of 用量 over the stored lines from the integer 0; an absent amount adds 0.
Number stored_input_total(const JsonValue& record);
// total_output_weight; the integer 0 when absent.
Number stored_output_weight(const JsonValue& record);
// sort_column when it is a non-empty text; otherwise no sort is restored.
std::optional<QString> stored_sort_column(const JsonValue& record);
// sort_reverse; false when absent.
bool stored_sort_reverse(const JsonValue& record);

// An ingredient copy as a JSON object: each field in its text form ("nan" for
// a missing one), in the map's order.
JsonDocument field_map_json(const FieldMap& fields);

// Refreshes the stored formulas after an ingredient was modified: in every
// record, in store order, every line whose 食物名称 equals food_name gets
// 原始数据 = ingredient_copy and 计算结果 = compute(its 用量, 100 when absent),
// so that a formula listing the food twice keeps no stale line. Nothing else
// changes (calculated_nutrients and the update data stay). Returns the names
// of the changed formulas in store order, each once.
QStringList update_stored_formulas_with_ingredient(
    FormulaStore& store, const QString& food_name, const JsonValue& ingredient_copy,
    const std::function<JsonDocument(const Number& amount)>& compute);

}  // namespace heheng
