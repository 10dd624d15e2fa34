#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// The rules of adding, modifying and deleting ingredient records, for the
// dialogs and commands of the ingredient tab.

// The four required fields of the add dialog, in checking order.
const QStringList& REQUIRED_FIELDS();
// The ten editable fields of the modify dialog, in their order.
const QStringList& MODIFY_FIELDS();
// The three choice fields (editable dropdowns) of both dialogs.
const QStringList& CHOICE_FIELDS();

// The add dialog's required-field check on its eleven texts (COLUMNS order):
// the warning text for the first required field that is blank, or the empty
// text. The warning's title is "验证失败".
QString check_add_required_fields(const QStringList& texts);

// The nutrient fields (能量(kJ) to 钠(mg)) among `fields` whose text, trimmed,
// is empty, in field order (`texts` in the order of `fields`). The dialogs
// store "0" for them, and ask first: a 0 typed by nobody would hide from the
// label that the value is not known.
QStringList empty_nutrient_fields(const QStringList& fields, const QStringList& texts);
// That question: "以下营养成分未填写：{fields}\n是否按 0 保存？", the fields
// joined by "、".
QString zero_fill_question(const QStringList& fields);

// The record of the add dialog: each of the eleven COLUMNS with its trimmed
// text, or "0" when that is empty; the nutrients with their full-width
// digits and point made ASCII (plain_digit_text).
FieldMap build_new_record(const QStringList& texts);

// Sets the label fields of the dialogs (LABEL_COLUMNS order) in a record or
// in the modify dialog's new values: each text trimmed, an empty one as a
// missing field (not yet recorded); an allergen text that reads is written
// in its plain form ("蛋类、乳", "无"), one that does not is kept as typed for
// the plausibility check to refuse.
void add_label_fields(FieldMap* values, const QStringList& label_texts);

// Appends a record at the end of the table. Columns of the record that the
// table lacks are added to the table first (missing in the other records),
// so nothing of the record is dropped, also after the table was cleared;
// a label column only for a recorded value (needs_column).
void append_record(IngredientTable* table, const FieldMap& record);

// The outcome of checking the modify dialog's ten texts.
struct ModifyCheck {
    enum class Kind { Ok, Warning, Error };
    Kind kind = Kind::Ok;
    QString title;        // "验证失败" or "错误" when refused
    QString text;         // the refusal message
    FieldMap new_values;  // the ten new values when Ok
};

// Checks the ten texts (MODIFY_FIELDS order), trimmed: a blank choice field is
// refused with a warning, a non-empty nutrient that is not a plain decimal
// (after its full-width digits and point were made ASCII, which is how it is
// kept) with an error; an empty nutrient becomes "0". A nutrient written as
// a number in another form (1e17) whose value no record can hold is refused
// for its value, with the plausibility check's message ("数据验证失败") for
// the food `food_name`, as the same value written plainly is.
ModifyCheck check_modify_fields(const QStringList& texts, const QString& food_name = QString());

// True when any of the texts, trimmed, differs from its trimmed initial text
// (the change detection that enables the modify dialog's save button).
bool has_changes(const QStringList& texts, const QStringList& initial_texts);

// Sets the given fields in every record whose name, as the view shows it
// (a missing name as "nan"), equals `name` exactly; a column that the table
// lacks is added as append_record adds it, and a label field that is not
// recorded is left out of a table without its column. Returns the number of
// records changed.
int apply_modification(IngredientTable* table, const QString& name, const FieldMap& new_values);

// The names of the selected rows for deleting: the first column's texts as
// shown, blank ones skipped. They are not trimmed, so that a name with
// blanks around it never deletes the records of the name without them.
QStringList names_for_deletion(const QStringList& first_column_texts);

struct DeletionResult {
    // For each name that had records: the name and its first record, in the
    // order of the names (one deletion record of the log each).
    std::vector<std::pair<QString, IngredientRecord>> deleted;
    int names_found = 0;  // the count that the success message reports
};

// Removes every record whose name (as shown, missing as "nan") equals one of
// the names; a name counts once, however many records it had.
DeletionResult delete_by_names(IngredientTable* table, const QStringList& names);

// Makes the table empty: no columns, no records.
void clear_table(IngredientTable* table);

// Message texts of the commands.
QString add_success_text(const QString& name);   // "食材 [name] 添加成功！"
QString delete_confirm_text(int selected_rows);  // "确定要删除选中的 N 条记录吗？"
QString delete_success_text(int names_found);    // "已删除 N 条记录"
QString batch_delete_confirm_text(int record_count);  // "确定要删除所有 N 条食材记录吗？\n此操作不可恢复！"

}  // namespace heheng
