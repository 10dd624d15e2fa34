/*
 * Holds one edit of the ingredient table as a value. A factory stores the kind and the data that
 * kind needs, and the table stays untouched until apply runs. The list of food names tells which
 * foods the change concerns, and apply takes names to leave out, carries out the rest and logs
 * additions, modifications and deletions. Both switch on the kind, so a new kind needs a case in
 * each.
 */
#include "ingredients/ingredient_change.h"

#include <QSet>
#include <utility>

#include "ingredients/ingredient_edit.h"

namespace heheng {

namespace {

// A record without the name column and one with a missing name both give "nan", so such records
// count as one food in the name list and in the names to leave out.
QString record_name(const FieldMap& record) {
    const Field* name = record.find(COLUMNS()[0]);
    return name ? field_text(*name) : QStringLiteral("nan");
}

}  // namespace

IngredientChange IngredientChange::addition(FieldMap record, QString operator_name) {
    IngredientChange change;
    change.kind_ = Kind::Add;
    change.operator_ = std::move(operator_name);
    change.records_.push_back(std::move(record));
    return change;
}

// The old values serve the log entry alone; apply does not compare them with the table before it
// writes the new ones.
IngredientChange IngredientChange::modification(QString food_name, std::vector<Field> old_values,
                                                FieldMap new_values, QString operator_name,
                                                QStringList extra_log_lines) {
    IngredientChange change;
    change.kind_ = Kind::Modify;
    change.food_name_ = std::move(food_name);
    change.old_values_ = std::move(old_values);
    change.new_values_ = std::move(new_values);
    change.operator_ = std::move(operator_name);
    change.extra_lines_ = std::move(extra_log_lines);
    return change;
}

IngredientChange IngredientChange::deletion(QStringList food_names, QString operator_name) {
    IngredientChange change;
    change.kind_ = Kind::Delete;
    change.names_ = std::move(food_names);
    change.operator_ = std::move(operator_name);
    return change;
}

IngredientChange IngredientChange::clearing() {
    IngredientChange change;
    change.kind_ = Kind::Clear;
    return change;
}

IngredientChange IngredientChange::import(std::vector<FieldMap> records) {
    IngredientChange change;
    change.kind_ = Kind::Import;
    change.records_ = std::move(records);
    return change;
}

QStringList IngredientChange::food_names(const IngredientTable& table) const {
    QStringList names;
    QSet<QString> seen;
    // The set answers whether a name was seen and the list keeps the order of first appearance: A,
    // B, A gives A, B.
    auto add = [&](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    };
    switch (kind_) {
        case Kind::Add:
        case Kind::Import:
            for (const FieldMap& record : records_) add(record_name(record));
            break;
        case Kind::Modify:
            add(food_name_);
            break;
        case Kind::Delete:
            for (const QString& name : names_) add(name);
            break;
        case Kind::Clear:
            // A clearing stores no names and takes them from the table it is given, so ask before
            // apply has emptied that table.
            for (size_t r = 0; r < table.rows.size(); ++r) add(table.text(r, COLUMNS()[0]));
            break;
    }
    return names;
}

int IngredientChange::apply(IngredientTable* table, std::vector<IngredientLogEntry>* log,
                            const QStringList& leave) const {
    switch (kind_) {
        case Kind::Add:
            for (const FieldMap& record : records_) {
                // A record left out gets neither a row nor a log entry.
                if (leave.contains(record_name(record))) continue;
                append_record(table, record);
                // A new food has no earlier values, so one empty text per logged column fills
                // their place. The leading false sets the entry apart from a deletion, which
                // passes true.
                log->push_back({false,
                                record_name(record),
                                std::vector<Field>(LOGGED_COLUMNS().size(), Field(QString())),
                                record,
                                {}});
            }
            return 0;
        case Kind::Import:
            // The reservation counts the records to be left out too, so it is an upper bound. An
            // import adds no log entries here.
            table->rows.reserve(table->rows.size() + records_.size());
            for (const FieldMap& record : records_)
                if (!leave.contains(record_name(record))) append_record(table, record);
            return 0;
        case Kind::Modify:
            if (leave.contains(food_name_)) return 0;
            apply_modification(table, food_name_, new_values_);
            log->push_back({false, food_name_, old_values_, new_values_, extra_lines_});
            return 0;
        case Kind::Delete: {
            // Works on a copy, as the change itself is const; removeAll takes out every occurrence
            // of a name to be left.
            QStringList names = names_;
            for (const QString& name : leave) names.removeAll(name);
            const DeletionResult result = delete_by_names(table, names);
            // The entries come from the records actually deleted, not from the names asked for.
            // Deletion is the one kind whose return value can differ from 0.
            for (const auto& [name, record] : result.deleted) log->push_back({true, name, {}, record, {}});
            return result.names_found;
        }
        case Kind::Clear:
            // Clearing ignores the names to leave out and adds no log entries here.
            clear_table(table);
            return 0;
    }
    return 0;
}

}  // namespace heheng
