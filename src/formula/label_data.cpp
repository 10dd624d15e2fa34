/*
 * Prepares the formula's lines for the label in two ways. For the ingredient statement it merges
 * them into foods with summed amounts, sorted for printing. For the nutrition table it finds which
 * nutrients rest on missing fields; that list then feeds both the row marks and the note under the
 * table, so the two agree.
 */
#include "formula/label_data.h"

#include <QSet>
#include <algorithm>

namespace heheng {

std::vector<StatementFood> statement_foods(const std::vector<FormulaLine>& lines) {
    std::vector<StatementFood> foods;
    double total = 0.0;
    for (const FormulaLine& line : lines) {
        total += line.amount.value();
        auto it = std::find_if(foods.begin(), foods.end(),
                               [&](const StatementFood& f) { return f.name == line.name; });
        if (it == foods.end())
            foods.push_back(StatementFood{line.name, line.amount.value(), false});
        else
            it->amount += line.amount.value();
    }
    // Needs the finished total, so it cannot move into the loop above. With a total of 500 the
    // limit is 10, and a food of exactly 10 still counts as small.
    for (StatementFood& f : foods) f.small = f.amount <= total * 0.02;
    std::stable_sort(foods.begin(), foods.end(),
                     [](const StatementFood& a, const StatementFood& b) { return a.amount > b.amount; });
    return foods;
}

QStringList statement_food_names(const std::vector<StatementFood>& foods) {
    QStringList names;
    for (const StatementFood& f : foods) names << f.name;
    return names;
}

// Lists bare names: no brackets for compound foods, and no settings that leave foods out.
QString ingredient_statement(const std::vector<FormulaLine>& lines) {
    return QStringLiteral("配料：") + statement_food_names(statement_foods(lines)).join(QStringLiteral("、"));
}

QString statement_order_hint(const std::vector<StatementFood>& foods) {
    QString hint = QStringLiteral("配料按用量递减排列，同一配料的用量已合并。");
    QStringList small;
    for (const StatementFood& f : foods)
        if (f.small) small << f.name;
    if (!small.isEmpty())
        hint += QStringLiteral("用量不超过 2% 的配料（") + small.join(QStringLiteral("、")) +
                QStringLiteral("）可不按递减顺序排列，这里也按递减排列。");
    hint += QStringLiteral("可直接修改配料表；勾选“保存修改后的配料表”后，修改随此配方的标签设置保存。");
    return hint;
}

std::vector<MissingNutrient> missing_label_data(const std::vector<FormulaLine>& lines) {
    const auto& format = NUTRIENT_FORMAT();
    // Energy rests on the nutrients it is computed from.
    const QString energy = format[label_edition().energy_index()].key;
    // Loading an edition rejects factors for unlisted nutrients, so index_of finds a row for these
    // keys. The positions are also used on format, which must therefore have the same row order.
    std::vector<size_t> energy_sources;
    for (const EnergyFactor& f : label_edition().energy_factors())
        energy_sources.push_back(static_cast<size_t>(label_edition().index_of(f.key)));
    std::vector<MissingNutrient> all;
    std::vector<QSet<QString>> seen(format.size());
    for (const NutrientFormat& f : format) all.push_back(MissingNutrient{f.key, {}});
    std::vector<bool> lacks(format.size());
    for (const FormulaLine& line : lines) {
        // This rewrites the flags for each line, so nothing carries over from the line before.
        // Energy starts as not lacking, whatever its own column holds, and is set below from its
        // sources; that step must come second.
        for (size_t i = 0; i < format.size(); ++i)
            lacks[i] =
                format[i].key != energy && !nutrient_field_amount(line.raw, format[i].column).has_value();
        for (size_t i : energy_sources)
            if (lacks[i]) lacks[label_edition().energy_index()] = true;
        for (size_t i = 0; i < format.size(); ++i) {
            // One incomplete line is enough to name a food, even if another line of the same food
            // has the figure. The set keeps two such lines from naming it twice.
            if (lacks[i] && !seen[i].contains(line.name)) {
                seen[i].insert(line.name);
                all[i].foods << line.name;
            }
        }
    }
    std::vector<MissingNutrient> missing;
    // The list was built with one item per table row, so dropping the empty ones leaves table
    // order intact.
    for (MissingNutrient& m : all)
        if (!m.foods.isEmpty()) missing.push_back(std::move(m));
    return missing;
}

std::vector<bool> missing_row_flags(const std::vector<MissingNutrient>& missing) {
    std::vector<bool> flags;
    for (const NutrientFormat& nutrient : NUTRIENT_FORMAT())
        flags.push_back(std::any_of(missing.begin(), missing.end(),
                                    [&](const MissingNutrient& m) { return m.key == nutrient.key; }));
    return flags;
}

QString missing_data_note(const std::vector<MissingNutrient>& missing) {
    if (missing.empty()) return QString();
    QStringList parts;
    for (const MissingNutrient& m : missing)
        parts << m.key + QStringLiteral("（") + m.foods.join(QStringLiteral("、")) + QStringLiteral("）");
    return QStringLiteral("以下营养素含缺失数据，按 0 计算: ") + parts.join(QStringLiteral("；"));
}

}  // namespace heheng
