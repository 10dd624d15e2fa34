#include "library/change_impact.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/number.h"
#include "common/number_text.h"
#include "common/share_out.h"
#include "formula/formula_draft.h"
#include "formula/ingredient_statement.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

namespace heheng {

namespace {

// The nutrition table that a draft of these lines shows once it has taken
// them over with these shown totals and ended the change as every change
// ends (update_totals): a load of a stored formula, or the formula being
// edited after the ingredient changed.
// Rounded once, the table reads the amounts of the lines' foods (one per
// line, in line order).
std::vector<NutritionRow> shown_table(std::vector<FormulaLine> lines,
                                      const std::vector<NutrientAmounts>& amounts, const QString& input_text,
                                      const QString& output_text, RoundingStage stage) {
    FormulaDraft shown;
    shown.take_over(std::move(lines), input_text, output_text);
    shown.update_totals();
    if (stage == RoundingStage::PerLine) return shown.nutrition_rows();
    return nutrition_rows(nutrition_figures(shown.lines(), amounts, shown.output_weight_text(),
                                            NutritionOptions{Edition::Gb2025, stage}));
}

}  // namespace

std::vector<LabelRowChange> label_row_changes(const std::vector<NutritionRow>& before,
                                              const std::vector<NutritionRow>& after) {
    std::vector<LabelRowChange> changes;
    const size_t n = std::max(before.size(), after.size());
    for (size_t i = 0; i < n; ++i) {
        const NutritionRow old_row = i < before.size() ? before[i] : NutritionRow{};
        const NutritionRow new_row = i < after.size() ? after[i] : NutritionRow{};
        if (old_row == new_row) continue;
        changes.push_back(LabelRowChange{old_row.item.isEmpty() ? new_row.item : old_row.item,
                                         old_row.per_100g, new_row.per_100g, old_row.nrv, new_row.nrv});
    }
    return changes;
}

QString edited_formula_label(const QString& current_formula_name) {
    return current_formula_name.trimmed().isEmpty() ? QStringLiteral("当前配方（未保存）")
                                                    : QStringLiteral("当前配方: ") + current_formula_name;
}

namespace {

// Gives every line of the food the new copy (its nutrients, and the copy
// itself where the line holds one); true when there was such a line.
bool change_lines(std::vector<FormulaLine>* lines, const QString& food_name, const FieldMap& new_copy,
                  const NutrientAmounts& new_amounts) {
    bool changed = false;
    for (FormulaLine& line : *lines) {
        if (line.name != food_name) continue;
        if (!line.raw.entries().empty()) line.raw = new_copy;
        line.result = calculate_nutrients(new_amounts, line.amount.value());
        changed = true;
    }
    return changed;
}

}  // namespace

namespace {

// The least number of formulas worth a thread of their own.
constexpr size_t kFormulasPerThread = 256;

// A stored line as the label needs it: the first row of its food (-1 when
// the table lacks it), its amount, and whether it is a line of the modified
// food.
struct ReportLine {
    long row;
    Number amount;
    bool of_food;
};

// A stored formula that uses the modified food: its name, record, and its
// lines as positions in the list of all report lines.
struct UsingFormula {
    std::string_view name;
    const JsonValue* record;
    size_t first_line;
    size_t end_line;
};

}  // namespace

std::vector<FormulaImpact> ingredient_change_impact(const FormulaStore& store, const EditedFormula* edited,
                                                    const QString& food_name, const FieldMap& new_copy,
                                                    const IngredientLookup& lookup, RoundingStage stage) {
    std::vector<FormulaImpact> impacts;
    const NutrientAmounts new_amounts = read_nutrient_amounts(new_copy);
    const long food_row = lookup.row(food_name);

    // First the formulas that use the food and the rows of their lines,
    // looked up in parts of the store at once and then put together in the
    // store's order ...
    std::vector<UsingFormula> records;
    const JsonValue& all = store.json();
    for (auto it = all.begin(); it != all.end(); ++it)
        records.push_back(UsingFormula{it.key(), &it.value(), 0, 0});
    struct Found {
        std::vector<ReportLine> lines;
        std::vector<UsingFormula> formulas;
    };
    std::vector<Found> parts(records.size() / kFormulasPerThread + 1);
    const size_t part_count =
        share_out(records.size(), kFormulasPerThread, [&](size_t part, size_t begin, size_t end) {
            Found& found = parts[part];
            std::vector<StoredLineBytes> stored;
            for (size_t k = begin; k < end; ++k) {
                stored_line_bytes(*records[k].record, &stored);
                const size_t first = found.lines.size();
                bool uses_food = false;
                for (const StoredLineBytes& line : stored) {
                    const long row = lookup.row_utf8(line.food_name);
                    // A food that the table lacks is matched by its decoded name:
                    // its lines are left out of both labels, as loading leaves
                    // them out.
                    const bool of_food =
                        food_row >= 0 ? row == food_row : qstring_of(line.food_name) == food_name;
                    uses_food = uses_food || of_food;
                    found.lines.push_back(ReportLine{row, line.amount, of_food});
                }
                if (uses_food)
                    found.formulas.push_back(
                        UsingFormula{records[k].name, records[k].record, first, found.lines.size()});
                else
                    found.lines.resize(first);
            }
        });
    std::vector<ReportLine> report_lines;
    std::vector<UsingFormula> using_formulas;
    for (size_t p = 0; p < part_count; ++p) {
        const size_t offset = report_lines.size();
        report_lines.insert(report_lines.end(), parts[p].lines.begin(), parts[p].lines.end());
        for (UsingFormula formula : parts[p].formulas) {
            formula.first_line += offset;
            formula.end_line += offset;
            using_formulas.push_back(formula);
        }
    }
    // ... then the amounts of those rows in table order, which reads the
    // table's columns front to back instead of at random ...
    std::vector<size_t> rows;
    rows.reserve(report_lines.size());
    for (const ReportLine& line : report_lines)
        if (line.row >= 0) rows.push_back(static_cast<size_t>(line.row));
    lookup.read_amounts(rows);

    // ... and both labels of each formula: the lines that loading it shows
    // (each line whose food is found, with its amount and nutrients; no name
    // and no ingredient copy, which the label does not read).
    // Rounded once, the table also reads the amounts of the lines' foods.
    // The formulas are independent of each other and only read what is
    // prepared above, so that large stores share them among threads.
    const bool once = stage == RoundingStage::Once;
    impacts.resize(using_formulas.size());
    auto work_out = [&](size_t, size_t begin, size_t end) {
        std::vector<FormulaLine> lines;
        std::vector<NutrientAmounts> amounts;
        std::vector<size_t> food_lines;
        for (size_t k = begin; k < end; ++k) {
            const UsingFormula& formula = using_formulas[k];
            lines.clear();
            amounts.clear();
            food_lines.clear();
            for (size_t i = formula.first_line; i < formula.end_line; ++i) {
                const ReportLine& stored_line = report_lines[i];
                if (stored_line.row < 0) continue;
                if (stored_line.of_food) food_lines.push_back(lines.size());
                const NutrientAmounts& line_amounts = lookup.amounts(static_cast<size_t>(stored_line.row));
                if (once) amounts.push_back(line_amounts);
                lines.push_back(FormulaLine{QString(), stored_line.amount, FieldMap(),
                                            calculate_nutrients(line_amounts, stored_line.amount.value())});
            }
            const QString input_text = number_text(stored_input_total(*formula.record));
            const QString output_text = number_text(stored_output_weight(*formula.record));
            const std::vector<NutritionRow> before =
                shown_table(lines, amounts, input_text, output_text, stage);
            // The food is in the table (it is being modified), so the same
            // lines load afterwards, with the new copy.
            for (const size_t i : food_lines) {
                lines[i].result = calculate_nutrients(new_amounts, lines[i].amount.value());
                if (once) amounts[i] = new_amounts;
            }
            // The lines' last use: handed over, not copied.
            impacts[k] = FormulaImpact{
                qstring_of(formula.name),
                label_row_changes(before,
                                  shown_table(std::move(lines), amounts, input_text, output_text, stage))};
            lines.clear();
        }
    };
    // The first formula here, before any thread: it reads the label rules
    // in, once.
    const size_t count = using_formulas.size();
    const size_t first = std::min<size_t>(count, 1);
    work_out(0, 0, first);
    share_out(count - first, kFormulasPerThread,
              [&](size_t part, size_t begin, size_t end) { work_out(part, first + begin, first + end); });
    if (edited && edited->lines) {
        std::vector<FormulaLine> edited_lines = *edited->lines;
        if (change_lines(&edited_lines, food_name, new_copy, new_amounts)) {
            const std::vector<NutrientAmounts> edited_amounts = line_amounts(edited_lines);
            impacts.push_back(FormulaImpact{
                edited->label,
                label_row_changes(compute_nutrition_table(*edited->lines, edited->output_text, stage),
                                  shown_table(std::move(edited_lines), edited_amounts, edited->input_text,
                                              edited->output_text, stage))});
        }
    }
    return impacts;
}

namespace {

bool same_reading(const AllergenReading& a, const AllergenReading& b) {
    return a.state == b.state && a.set == b.set && a.bad_word == b.bad_word;
}

bool same_label_data(const FoodLabelData& a, const FoodLabelData& b) {
    return same_reading(a.contains, b.contains) && same_reading(a.may_contain, b.may_contain) &&
           a.composition == b.composition;
}

// The lines of a stored formula as loading it shows them, for its
// statement: each line whose food the table holds, with its name and amount.
std::vector<FormulaLine> stored_statement_lines(const JsonValue& record, const IngredientTable& table) {
    std::vector<StoredLineBytes> stored;
    stored_line_bytes(record, &stored);
    QStringList names;
    for (const StoredLineBytes& line : stored) names << qstring_of(line.food_name);
    const std::vector<long> rows = table.find_first_of_each(names);
    std::vector<FormulaLine> lines;
    for (size_t i = 0; i < stored.size(); ++i)
        if (rows[i] >= 0)
            lines.push_back(FormulaLine{names[static_cast<qsizetype>(i)], stored[i].amount, FieldMap(), {}});
    return lines;
}

}  // namespace

void add_statement_changes(std::vector<FormulaImpact>* impacts, const FormulaStore& store,
                           const EditedFormula* edited, const QString& food_name,
                           const FoodLabelData& new_data, const IngredientTable& table,
                           const LabelSettingsOf& settings_of, const LabelSettings& edited_settings) {
    if (impacts->empty() || same_label_data(food_label_data(table, {food_name}).front(), new_data)) return;
    // The lines of each formula, and the label data of all their foods read
    // in one pass over the table.
    // The formula being edited comes last when it uses the food.
    const auto is_edited = [&](size_t i) {
        return edited && edited->lines && i + 1 == impacts->size() && (*impacts)[i].formula == edited->label;
    };
    std::vector<std::vector<FormulaLine>> lines_of;
    QStringList names;
    for (size_t i = 0; i < impacts->size(); ++i) {
        const JsonValue* record = store.get((*impacts)[i].formula);
        lines_of.push_back(is_edited(i) ? *edited->lines
                           : record     ? stored_statement_lines(*record, table)
                                        : std::vector<FormulaLine>());
        for (const FormulaLine& line : lines_of.back())
            if (!names.contains(line.name)) names << line.name;
    }
    const std::vector<FoodLabelData> all_data = food_label_data(table, names);
    const QString none = QStringLiteral("（无）");
    for (size_t i = 0; i < impacts->size(); ++i) {
        FormulaImpact& impact = (*impacts)[i];
        const std::vector<StatementFood> foods = statement_foods(lines_of[i]);
        std::vector<FoodLabelData> before, after;
        for (const StatementFood& food : foods) {
            before.push_back(all_data[static_cast<size_t>(names.indexOf(food.name))]);
            after.push_back(food.name == food_name ? new_data : before.back());
        }
        const LabelSettings settings = is_edited(i)  ? edited_settings
                                       : settings_of ? settings_of(impact.formula)
                                                     : LabelSettings();
        const IngredientStatement old_statement = build_ingredient_statement(foods, before, settings);
        const IngredientStatement new_statement = build_ingredient_statement(foods, after, settings);
        if (old_statement.text != new_statement.text)
            impact.changes.push_back(LabelRowChange{QStringLiteral("配料表"), old_statement.text,
                                                    new_statement.text, QString(), QString()});
        if (old_statement.allergen_line != new_statement.allergen_line)
            impact.changes.push_back(
                LabelRowChange{QStringLiteral("致敏物质提示"),
                               old_statement.allergen_line.isEmpty() ? none : old_statement.allergen_line,
                               new_statement.allergen_line.isEmpty() ? none : new_statement.allergen_line,
                               QString(), QString()});
    }
}

QStringList formulas_with_changed_label(const std::vector<FormulaImpact>& impacts) {
    QStringList names;
    for (const FormulaImpact& impact : impacts)
        if (!impact.changes.empty()) names << impact.formula;
    return names;
}

QString changed_label_log_line(const std::vector<FormulaImpact>& impacts) {
    const QStringList names = formulas_with_changed_label(impacts);
    return QStringLiteral("标签变化的配方: ") +
           (names.isEmpty() ? QStringLiteral("无") : names.join(QStringLiteral("、")));
}

XlsxWorkbook change_impact_workbook(const QString& food_name, const std::vector<FormulaImpact>& impacts) {
    XlsxWorkbook book;
    CellFormat heading;
    heading.bold = true;
    XlsxSheet& changed = book.add_sheet(QStringLiteral("标签变化"));
    changed.set(0, 0, CellValue::from_text(QStringLiteral("食材: ") + food_name), heading);
    const QStringList headings = {QStringLiteral("配方"), QStringLiteral("项目"),   QStringLiteral("原值"),
                                  QStringLiteral("新值"), QStringLiteral("原NRV%"), QStringLiteral("新NRV%")};
    for (int c = 0; c < headings.size(); ++c) changed.set(1, c, CellValue::from_text(headings[c]), heading);
    int row = 2;
    for (const FormulaImpact& impact : impacts) {
        for (const LabelRowChange& change : impact.changes) {
            const QStringList texts = {impact.formula, change.item,       change.before,
                                       change.after,   change.nrv_before, change.nrv_after};
            for (int c = 0; c < texts.size(); ++c) changed.set(row, c, CellValue::from_text(texts[c]));
            ++row;
        }
    }
    changed.column_widths = {{0, 24}, {1, 14}, {2, 12}, {3, 12}, {4, 10}, {5, 10}};
    XlsxSheet& same = book.add_sheet(QStringLiteral("标签不变"));
    same.set(0, 0, CellValue::from_text(QStringLiteral("配方")), heading);
    row = 1;
    for (const FormulaImpact& impact : impacts)
        if (impact.changes.empty()) same.set(row++, 0, CellValue::from_text(impact.formula));
    same.column_widths = {{0, 24}};
    return book;
}

}  // namespace heheng
