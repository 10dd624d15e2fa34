// Stand-ins until the formula workbench and store are part of the
// application object: no formula uses any food, and a modified ingredient
// has no formula to refresh.
#include "app/ui/heheng_app.h"
#include "ingredients/usage_lines.h"

QStringList HeHengApp::check_ingredients_in_formulas(const QStringList& food_names) const {
    return ::check_ingredients_in_formulas(food_names, {}, {}, QString());
}

void HeHengApp::update_formulas_with_updated_ingredient(const QString&) {}
