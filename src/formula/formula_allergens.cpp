#include "formula/formula_allergens.h"

namespace heheng {

FormulaAllergens formula_allergens(const std::vector<StatementFood>& foods,
                                   const std::vector<FoodLabelData>& data) {
    FormulaAllergens out;
    AllergenSet may;
    for (size_t i = 0; i < foods.size(); ++i) {
        const FoodLabelData d = i < data.size() ? data[i] : FoodLabelData();
        if (d.contains.state == AllergenReading::State::Recorded)
            out.contains = out.contains.united(d.contains.set);
        if (d.may_contain.state == AllergenReading::State::Recorded) may = may.united(d.may_contain.set);
        if (!d.allergens_recorded()) out.unrecorded << foods[i].name;
    }
    out.may_contain = may.without(out.contains);
    return out;
}

FormulaAllergens formula_allergens(const std::vector<FormulaLine>& lines, const IngredientTable& table) {
    const std::vector<StatementFood> foods = statement_foods(lines);
    return formula_allergens(foods, food_label_data(table, statement_food_names(foods)));
}

QString allergen_statement_line(const FormulaAllergens& allergens) {
    QStringList parts;
    if (!allergens.contains.empty())
        parts << QStringLiteral("含有") + allergens.contains.label_names().join(QStringLiteral("、"));
    if (!allergens.may_contain.empty())
        parts << QStringLiteral("可能含有") + allergens.may_contain.label_names().join(QStringLiteral("、"));
    if (parts.isEmpty()) return QString();
    return QStringLiteral("致敏物质提示：") + parts.join(QStringLiteral("；"));
}

QString unrecorded_allergens_note(const FormulaAllergens& allergens) {
    if (allergens.unrecorded.isEmpty()) return QString();
    return QStringLiteral("以下配料的致敏物质尚未录入，致敏物质提示可能不完整：") +
           allergens.unrecorded.join(QStringLiteral("、"));
}

}  // namespace heheng
