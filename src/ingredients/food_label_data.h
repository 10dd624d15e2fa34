#pragma once

#include <QStringList>
#include <vector>

#include "ingredients/allergen_set.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// What the ingredient table records of a food for its label: the two
// allergen fields as read, and its own ingredients (配料组成) in their order,
// none when the field is not recorded.
struct FoodLabelData {
    AllergenReading contains;
    AllergenReading may_contain;
    QStringList composition;

    // Whether both allergen fields are recorded and read (a field that does
    // not read counts as not recorded: nothing is read from it).
    bool allergens_recorded() const {
        return contains.state == AllergenReading::State::Recorded &&
               may_contain.state == AllergenReading::State::Recorded;
    }
};

// The label data of a record (fields it lacks are not recorded).
FoodLabelData food_label_data(const FieldMap& record);

// The label data of each food, from its first record in the table (a food
// the table does not hold has nothing recorded); in the order of `names`.
std::vector<FoodLabelData> food_label_data(const IngredientTable& table, const QStringList& names);

}  // namespace heheng
