/*
 * Turns a formula's foods, their label data and the label settings into the printed ingredient
 * statement, and gathers the input for the label. Lines are first merged into sorted foods, then
 * one entry is made per food that stays, and the entries are joined into the generated text. A
 * kept manual edit can be weighed only against that finished text, so it is applied after the
 * joining. The bold spans are searched in the final text, so they follow the edit rather than the
 * entries.
 */
#include "formula/ingredient_statement.h"

#include <algorithm>

namespace heheng {

namespace {

// The kept edit applies only to the statement it was edited from.
void apply_edit(IngredientStatement* s, const LabelSettings& settings) {
    s->text = s->generated;
    if (!settings.edited_statement) return;
    // The whole texts are compared, so one changed name, order or bracket sets the edit aside. The
    // settings are not touched: the edit applies again as soon as the formula yields the same
    // text.
    if (settings.edited_statement->generated == s->generated) {
        s->text = settings.edited_statement->text;
        s->edited = true;
    } else {
        s->edit_outdated = true;
    }
}

}  // namespace

IngredientStatement build_ingredient_statement(const std::vector<StatementFood>& foods,
                                               const std::vector<FoodLabelData>& data,
                                               const LabelSettings& settings) {
    IngredientStatement s;
    double total = 0.0;
    // Foods marked as volatile count here too, so leaving one out does not raise the share of the
    // others.
    for (const StatementFood& f : foods) total += f.amount;
    QStringList texts;
    for (size_t i = 0; i < foods.size(); ++i) {
        const StatementFood& food = foods[i];
        // Foods beyond the end of data get default label data instead of an out-of-range read.
        const FoodLabelData d = i < data.size() ? data[i] : FoodLabelData();
        if (settings.volatile_foods.contains(food.name)) {
            s.left_out << food.name;
            continue;
        }
        StatementEntry entry;
        entry.food = food.name;
        entry.text = food.name;
        entry.small = food.small;
        entry.allergen = d.contains.state == AllergenReading::State::Recorded && !d.contains.set.empty();
        if (!d.composition.isEmpty()) {
            // Below 25 %: four times the amount is exact, so the limit is too.
            const bool may_omit = 4.0 * food.amount < total;
            // With a total of 200, an amount of 49.9 gives 199.6 and may lose its brackets, while
            // 50 gives 200 and keeps them.
            const bool asked = settings.bracket_omitted_foods.contains(food.name);
            entry.brackets_omitted = asked && may_omit;
            if (asked && !may_omit) s.brackets_kept << food.name;
            if (!entry.brackets_omitted)
                entry.text +=
                    QStringLiteral("（") + d.composition.join(QStringLiteral("、")) + QStringLiteral("）");
        }
        texts << entry.text;
        s.entries.push_back(std::move(entry));
    }
    s.generated = QStringLiteral("配料：") + texts.join(QStringLiteral("、"));
    apply_edit(&s, settings);
    // Gets the full food list, including the foods skipped above as volatile.
    s.allergens = formula_allergens(foods, data);
    s.allergen_line = allergen_statement_line(s.allergens);
    return s;
}

IngredientStatement build_ingredient_statement(const std::vector<FormulaLine>& lines,
                                               const IngredientTable& table, const LabelSettings& settings) {
    const std::vector<StatementFood> foods = statement_foods(lines);
    return build_ingredient_statement(foods, food_label_data(table, statement_food_names(foods)), settings);
}

std::vector<TextSpan> allergen_spans(const IngredientStatement& statement) {
    QStringList names;
    // An empty name would match at every position of the text, so it is dropped here.
    for (const StatementEntry& e : statement.entries)
        if (e.allergen && !e.food.isEmpty() && !names.contains(e.food)) names << e.food;
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    std::vector<bool> taken(static_cast<size_t>(statement.text.size()), false);
    std::vector<TextSpan> spans;
    for (const QString& name : names) {
        // In "配料：全脂奶粉、奶粉" the longer name takes positions 3 to 6. "奶粉" is then found at 5, which
        // is taken, and at 8, which is free, so the spans are (3, 4) and (8, 2).
        for (qsizetype at = statement.text.indexOf(name); at >= 0;
             at = statement.text.indexOf(name, at + 1)) {
            const auto begin = taken.begin() + at;
            if (std::any_of(begin, begin + name.size(), [](bool t) { return t; })) continue;
            std::fill(begin, begin + name.size(), true);
            spans.push_back(TextSpan{at, name.size()});
        }
    }
    // The spans were collected by name length, not by position.
    std::sort(spans.begin(), spans.end(),
              [](const TextSpan& a, const TextSpan& b) { return a.start < b.start; });
    return spans;
}

QString kept_brackets_note(const IngredientStatement& statement) {
    if (statement.brackets_kept.isEmpty()) return QString();
    return QStringLiteral("复合配料占食品总量 25% 及以上时须标示其原始配料，已保留括号：") +
           statement.brackets_kept.join(QStringLiteral("、"));
}

QString outdated_edit_note(const IngredientStatement& statement) {
    if (!statement.edit_outdated) return QString();
    return QStringLiteral(
        "配方的配料、用量或标示设置已改变，保存的配料表修改不再适用，已按当前配方重新生成。");
}

LabelInput make_label_input(const std::vector<NutritionRow>& rows,
                            const std::vector<MissingNutrient>& missing, const IngredientStatement& statement,
                            const LabelSettings& settings) {
    LabelInput in;
    in.rows = rows;
    in.marked = missing_row_flags(missing);
    in.note = missing_data_note(missing);
    in.statement = statement.text;
    // The spans are offsets into statement.text, the same text handed over as in.statement;
    // changing one without the other would shift the bold.
    if (settings.bold_allergen_foods) in.statement_bold = allergen_spans(statement);
    in.allergen_line = statement.allergen_line;
    in.format = settings.format;
    in.width_mm = settings.table_width_mm();
    return in;
}

}  // namespace heheng
