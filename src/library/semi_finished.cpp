/*
 * Turns a stored formula into a row of the ingredient table and keeps such rows in step with the
 * foods they are made from. The fields of a food are computed from the formula's lines and the
 * table, then compared with the row the table holds, which gives a change or nothing. Foods can
 * feed formulas that make further foods, so updates are ordered into levels, and each step reads
 * the table as the steps before it left it. The same steps run either on a copy of the table, to
 * report changed labels, or through the repository, to write them. A separate search finds a
 * formula that would end up using itself.
 */
#include "library/semi_finished.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <string>

#include "formula/formula_allergens.h"
#include "formula/formula_draft.h"
#include "formula/ingredient_statement.h"
#include "formula/label_edition.h"
#include "formula/label_settings.h"
#include "formula/nutrition_figures.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

namespace heheng {

namespace {

// Columns are addressed by position in COLUMNS(): 0 is the food's name, 1 its origin, 2 the source
// that names the formula, 3 the category. Reordering that list would silently shift what is read
// and written here.
QString source_column() {
    return COLUMNS()[2];
}

// The shortest decimal that reads back as the same double, in plain
// fixed-point form with at least one decimal.
QString table_value_text(double value) {
    if (value == 0.0) value = 0.0;  // no "-0.0"
    // Fixed notation can be long: the largest double has 309 digits before the point and the
    // smallest ones need over 320 characters, so 400 leaves room.
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, r.ptr);
    // The shortest form of a whole number has no point, so 12 gives "12" and becomes "12.0", while
    // 12.345 stays as it is.
    if (text.find('.') == std::string::npos) text += ".0";
    return QString::fromStdString(text);
}

// A stored formula as the workbench shows it once loaded: its lines with
// the table's copies and the totals after the end of the load.
struct ShownFormula {
    FormulaDraft draft;
    bool complete = false;  // every stored line's food was found
};

// Loads the record against the given table rather than against copies kept elsewhere, so the same
// record shown with two tables gives the labels before and after a change.
void show_stored(const JsonValue& record, const IngredientTable& table, ShownFormula* shown) {
    LoadedFormula loaded = loaded_formula(record, table);
    // Counted before the next statement moves the lines away. Fewer loaded lines than stored ones
    // means that a food was not found.
    shown->complete = static_cast<int>(loaded.lines.size()) == stored_line_count(record);
    shown->draft.take_over(std::move(loaded.lines), loaded.input_total_text, loaded.output_weight_text);
    shown->draft.update_totals();
}

// The stage is set after the totals and before the rows are asked for, since it decides how the
// rows are rounded.
std::vector<NutritionRow> stored_label(const JsonValue& record, const IngredientTable& table,
                                       RoundingStage stage) {
    ShownFormula shown;
    show_stored(record, table, &shown);
    shown.draft.set_rounding_stage(stage);
    return shown.draft.nutrition_rows();
}

// The foods of a record in the order of first use, each once, however many lines repeat it.
QStringList line_foods(const JsonValue& record) {
    QStringList foods;
    for (const StoredLineView& line : stored_lines(record))
        if (!foods.contains(line.food_name)) foods << line.food_name;
    return foods;
}

// A semi-finished food of the table: its name and the formula its first
// record names.
struct SemiFood {
    QString name;
    QString formula;
};

// The semi-finished foods of the table, in table order. The rows that name
// a formula are few: only their names are read, and a name counts when
// that row is its food's first.
std::vector<SemiFood> semi_foods(const IngredientTable& table) {
    std::vector<SemiFood> out;
    // Without a name column or a source column no row can name a formula, so the table has no
    // semi-finished foods.
    if (table.column_index(COLUMNS()[0]) < 0 || table.column_index(source_column()) < 0) return out;
    std::vector<size_t> rows;
    QStringList names;
    QStringList formulas;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        // Three lists grow together here, so index i means the same row in `rows`, `names` and
        // `formulas`.
        if (const std::optional<QString> formula = semi_finished_formula(table.text(r, source_column()))) {
            rows.push_back(r);
            names << table.text(r, COLUMNS()[0]);
            formulas << *formula;
        }
    }
    const std::vector<long> first = table.find_first_of_each(names);
    for (size_t i = 0; i < rows.size(); ++i)
        if (first[i] == static_cast<long>(rows[i]))
            out.push_back(SemiFood{names[static_cast<qsizetype>(i)], formulas[static_cast<qsizetype>(i)]});
    return out;
}

// The same as food -> formula.
QHash<QString, QString> food_formulas(const IngredientTable& table) {
    QHash<QString, QString> out;
    for (const SemiFood& food : semi_foods(table)) out.insert(food.name, food.formula);
    return out;
}

}  // namespace

// Each refusal returns before the first field is set, so callers can tell by `problem` alone
// whether the fields are usable. Of `settings`, just the evaporating foods matter here.
SemiFinishedFields semi_finished_fields(const FormulaStore& store, const QString& formula_name,
                                        const IngredientTable& table, const LabelSettings& settings) {
    SemiFinishedFields out;
    const JsonValue* record = store.get(formula_name);
    if (!record) {
        out.problem = QStringLiteral("配方 '") + formula_name + QStringLiteral("' 不存在");
        return out;
    }
    ShownFormula shown;
    show_stored(*record, table, &shown);
    const std::vector<FormulaLine>& lines = shown.draft.lines();
    // A missing food would leave its share out of the nutrients without any sign of it, so the
    // formula is refused rather than computed from the lines that were found.
    if (!shown.complete) {
        out.problem = QStringLiteral("配方 '") + formula_name + QStringLiteral("' 中有食材不在食材表中");
        return out;
    }
    // The edition is fixed here and not taken from the label settings, so the stored nutrients do
    // not vary with how the formula's own label is set up.
    const NutritionFigures figures = nutrition_figures(
        lines, shown.draft.output_weight_text(), NutritionOptions{Edition::Gb2025, RoundingStage::Once});
    if (figures.empty()) {
        out.problem = QStringLiteral("配方 '") + formula_name + QStringLiteral("' 没有营养成分表");
        return out;
    }
    const LabelEdition& edition = *figures.edition;
    std::vector<double> values = figures.unrounded;
    // Energy is replaced by the figure derived from the other unrounded values. This must come
    // before the loop that writes the columns.
    values[edition.energy_index()] = energy_before_rounding(values, edition);

    out.fields.set(source_column(), semi_finished_source(formula_name));
    out.fields.set(COLUMNS()[3], semi_finished_category());
    for (const NutrientFormat& f : edition.nutrients())
        out.fields.set(f.column, table_value_text(values[static_cast<size_t>(edition.index_of(f.key))]));

    const FormulaAllergens allergens = formula_allergens(lines, table);
    // One food without recorded allergens empties both columns, because a union of the remaining
    // foods would read as a complete answer.
    const bool recorded = allergens.unrecorded.isEmpty();
    out.fields.set(ALLERGEN_COLUMN(), recorded ? allergens.contains.text() : QString());
    out.fields.set(MAY_CONTAIN_COLUMN(), recorded ? allergens.may_contain.text() : QString());

    // The food's own ingredients are given in full: whether a compound
    // ingredient may go without its brackets is decided on the label of
    // the product that uses the food.
    LabelSettings expanded;
    // The other settings keep their defaults; copying the whole struct would bring the formula's
    // own label choices into the composition text.
    expanded.volatile_foods = settings.volatile_foods;
    QStringList composition;
    for (const StatementEntry& e : build_ingredient_statement(lines, table, expanded).entries)
        composition << e.text;
    out.fields.set(COMPOSITION_COLUMN(), composition.join(QStringLiteral("、")));

    // LOGGED_COLUMNS order, as the modification log lists the fields.
    FieldMap ordered;
    // The fields were set above in the order they were computed, so they are rebuilt in log order.
    // A column that LOGGED_COLUMNS lacks would be dropped by this step.
    for (const QString& column : LOGGED_COLUMNS())
        if (const Field* f = out.fields.find(column)) ordered.set(column, *f);
    out.fields = ordered;
    return out;
}

// The first record of the food decides between addition and modification and supplies the values
// compared. Callers take nullopt as "nothing to do", which keeps unchanged foods out of the file
// and the log.
std::optional<IngredientChange> semi_finished_change(const IngredientTable& table, const QString& food_name,
                                                     const FieldMap& fields, const QString& operator_name,
                                                     const QStringList& extra_log_lines) {
    const long row = table.find_first(food_name);
    if (row < 0) {
        FieldMap record;
        // A new record gets a value for each of COLUMNS, an empty text where `fields` has none.
        // The label columns below are set just when `fields` has them.
        for (const QString& column : COLUMNS()) {
            if (column == COLUMNS()[0]) {
                record.set(column, food_name);
            } else if (column == COLUMNS()[1]) {
                record.set(column, QStringLiteral("自制"));
            } else {
                const Field* f = fields.find(column);
                record.set(column, f ? *f : Field(QString()));
            }
        }
        for (const QString& column : LABEL_COLUMNS())
            if (const Field* f = fields.find(column)) record.set(column, *f);
        return IngredientChange::addition(record, operator_name);
    }
    const auto r = static_cast<size_t>(row);
    bool differs = false;
    // Columns that `fields` does not name are not compared, so a different origin in the table
    // does not by itself cause a write.
    for (const auto& [column, value] : fields.entries()) {
        const Field now = table.field(r, column);
        // A label column without a value and one that the table lacks both
        // say "not recorded".
        if (LABEL_COLUMNS().contains(column) && !is_recorded(now) && !is_recorded(value)) continue;
        if (field_text(now) != field_text(value)) differs = true;
    }
    if (!differs) return std::nullopt;
    std::vector<Field> old_values;
    // Old values are listed in LOGGED_COLUMNS order, the order semi_finished_fields gives to the
    // new ones.
    for (const QString& column : LOGGED_COLUMNS()) old_values.emplace_back(table.text(r, column));
    return IngredientChange::modification(food_name, old_values, fields, operator_name, extra_log_lines);
}

// Runs the change on a one-row scratch table, so the copy is formed by apply_modification itself
// and the real table stays untouched.
FieldMap modified_copy(const IngredientTable& table, size_t row, const FieldMap& values) {
    IngredientTable changed = IngredientTable::empty_with_columns();
    // The columns are taken over before the row is appended, so the scratch table has the same
    // columns as the real one.
    changed.columns = table.columns;
    changed.append(table.record(row));
    apply_modification(&changed, changed.text(0, COLUMNS()[0]), values);
    return changed.columns_text_copy(0);
}

QStringList semi_finished_foods(const IngredientTable& table, const QString& formula_name) {
    QStringList foods;
    for (const SemiFood& food : semi_foods(table))
        if (food.formula == formula_name) foods << food.name;
    return foods;
}

// Looks at the food's first record alone, the same rule as semi_foods, so both agree on what a
// food is made from.
std::optional<QString> formula_of_food(const IngredientTable& table, const QString& food_name) {
    const long row = table.find_first(food_name);
    if (row < 0) return std::nullopt;
    return semi_finished_formula(table.text(static_cast<size_t>(row), source_column()));
}

QString self_use_problem(const FormulaStore& store, const IngredientTable& table, const QString& formula_name,
                         const QStringList& foods, const QString& new_food) {
    QHash<QString, QString> made_from = food_formulas(table);
    // The insert replaces an entry the table already gives for this food, so a food about to move
    // to this formula is judged by its new source.
    if (!new_food.isEmpty()) made_from.insert(new_food, formula_name);
    // Depth first from the formula's foods; `path` holds the foods from the
    // formula down to the one being looked at.
    QSet<QString> visited;
    QStringList path;
    // If A uses 馅料 made from B, and B uses 皮 made from A, the path grows to 馅料, 皮 and the text
    // reads "A → 馅料 → 皮". Foods that are not semi-finished end a branch at once.
    std::function<bool(const QStringList&)> reaches = [&](const QStringList& used) {
        for (const QString& food : used) {
            const auto it = made_from.constFind(food);
            if (it == made_from.constEnd()) continue;
            path << food;
            if (*it == formula_name) return true;
            // Marking formulas as visited does more than save time: a loop among other formulas
            // that never comes back to this one would otherwise recurse without end.
            if (!visited.contains(*it)) {
                visited.insert(*it);
                // A source may name a formula that is not stored; it has no lines to follow and
                // counts as a dead end.
                if (const JsonValue* record = store.get(*it))
                    if (reaches(line_foods(*record))) return true;
            }
            // Reached on dead ends only. A hit returns earlier and leaves `path` intact for the
            // message.
            path.removeLast();
        }
        return false;
    };
    if (!reaches(foods)) return QString();
    return QStringLiteral("配方 '") + formula_name + QStringLiteral("' 不能使用自己：") + formula_name +
           QStringLiteral(" → ") + path.join(QStringLiteral(" → "));
}

// Works in two passes over the formulas that make foods: first which of them the change reaches,
// then how deep each one lies. The table and the store are only read.
std::vector<std::vector<SemiFinishedStep>> semi_finished_levels(const FormulaStore& store,
                                                                const IngredientTable& table,
                                                                const QStringList& changed) {
    // The formulas of semi-finished foods, in store order, with their foods.
    QHash<QString, QString> made_from;
    QHash<QString, QStringList> foods_of;
    for (const SemiFood& food : semi_foods(table)) {
        made_from.insert(food.name, food.formula);
        foods_of[food.formula] << food.name;
    }
    QStringList formulas;
    // Going through the store's names sets the order within a level and drops sources that name no
    // stored formula, which is why store.get can be dereferenced just below.
    for (const QString& name : store.names())
        if (foods_of.contains(name)) formulas << name;
    QHash<QString, QStringList> uses;
    for (const QString& formula : formulas) uses[formula] = line_foods(*store.get(formula));

    // The formulas that a change reaches, through the foods they use.
    QSet<QString> reached_foods(changed.begin(), changed.end());
    QSet<QString> reached;
    // Repeats until a pass adds nothing, because store order may list a formula before the one
    // whose food it uses. Each further pass needs a newly reached formula, so a loop among
    // formulas cannot keep it running.
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString& formula : formulas) {
            if (reached.contains(formula)) continue;
            const QStringList& used = uses[formula];
            if (std::none_of(used.begin(), used.end(),
                             [&](const QString& f) { return reached_foods.contains(f); }))
                continue;
            reached.insert(formula);
            for (const QString& food : foods_of[formula]) reached_foods.insert(food);
            grew = true;
        }
    }
    // Levels: a formula comes after every reached formula whose food it
    // uses; those in a chain that comes back to itself never do.
    QHash<QString, int> level;
    // Say flour changed, A uses flour and makes 皮, and B uses flour and 皮. A has nothing below it
    // and gets level 1; B finds A at 1 and gets level 2. If the store lists B first, B waits for
    // the next pass.
    for (bool placed = true; placed;) {
        placed = false;
        for (const QString& formula : formulas) {
            if (!reached.contains(formula) || level.contains(formula)) continue;
            int below = 0;
            bool ready = true;
            for (const QString& food : uses[formula]) {
                const auto it = made_from.constFind(food);
                // A food that is not made from a reached formula will not be updated, so it
                // neither delays this formula nor raises its level.
                if (it == made_from.constEnd() || !reached.contains(*it)) continue;
                // A formula in a loop waits for itself here and never gets a level, and neither
                // does a formula that uses a food of that loop. The pass that places nothing ends
                // the search.
                if (!level.contains(*it)) {
                    ready = false;
                    break;
                }
                below = std::max(below, level.value(*it));
            }
            if (!ready) continue;
            // One above the deepest formula it depends on, so everything it needs is updated
            // before it, even when its foods lie at different depths.
            level.insert(formula, below + 1);
            placed = true;
        }
    }
    int top = 0;
    for (const int l : level) top = std::max(top, l);
    // Levels count from 1 and the vector from 0, hence the subtraction below. When nothing was
    // reached `top` is 0 and the result is empty.
    std::vector<std::vector<SemiFinishedStep>> levels(static_cast<size_t>(top));
    for (const QString& formula : formulas) {
        if (!level.contains(formula)) continue;
        for (const QString& food : foods_of[formula])
            levels[static_cast<size_t>(level.value(formula) - 1)].push_back(SemiFinishedStep{formula, food});
    }
    return levels;
}

// Takes the table by value and changes that copy, so the caller's table serves as the "before"
// side of a comparison.
SemiFinishedChain simulate_semi_finished_chain(const FormulaStore& store, IngredientTable table,
                                               const QStringList& changed, const FormulaSettings& settings) {
    SemiFinishedChain chain;
    for (const std::vector<SemiFinishedStep>& level : semi_finished_levels(store, table, changed)) {
        std::vector<SemiFinishedStep> done;
        for (const SemiFinishedStep& step : level) {
            // Computed from the table with the earlier steps applied; this is how a change travels
            // from one level to the next.
            const SemiFinishedFields fields =
                semi_finished_fields(store, step.formula, table, settings(step.formula));
            if (!fields.problem.isEmpty()) continue;
            const std::optional<IngredientChange> change =
                semi_finished_change(table, step.food, fields.fields, QString());
            if (!change) continue;
            std::vector<IngredientLogEntry> log;
            // The log entries are discarded along with the empty operator name, since this run
            // writes no file.
            change->apply(&table, &log);
            done.push_back(step);
        }
        // A level in which nothing changed is dropped, so positions in `chain.levels` can be lower
        // than those semi_finished_levels gave.
        if (!done.empty()) chain.levels.push_back(std::move(done));
    }
    chain.table = std::move(table);
    return chain;
}

void add_chain_impacts(std::vector<FormulaImpact>* impacts, const FormulaStore& store,
                       const EditedFormula* edited, const IngredientTable& before,
                       const SemiFinishedChain& chain, RoundingStage stage) {
    if (chain.levels.empty()) return;
    // Positions start at 0 here, which leaves -1 free below to mean a food outside the chain.
    QHash<QString, int> food_level;
    for (size_t l = 0; l < chain.levels.size(); ++l)
        for (const SemiFinishedStep& step : chain.levels[l])
            food_level.insert(step.food, static_cast<int>(l));
    // The formulas using a food of the chain, by the level of the highest
    // such food, in store order within a level.
    std::vector<std::pair<int, QString>> using_formulas;
    // A formula using chain foods of positions 0 and 2 is listed once, at 2, after the last update
    // that affects it.
    for (const QString& name : store.names()) {
        int highest = -1;
        for (const QString& food : line_foods(*store.get(name)))
            highest = std::max(highest, food_level.value(food, -1));
        if (highest >= 0) using_formulas.emplace_back(highest, name);
    }
    // The sort has to be stable: it compares the level alone, and store order within a level comes
    // from the loop above.
    std::stable_sort(using_formulas.begin(), using_formulas.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : using_formulas) {
        const QString& name = entry.second;
        const JsonValue& record = *store.get(name);
        FormulaImpact impact{name, label_row_changes(stored_label(record, before, stage),
                                                     stored_label(record, chain.table, stage))};
        // An entry already in the report covers the first change alone, so it is replaced where it
        // stands by the comparison over the whole chain. A new one goes to the end.
        const auto it = std::find_if(impacts->begin(), impacts->end(),
                                     [&](const FormulaImpact& i) { return i.formula == name; });
        if (it != impacts->end())
            *it = std::move(impact);
        else
            impacts->push_back(std::move(impact));
    }
    if (!edited || !edited->lines) return;
    // The formula being edited: each line whose food the chain's table holds
    // otherwise takes that copy.
    std::vector<FormulaLine> after = *edited->lines;
    // Without a line that uses a chain food, the chain adds nothing for the edited formula and its
    // existing entry is left alone.
    bool uses_chain = false;
    for (FormulaLine& line : after) {
        if (!food_level.contains(line.name)) continue;
        const long row = chain.table.find_first(line.name);
        if (row < 0) continue;
        line.raw = chain.table.columns_text_copy(static_cast<size_t>(row));
        // The result is derived from the copy and the amount, so it must be recalculated whenever
        // `raw` is replaced.
        line.result = calculate_nutrients(line.raw, line.amount.value());
        uses_chain = true;
    }
    if (!uses_chain) return;
    // The remaining lines follow too, such as one with the food whose change started the chain.
    // The two tables are compared with each other, not with the line, so a line whose own copy
    // differs from an unchanged row keeps its copy.
    for (FormulaLine& line : after) {
        const long row = chain.table.find_first(line.name);
        const long old_row = before.find_first(line.name);
        if (food_level.contains(line.name) || row < 0 || old_row < 0) continue;
        const FieldMap copy = chain.table.columns_text_copy(static_cast<size_t>(row));
        if (copy == before.columns_text_copy(static_cast<size_t>(old_row))) continue;
        line.raw = copy;
        line.result = calculate_nutrients(line.raw, line.amount.value());
    }
    // Both sides go through the same draft steps with the same input and output texts, so a
    // difference between the rows comes from the foods' values alone.
    auto rows_of = [&](std::vector<FormulaLine> lines) {
        FormulaDraft shown;
        shown.take_over(std::move(lines), edited->input_text, edited->output_text);
        shown.update_totals();
        shown.set_rounding_stage(stage);
        return shown.nutrition_rows();
    };
    FormulaImpact impact{edited->label,
                         label_row_changes(rows_of(*edited->lines), rows_of(std::move(after)))};
    const auto it = std::find_if(impacts->begin(), impacts->end(),
                                 [&](const FormulaImpact& i) { return i.formula == edited->label; });
    // Unlike a stored formula's entry, which is replaced in place, this one is removed and added
    // again, so the edited formula comes last.
    if (it != impacts->end()) impacts->erase(it);
    impacts->push_back(std::move(impact));
}

SemiFinishedUpdate update_semi_finished_foods(IngredientRepository* repository, const FormulaLibrary& library,
                                              const std::vector<SemiFinishedStep>& first,
                                              const QStringList& changed, const FormulaSettings& settings,
                                              const QString& operator_name, RoundingStage stage,
                                              const std::function<void(const QString& food)>& written) {
    SemiFinishedUpdate update;
    // One food: its fields from the table as it now is, written when they
    // differ; false when the write failed.
    auto write_food = [&](const SemiFinishedStep& step) {
        // Fetched again for each food, so the fields build on what the previous steps wrote.
        const IngredientTable& table = repository->table();
        const SemiFinishedFields fields =
            semi_finished_fields(library.store(), step.formula, table, settings(step.formula));
        // A formula that cannot be made into a food is noted and passed over; returning true lets
        // the remaining foods go on.
        if (!fields.problem.isEmpty()) {
            update.not_updated << QStringLiteral("%1（%2）").arg(step.food, fields.problem);
            return true;
        }
        const long row = table.find_first(step.food);
        QStringList log_lines;
        // The affected labels are worked out before the write, while the table still holds the old
        // values to compare with. A food not yet in the table is an addition, which takes no extra
        // log lines.
        if (row >= 0) {
            const std::vector<FormulaImpact> impacts =
                ingredient_change_impact(library.store(), nullptr, step.food,
                                         modified_copy(table, static_cast<size_t>(row), fields.fields),
                                         first_row_lookup(table), stage);
            if (!impacts.empty()) log_lines << changed_label_log_line(impacts);
        }
        const std::optional<IngredientChange> change =
            semi_finished_change(table, step.food, fields.fields, operator_name, log_lines);
        // An unchanged food is neither listed in `foods` nor announced through `written`.
        if (!change) return true;
        QString error;
        // A failed write ends the whole update. Foods written before it stay written and remain
        // listed in `foods` beside the error.
        if (!repository->apply(*change, &error)) {
            update.error = error;
            return false;
        }
        update.foods << step.food;
        if (written) written(step.food);
        return true;
    };
    QStringList roots = changed;
    for (const SemiFinishedStep& step : first) {
        if (!write_food(step)) return update;
        // Added even when the food was unchanged or could not be made; foods further along are
        // then looked at but written only where their fields differ.
        roots << step.food;
    }
    // The levels are worked out after the foods of `first` are written, so a food just added to
    // the table already counts as made from its formula.
    for (const std::vector<SemiFinishedStep>& level :
         semi_finished_levels(library.store(), repository->table(), roots))
        for (const SemiFinishedStep& step : level)
            if (!write_food(step)) return update;
    return update;
}

}  // namespace heheng
