#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// One record of the modification log that a change writes.
struct IngredientLogEntry {
    bool deletion = false;
    QString food_name;
    std::vector<Field> old_values;  // a modification's old values, LOGGED_COLUMNS order
    FieldMap values;                // a modification's new values, or the deleted record
    QStringList extra_lines;        // after a modification's changed fields
};

// A command's change of the ingredient table, as operations on the records
// of some foods (by name as the view shows it, a missing name as "nan"):
// applied to this copy's table, or to the table that another copy of the
// program wrote meanwhile, it does the same to those foods and says which
// log records describe what it did.
class IngredientChange {
public:
    enum class Kind { Add, Modify, Delete, Clear, Import };

    // The add dialog: appends `record`; logged with empty old values.
    static IngredientChange addition(FieldMap record, QString operator_name);
    // The modify dialog: sets `new_values` in every record of `food_name`;
    // logged with `old_values` (the row's texts as shown, LOGGED_COLUMNS
    // order) and `extra_log_lines`.
    static IngredientChange modification(QString food_name, std::vector<Field> old_values,
                                         FieldMap new_values, QString operator_name,
                                         QStringList extra_log_lines = {});
    // Deleting the selected foods: removes every record of each name; one
    // deletion record for each name that had records, with its first one.
    static IngredientChange deletion(QStringList food_names, QString operator_name);
    // Deleting all records: the table without columns or records; not logged.
    static IngredientChange clearing();
    // The spreadsheet import: appends the valid rows; not logged.
    static IngredientChange import(std::vector<FieldMap> records);

    Kind kind() const { return kind_; }
    const QString& operator_name() const { return operator_; }
    const QStringList& extra_log_lines() const { return extra_lines_; }
    // The foods whose records the change adds, changes or removes, each once
    // (for clearing: every food of `table`).
    QStringList food_names(const IngredientTable& table) const;

    // Applies the change to `table`, leaving the foods `leave` as they are
    // (another copy made this change to them already); appends the log
    // records of what it did to *log. Returns the number of names the
    // deletion found (the count that its message reports), 0 for the other
    // kinds.
    int apply(IngredientTable* table, std::vector<IngredientLogEntry>* log,
              const QStringList& leave = {}) const;

    // The records of the change's foods as the command saw them when its
    // dialog opened (food_records): the table may have been read again
    // while the dialog was open, and the change then meets that table's
    // records of them as another copy's write.
    IngredientChange& seen_as(IngredientTable records) {
        seen_ = std::move(records);
        return *this;
    }
    const std::optional<IngredientTable>& seen() const { return seen_; }

    // Adding and importing only append records (and columns): a write that
    // failed takes them back by cutting the table to its old size.
    bool appends_only() const { return kind_ == Kind::Add || kind_ == Kind::Import; }

private:
    Kind kind_ = Kind::Add;
    QString operator_;
    QString food_name_;
    std::vector<FieldMap> records_;
    std::vector<Field> old_values_;
    FieldMap new_values_;
    QStringList names_;
    QStringList extra_lines_;
    std::optional<IngredientTable> seen_;
};

}  // namespace heheng
