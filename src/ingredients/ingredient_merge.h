#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// Bringing this copy's change of the ingredient table together with what
// another copy of the program wrote meanwhile.
//
// "The same record" is a food: all records of one name (as the view shows
// it), compared as the file holds them (an empty field and a missing one
// are the same; the order of the columns does not count). A change conflicts
// with another copy's write on a food when that food's records in the file
// now differ from those this copy last read, and also from what this
// copy's change would make of them (both making the same change is no
// conflict). So adding a name that the other copy added too, modifying or
// deleting a food that the other copy modified, and modifying a food that
// it deleted all conflict; deleting a food that it deleted too does not.
// An import conflicts on each of its names; deleting all records on every
// food that the other copy added, changed or removed.

// A food that both copies changed: its records as this copy's change would
// make them and as the other copy left them (empty: none, deleted or never
// added).
struct IngredientConflict {
    QString food_name;
    std::vector<FieldMap> mine;
    std::vector<FieldMap> theirs;
    bool had_before = false;  // whether this copy's last read had the food
};

// How `change`, made on `base` (the table as this copy last read or wrote
// it), meets `theirs` (the file now).
struct IngredientMerge {
    // The foods both changed differently, in the order of the change's names.
    std::vector<IngredientConflict> conflicts;
    // The foods that the other copy changed just as this change would: the
    // change leaves them as they are.
    QStringList settled;
};
IngredientMerge merge_ingredient_change(const IngredientTable& base, const IngredientTable& theirs,
                                        const IngredientChange& change);

// The foods whose records differ between two tables (as the file holds
// them): the names of `after` first in its order, then those only `before` has.
QStringList changed_food_names(const IngredientTable& before, const IngredientTable& after);

// The records of the foods `names` in `table`, in its order, with its
// columns: what a command saw of them when its dialog opened.
IngredientTable food_records(const IngredientTable& table, const QStringList& names);

// Gives the foods `names` of *table the records they have in `from`: in
// their place when both hold as many records of the name, else removed
// there and appended at the end.
void reset_foods(IngredientTable* table, const IngredientTable& from, const QStringList& names);

// The log record that tells how a food went from the records `before` to
// those of `after`: an addition (empty old values), a deletion, or a
// modification from the first old record to the first new one, followed by
// `extra_lines`. None when both are empty.
std::vector<IngredientLogEntry> food_transition_log(const QString& food_name,
                                                    const std::vector<FieldMap>& before,
                                                    const IngredientTable& after,
                                                    const QStringList& extra_lines);

// The refusal when a conflict was not answered: one line per food,
// "食材 '{name}' 已被其他用户修改" (删除 / 添加), then "未写入您的修改。".
QString ingredient_conflict_text(const std::vector<IngredientConflict>& conflicts);

}  // namespace heheng
