/*
 * Gathers the allergens of a formula's foods and words them for the label and the workbench. The
 * formula's lines become foods, the foods' label data is looked up, and both lists are merged by
 * index into one FormulaAllergens. The text functions work from that result alone and leave out
 * parts that have nothing to say.
 */
#include "formula/formula_allergens.h"

namespace heheng {

FormulaAllergens formula_allergens(const std::vector<StatementFood>& foods,
                                   const std::vector<FoodLabelData>& data) {
    FormulaAllergens out;
    AllergenSet may;
    for (size_t i = 0; i < foods.size(); ++i) {
        // A food beyond the end of data is treated as having default label data.
        const FoodLabelData d = i < data.size() ? data[i] : FoodLabelData();
        if (d.contains.state == AllergenReading::State::Recorded)
            out.contains = out.contains.united(d.contains.set);
        if (d.may_contain.state == AllergenReading::State::Recorded) may = may.united(d.may_contain.set);
        if (!d.allergens_recorded()) out.unrecorded << foods[i].name;
    }
    // Done after the loop because a later food may contain what an earlier one only may contain.
    // With contains {milk} and may {milk, egg}, only egg stays in may_contain.
    out.may_contain = may.without(out.contains);
    return out;
}

FormulaAllergens formula_allergens(const std::vector<FormulaLine>& lines, const IngredientTable& table) {
    // The data is looked up by the names of this same list, which keeps foods[i] and data[i] about
    // the same food.
    const std::vector<StatementFood> foods = statement_foods(lines);
    return formula_allergens(foods, food_label_data(table, statement_food_names(foods)));
}

namespace {

// "含有" or "可能含有" and the label's names of a set. A name that itself
// begins with "含有" (含有麸质的谷物及其制品) takes the place of the lead's
// "含有" instead of repeating it: "可能含有麸质的谷物及其制品".
QString allergen_part(const QString& lead, const AllergenSet& set) {
    const QString contains = QStringLiteral("含有");
    const QStringList names = set.label_names();
    const QString joined = names.join(QStringLiteral("、"));
    // Only the first name follows the lead directly, so only it is tested. Chopping the two
    // characters of "含有" turns "可能含有" into "可能" and "含有" into nothing. The set must not be empty,
    // since first() needs an element; the callers check that.
    if (names.first().startsWith(contains)) return lead.chopped(contains.size()) + joined;
    return lead + joined;
}

}  // namespace

QString allergen_statement_line(const FormulaAllergens& allergens) {
    QStringList parts;
    if (!allergens.contains.empty()) parts << allergen_part(QStringLiteral("含有"), allergens.contains);
    if (!allergens.may_contain.empty())
        parts << allergen_part(QStringLiteral("可能含有"), allergens.may_contain);
    if (parts.isEmpty()) return QString();
    return QStringLiteral("致敏物质提示：") + parts.join(QStringLiteral("；"));
}

QString formula_allergen_summary(const FormulaAllergens& allergens) {
    const QString comma = QStringLiteral("、");
    QStringList parts;
    if (!allergens.contains.empty())
        parts << QStringLiteral("含有") + allergens.contains.short_names().join(comma);
    if (!allergens.may_contain.empty())
        parts << QStringLiteral("可能含有") + allergens.may_contain.short_names().join(comma);
    if (!allergens.unrecorded.isEmpty()) parts << allergens.unrecorded.join(comma) + QStringLiteral("未录入");
    // Reached without parts only when both sets are empty and no food is unrecorded, so a formula
    // with unrecorded foods is not reported as free of allergens.
    if (parts.isEmpty()) parts << no_allergen_text();
    return QStringLiteral("致敏物质：") + parts.join(QStringLiteral("；"));
}

QString unrecorded_allergens_note(const FormulaAllergens& allergens) {
    if (allergens.unrecorded.isEmpty()) return QString();
    return QStringLiteral("以下配料的致敏物质尚未录入，致敏物质提示可能不完整：") +
           allergens.unrecorded.join(QStringLiteral("、"));
}

}  // namespace heheng
