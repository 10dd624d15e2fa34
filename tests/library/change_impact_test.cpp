/*
 * Checks the report of how changing one food moves the label of each formula that uses it. A test
 * builds a formula store and an ingredient table, makes the changed food with food_with, and
 * passes both sides to ingredient_change_impact: the lookup over the old table gives the figures
 * before, the changed food those after. describe turns the result into short text lines to
 * compare. Several tests also load the formulas over the table before and after a saved change and
 * expect the same figures, so the report has to be taken before apply_modification touches that
 * table. The others cover the log line, the workbook, the lookup by name bytes and the allergen
 * and ingredient statements.
 */
#include <gtest/gtest.h>

#include "formula/formula_draft.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_edit.h"
#include "library/change_impact.h"
#include "library/formula_lines.h"
#include "library/formula_store.h"
#include "library_fixtures.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

// A formula store read from its JSON text.
FormulaStore store_of(const QString& json) {
    // A parse failure is recorded with EXPECT, because ASSERT cannot stand in a function that
    // returns a value. An empty object then takes the place of the store, so the optional is not
    // read while it is empty.
    auto parsed = json_read(json.toUtf8(), nullptr);
    EXPECT_TRUE(parsed);
    return FormulaStore::from_json(parsed ? std::move(*parsed) : JsonDocument::object());
}

// 甲 is the worked example; 乙 holds a single gram of butter; 丙 splits the
// butter of 甲 over two lines (3.3 mg of sodium each, under the 5 mg limit);
// 丁 has no butter.
FormulaStore impact_store() {
    // The input totals are the sums of the lines, 200 + 60 + 40 + 1.5 = 301.5 g for 甲 and 丙, while
    // their output weight is 260 g, so their figures per 100 g are the line sums divided by 2.6.
    // Both hold the same amounts of the same foods; where their reports differ, the cause is the
    // rounding of the split butter.
    return store_of(QStringLiteral(R"({
        "甲": {"name": "甲", "ingredients": [{"食物名称": "小麦粉", "用量": 200}, {"食物名称": "黄油", "用量": 60},
               {"食物名称": "白砂糖", "用量": 40}, {"食物名称": "食盐", "用量": 1.5}],
               "total_input_weight": 301.5, "total_output_weight": 260},
        "乙": {"name": "乙", "ingredients": [{"食物名称": "白砂糖", "用量": 100}, {"食物名称": "黄油", "用量": 1}],
               "total_input_weight": 101, "total_output_weight": 101},
        "丙": {"name": "丙", "ingredients": [{"食物名称": "小麦粉", "用量": 200}, {"食物名称": "黄油", "用量": 30},
               {"食物名称": "白砂糖", "用量": 40}, {"食物名称": "黄油", "用量": 30}, {"食物名称": "食盐", "用量": 1.5}],
               "total_input_weight": 301.5, "total_output_weight": 260},
        "丁": {"name": "丁", "ingredients": [{"食物名称": "小麦粉", "用量": 100}],
               "total_input_weight": 100, "total_output_weight": 100}
    })"));
}

// Gives the food as it would stand after the edit: a copy of its first row with one column
// replaced, so the table stays as it was for the next case. The food must be in the table, since
// the row found is used as an index as it is.
FieldMap food_with(const IngredientTable& table, const QString& food, const QString& column,
                   const QString& value) {
    FieldMap copy = table.columns_text_copy(static_cast<size_t>(table.find_first(food)));
    copy.set(column, value);
    return copy;
}

// "甲: 钠 232mg→241mg 12%→12%" per changed row; "甲: =" for an unchanged label.
QStringList describe(const std::vector<FormulaImpact>& impacts) {
    // A row without an NRV%, such as —糖 or a statement, leaves both sides of the last arrow blank,
    // so its line ends in " →".
    QStringList out;
    for (const FormulaImpact& impact : impacts) {
        if (impact.changes.empty()) out << impact.formula + QStringLiteral(": =");
        for (const LabelRowChange& c : impact.changes)
            out << impact.formula + QStringLiteral(": ") + c.item + QLatin1Char(' ') + c.before +
                       QStringLiteral("→") + c.after + QLatin1Char(' ') + c.nrv_before + QStringLiteral("→") +
                       c.nrv_after;
    }
    return out;
}

// The nutrition table that the workbench shows after loading a stored
// formula over an ingredient table: the load command's lines and totals in
// a draft, ended as the load ends it.
std::vector<NutritionRow> loaded_table(const JsonValue& record, const IngredientTable& table) {
    // Does not go through ingredient_change_impact, which gives the tests a second way to the
    // figures of a label.
    LoadedFormula loaded = loaded_formula(record, table);
    heheng::FormulaDraft draft;
    draft.take_over(std::move(loaded.lines), loaded.input_total_text, loaded.output_weight_text);
    // Works on the lines and weights just taken over, so it has to come after take_over and before
    // the rows are read.
    draft.update_totals();
    return draft.nutrition_rows();
}

}  // namespace

// A formula that uses the food but keeps its label is still reported, as "乙: =". One that does not
// use it is left out: 丁 in the butter cases, 乙 in the flour case.
TEST(IngredientChangeImpact, LabelRowsThatChangeForEachStoredFormula) {
    struct Case {
        const char* what;
        const char16_t* food;
        const char16_t* column;
        const char16_t* value;
        QStringList expected;
    };
    // Sodium of 甲 in the second case: 6 mg from the flour, 7 mg from the butter (60 g at 11 mg per
    // 100 g) and 590 mg from the salt make 603 mg, and 603 / 2.6 = 232. At 50 mg the butter gives
    // 30 mg, so 626 / 2.6 = 241. In 丙 the two butter lines count 0 before, 596 / 2.6 = 229, and 15
    // mg each after, which gives 241 again.
    const std::vector<Case> cases = {
        {"the rounding absorbs the change",
         u"黄油",
         u"蛋白质(g)",
         u"0.6",
         {QStringLiteral("甲: ="), QStringLiteral("乙: ="), QStringLiteral("丙: =")}},
        {"one row moves; both butter lines of 丙 count",
         u"黄油",
         u"钠(mg)",
         u"50",
         {QStringLiteral("甲: 钠 232mg→241mg 12%→12%"), QStringLiteral("乙: ="),
          QStringLiteral("丙: 钠 229mg→241mg 11%→12%")}},
        {"sodium crosses its 0 limit in 乙",
         u"黄油",
         u"钠(mg)",
         u"600",
         {QStringLiteral("甲: 钠 232mg→368mg 12%→18%"), QStringLiteral("乙: 钠 0→6mg 0%→0%"),
          QStringLiteral("丙: 钠 229mg→368mg 11%→18%")}},
        {"energy moves only through the rounded protein",
         u"小麦粉",
         u"蛋白质(g)",
         u"12.0",
         {QStringLiteral("甲: 能量 2098kJ→2093kJ 25%→25%"), QStringLiteral("甲: 蛋白质 9.5g→9.2g 16%→15%"),
          QStringLiteral("丙: 能量 2098kJ→2093kJ 25%→25%"), QStringLiteral("丙: 蛋白质 9.5g→9.2g 16%→15%"),
          QStringLiteral("丁: 能量 1489kJ→1482kJ 18%→18%"),
          QStringLiteral("丁: 蛋白质 12.4g→12.0g 21%→20%")}},
        {"a rise past the 100 g check resets the output weight to the input total",
         u"黄油",
         u"蛋白质(g)",
         u"1.0",
         {QStringLiteral("甲: 能量 2098kJ→1815kJ 25%→22%"), QStringLiteral("甲: 蛋白质 9.5g→8.4g 16%→14%"),
          QStringLiteral("甲: 脂肪 20.0g→17.3g 33%→29%"), QStringLiteral("甲: —饱和脂肪 12.1g→10.4g 61%→52%"),
          QStringLiteral("甲: 碳水化合物 70.4g→60.7g 23%→20%"), QStringLiteral("甲: —糖 16.0g→13.8g →"),
          QStringLiteral("甲: 钠 232mg→200mg 12%→10%"), QStringLiteral("乙: ="), QStringLiteral("丙: =")}},
    };
    // In the last case 甲 starts at 9.5 + 20.0 + 70.4 = 99.9 g per 100 g. Butter at 1.0 brings 0.6
    // g of protein, about 0.2 g more per 100 g, and the sum passes 100. The weight then goes from
    // 260 to 301.5 g and the figures shrink, the protein to 25.4 / 3.015 = 8.4. In 丙 each butter
    // line has only 0.3 g, which rounds to 0, so nothing moves.
    const IngredientTable table = sample_ingredients();
    const FormulaStore store = impact_store();
    for (const Case& c : cases) {
        const QString food = QString::fromUtf16(c.food);
        // Only one column is replaced. In the flour case the energy column keeps its old value,
        // yet the energy falls with the protein: 200 g at 12.0 hold 24.0 g instead of 24.8 g, 0.3
        // g less per 100 g, and at 17 kJ per gram that is 5 kJ, 2098 to 2093.
        const FieldMap changed =
            food_with(table, food, QString::fromUtf16(c.column), QString::fromUtf16(c.value));
        // The null pointer means that no formula is being edited, so the report holds stored
        // formulas only.
        const auto impacts = ingredient_change_impact(store, nullptr, food, changed, first_row_lookup(table));
        EXPECT_EQ(describe(impacts), c.expected) << c.what;
    }
}

// A store large enough to be shared among threads reports every formula
// in store order, each as it is reported on its own.
TEST(IngredientChangeImpact, ALargeStoreReportsEachFormulaAsItsOwnReportDoes) {
    const IngredientTable table = sample_ingredients();
    QString json = QStringLiteral("{");
    QStringList expected;
    // With sodium as the only changed column, each reported formula gives one line of text, so the
    // number of lines below is the number of formulas.
    const FieldMap changed =
        food_with(table, QStringLiteral("黄油"), QStringLiteral("钠(mg)"), QStringLiteral("600"));
    for (int i = 0; i < 1500; ++i) {
        // The formulas of the small store in turn, under names of their own
        // and with amounts of their own; some with a line of a food that
        // the table lacks, which is looked up by its decoded name.
        const QString name = QStringLiteral("配方%1").arg(i);
        // The amounts run from 1 to 97 g and start again, while the kind of record repeats every
        // four. The two cycles shift against each other, so neighbouring formulas have different
        // figures and a swapped result shows.
        const QString butter = QString::number(1 + i % 97);
        const QString missing =
            i % 4 == 2 ? QStringLiteral(R"(, {"食物名称": "不在表中", "用量": 7})") : QString();
        // With i % 4 == 3 the record has flour only. The others hold 100 g of sugar and the
        // butter, with %3 as both weights: i = 5 gives 6 g of butter and 106 g. The 7 g of the
        // food that the table lacks are not part of that weight.
        const QString record =
            i % 4 == 3
                ? QStringLiteral(
                      R"({"name": "%1", "ingredients": [{"食物名称": "小麦粉", "用量": 100}], "total_input_weight": 100, "total_output_weight": 100})")
                      .arg(name)
                : QStringLiteral(
                      R"({"name": "%1", "ingredients": [{"食物名称": "白砂糖", "用量": 100}, {"食物名称": "黄油", "用量": %2}%4], "total_input_weight": %3, "total_output_weight": %3})")
                      .arg(name, butter, QString::number(100 + butter.toInt()), missing);
        json += (i ? QStringLiteral(",") : QString()) + QStringLiteral("\"%1\": ").arg(name) + record;
        // The same record alone in a store. Its report is added in the order of i, so a large
        // report put together in another order, or with figures of another formula, fails the
        // comparison below.
        const FormulaStore one = store_of(QStringLiteral("{\"%1\": %2}").arg(name, record));
        expected += describe(
            ingredient_change_impact(one, nullptr, QStringLiteral("黄油"), changed, first_row_lookup(table)));
    }
    json += QStringLiteral("}");
    const FormulaStore large = store_of(json);
    const QStringList reported = describe(
        ingredient_change_impact(large, nullptr, QStringLiteral("黄油"), changed, first_row_lookup(table)));
    // Three of every four records have butter: 1500 - 375 = 1125.
    EXPECT_EQ(reported.size(), 1125);  // the formulas without butter are not reported
    EXPECT_EQ(reported, expected);
}

TEST(IngredientChangeImpact, AfterTextsAreWhatTheFormulaShowsOnceTheChangeIsSaved) {
    IngredientTable table = sample_ingredients();
    const FormulaStore store = impact_store();
    const FieldMap changed =
        food_with(table, QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("70"));
    // Has to be taken before apply_modification below, because the lookup over the unchanged table
    // gives the side before the change.
    const auto impacts =
        ingredient_change_impact(store, nullptr, QStringLiteral("黄油"), changed, first_row_lookup(table));

    // The saved change: every later load of 丙 reads the new butter.
    FieldMap new_values;
    // Only the edited column goes in here, whereas the report was given the whole changed row;
    // both have to lead to the same butter.
    new_values.set(QStringLiteral("脂肪(g)"), QStringLiteral("70"));
    ASSERT_EQ(apply_modification(&table, QStringLiteral("黄油"), new_values), 1);
    const std::vector<NutritionRow> shown = loaded_table(*store.get(QStringLiteral("丙")), table);
    // 甲, 乙 and 丙 use butter and 丁 does not, so 丙 is the third entry.
    ASSERT_EQ(impacts.size(), 3u);
    const FormulaImpact& c = impacts[2];
    ASSERT_EQ(c.formula, QStringLiteral("丙"));
    ASSERT_FALSE(c.changes.empty());
    for (const LabelRowChange& change : c.changes) {
        // changes holds just the rows that moved, while shown is the whole table, so the two are
        // matched by item and not by position.
        const auto row = std::find_if(shown.begin(), shown.end(),
                                      [&](const NutritionRow& r) { return r.item == change.item; });
        ASSERT_NE(row, shown.end());
        EXPECT_EQ(change.after, row->per_100g) << change.item.toStdString();
        EXPECT_EQ(change.nrv_after, row->nrv) << change.item.toStdString();
    }
    // The energy follows the fat: 20.0 to 17.5 g is 2.5 g less, and at 37 kJ per gram that takes
    // about 92 kJ off, 2098 to 2006.
    EXPECT_EQ(describe({impacts[0]}), (QStringList{QStringLiteral("甲: 能量 2098kJ→2006kJ 25%→24%"),
                                                   QStringLiteral("甲: 脂肪 20.0g→17.5g 33%→29%")}));
}

TEST(IngredientChangeImpact, AFormulaWithALineAboveTheAmountLimitHasNoLabelToChange) {
    // 戊 holds 1e17 g of flour: the workbench shows no figures for it before
    // or after the change, so its label does not change either.
    const FormulaStore store = store_of(QStringLiteral(R"({
        "戊": {"name": "戊", "ingredients": [{"食物名称": "小麦粉", "用量": 1e17}, {"食物名称": "白砂糖", "用量": 40}],
               "total_input_weight": 1e17, "total_output_weight": 1e17},
        "丁": {"name": "丁", "ingredients": [{"食物名称": "小麦粉", "用量": 100}],
               "total_input_weight": 100, "total_output_weight": 100}
    })"));
    const IngredientTable table = sample_ingredients();
    const FieldMap changed =
        food_with(table, QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("12.0"));
    // 戊 uses the flour, so it is listed, only without a changed row. 丁 beside it shows that the
    // same change does move a label, from 12.4 g to 12.0 g of protein.
    EXPECT_EQ(describe(ingredient_change_impact(store, nullptr, QStringLiteral("小麦粉"), changed,
                                                first_row_lookup(table))),
              (QStringList{QStringLiteral("戊: ="), QStringLiteral("丁: 能量 1489kJ→1482kJ 18%→18%"),
                           QStringLiteral("丁: 蛋白质 12.4g→12.0g 21%→20%")}));
}

TEST(IngredientChangeImpact, TheFormulaBeingEditedComesLastUnderItsLabel) {
    const IngredientTable table = sample_ingredients();
    const IngredientLookup lookup = first_row_lookup(table);
    std::vector<FormulaLine> lines;
    for (const auto& [name, amount] :
         std::vector<std::pair<QString, double>>{{QStringLiteral("小麦粉"), 200},
                                                 {QStringLiteral("黄油"), 60},
                                                 {QStringLiteral("白砂糖"), 40},
                                                 {QStringLiteral("食盐"), 1.5}}) {
        // The result is calculated from raw and the amount, so raw has to be filled first and both
        // have to belong to the same food.
        FormulaLine line;
        line.name = name;
        line.amount = Number::of_double(amount);
        line.raw = table.columns_text_copy(static_cast<size_t>(table.find_first(name)));
        line.result = calculate_nutrients(line.raw, amount);
        lines.push_back(line);
    }
    // Holds a pointer to the lines, which therefore have to live as long as it is used. An empty
    // name gives the label 当前配方（未保存）; the name 丙 gives 当前配方: 丙.
    const EditedFormula edited{edited_formula_label(QString()), &lines, QStringLiteral("301.5"),
                               QStringLiteral("260")};
    const auto impacts = ingredient_change_impact(
        FormulaStore(), &edited, QStringLiteral("黄油"),
        food_with(table, QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("70")), lookup);
    // The lines and weights are those of 甲, so the figures are the ones that the stored 甲 shows
    // for the same change of the fat.
    EXPECT_EQ(describe(impacts),
              (QStringList{QStringLiteral("当前配方（未保存）: 能量 2098kJ→2006kJ 25%→24%"),
                           QStringLiteral("当前配方（未保存）: 脂肪 20.0g→17.5g 33%→29%")}));
    // The log line names the edited formula by its label, where a stored one appears under its
    // name.
    EXPECT_EQ(changed_label_log_line(impacts), QStringLiteral("标签变化的配方: 当前配方（未保存）"));

    // A food that the formula does not use leaves it out of the report.
    EXPECT_TRUE(ingredient_change_impact(FormulaStore(), &edited, QStringLiteral("鸡蛋"), FieldMap(), lookup)
                    .empty());
}

// Rounded once, a change that each line's rounding absorbs shows: the two
// butter lines of 丙 hold 4.5 mg of sodium each after the change, 0 on
// their lines, 9 mg together. At either stage the report is what loading
// the formula shows at that stage, before and after.
TEST(IngredientChangeImpact, TheTablesRoundAtTheWorkbenchsStage) {
    IngredientTable table = sample_ingredients();
    const FormulaStore store = impact_store();
    const QString butter = QStringLiteral("黄油");
    const FieldMap changed = food_with(table, butter, QStringLiteral("钠(mg)"), QStringLiteral("15"));
    // Stays in a variable of its own because edited points to its lines until the end of the test.
    // It is loaded from the stored 丙, so the two reports of 丙 have to agree at either stage.
    LoadedFormula edited_formula = loaded_formula(*store.get(QStringLiteral("丙")), table);
    const EditedFormula edited{edited_formula_label(QStringLiteral("丙")), &edited_formula.lines,
                               edited_formula.input_total_text, edited_formula.output_weight_text};
    struct Case {
        RoundingStage stage;
        QStringList expected;
    };
    // Rounded per line, the butter of 甲 goes from 7 to 9 mg, the sum from 603 to 605 mg, and 605 /
    // 2.6 = 232.7 shows as 233; 丙 has 0 on both butter lines before and after. Rounded once, both
    // formulas go from 602.265 to 604.665 mg, which is 231.6 and 232.6 per 100 g, so both show 232
    // and then 233.
    const Case cases[] = {
        {RoundingStage::PerLine,
         {QStringLiteral("甲: 钠 232mg→233mg 12%→12%"), QStringLiteral("乙: ="), QStringLiteral("丙: ="),
          QStringLiteral("当前配方: 丙: =")}},
        {RoundingStage::Once,
         {QStringLiteral("甲: 钠 232mg→233mg 12%→12%"), QStringLiteral("乙: ="),
          QStringLiteral("丙: 钠 232mg→233mg 12%→12%"),
          QStringLiteral("当前配方: 丙: 钠 232mg→233mg 12%→12%")}},
    };
    // The change goes into a copy, because each case still needs the old table for its lookup and
    // for the side before the change.
    IngredientTable after_table = table;
    FieldMap new_values;
    new_values.set(QStringLiteral("钠(mg)"), QStringLiteral("15"));
    ASSERT_EQ(apply_modification(&after_table, butter, new_values), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(rounding_stage_id(c.stage).toStdString());
        const auto impacts =
            ingredient_change_impact(store, &edited, butter, changed, first_row_lookup(table), c.stage);
        EXPECT_EQ(describe(impacts), c.expected);
        // The fourth entry is the formula being edited, whose label is not a name in the store, so
        // the loop covers the three stored formulas.
        for (size_t i = 0; i < 3; ++i) {
            const JsonValue& record = *store.get(impacts[i].formula);
            auto shown = [&](const IngredientTable& t) {
                LoadedFormula loaded = loaded_formula(record, t);
                FormulaDraft draft;
                // The stage is set before the lines are taken over and the totals updated, so that
                // all figures of the draft are made at the stage of the case. This is what
                // loaded_table leaves at its default.
                draft.set_rounding_stage(c.stage);
                draft.take_over(std::move(loaded.lines), loaded.input_total_text, loaded.output_weight_text);
                draft.update_totals();
                return draft.nutrition_rows();
            };
            const auto expected = label_row_changes(shown(table), shown(after_table));
            // Ends the test when the lengths differ, since the loop below reads both lists with
            // the same index.
            ASSERT_EQ(impacts[i].changes.size(), expected.size()) << impacts[i].formula.toStdString();
            for (size_t k = 0; k < expected.size(); ++k)
                EXPECT_EQ(impacts[i].changes[k].after, expected[k].after);
        }
    }
}

TEST(IngredientChangeImpact, LogLineNamesTheFormulasWhoseLabelChanged) {
    const IngredientTable table = sample_ingredients();
    const FormulaStore store = impact_store();
    auto line_for = [&](const char16_t* column, const char16_t* value) {
        return changed_label_log_line(ingredient_change_impact(
            store, nullptr, QStringLiteral("黄油"),
            food_with(table, QStringLiteral("黄油"), QString::fromUtf16(column), QString::fromUtf16(value)),
            first_row_lookup(table)));
    };
    // At 600 mg even the single gram of butter in 乙 shows, 0 to 6 mg, so the three formulas are
    // named, in store order.
    EXPECT_EQ(line_for(u"钠(mg)", u"600"), QStringLiteral("标签变化的配方: 甲、乙、丙"));
    // The formulas are still in the report here, but without changed rows; the line then says 无
    // instead of being empty.
    EXPECT_EQ(line_for(u"蛋白质(g)", u"0.6"), QStringLiteral("标签变化的配方: 无"));
}

TEST(IngredientChangeImpact, ReportWorkbookHasOneRowPerFormulaAndChangedRow) {
    const IngredientTable table = sample_ingredients();
    const auto impacts = ingredient_change_impact(
        impact_store(), nullptr, QStringLiteral("黄油"),
        food_with(table, QStringLiteral("黄油"), QStringLiteral("钠(mg)"), QStringLiteral("50")),
        first_row_lookup(table));
    // The first sheet starts with the food and the headings and goes on with the changed rows. A
    // formula whose label stays, here 乙, is named on the second sheet, so it is not lost from the
    // report.
    const XlsxWorkbook book = change_impact_workbook(QStringLiteral("黄油"), impacts);
    ASSERT_EQ(book.sheets.size(), 2u);
    // Joining the cells with a bar lets a whole row be compared as one string, with an empty cell
    // still visible between two bars.
    auto texts = [](const XlsxSheet& sheet) {
        QStringList rows;
        for (const auto& row : sheet.rows) {
            QStringList cells;
            for (const XlsxCell& cell : row) cells << cell.value.text();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    EXPECT_EQ(texts(book.sheets[0]),
              (QStringList{QStringLiteral("食材: 黄油"), QStringLiteral("配方|项目|原值|新值|原NRV%|新NRV%"),
                           QStringLiteral("甲|钠|232mg|241mg|12%|12%"),
                           QStringLiteral("丙|钠|229mg|241mg|11%|12%")}));
    EXPECT_EQ(texts(book.sheets[1]), (QStringList{QStringLiteral("配方"), QStringLiteral("乙")}));
}

namespace {

// The sample table with a second 黄油 of other figures (the first one counts),
// a name holding U+FFFD and one holding a lone surrogate.
IngredientTable lookup_table() {
    IngredientTable table = sample_ingredients();
    auto add = [&](const QString& name, const QString& fat) {
        // Starts from the first butter row so that the other columns are filled. The fat of 10, 20
        // or 30 then tells which row a lookup has reached.
        FieldMap food =
            table.columns_text_copy(static_cast<size_t>(table.find_first(QStringLiteral("黄油"))));
        food.set(COLUMNS().at(0), name);
        food.set(QStringLiteral("脂肪(g)"), fat);
        table.append(food);
    };
    // Appended after the first 黄油, so a search from the top still meets the old row with its fat
    // of 81.1 first.
    add(QStringLiteral("黄油"), QStringLiteral("10"));
    add(QStringLiteral("坏") + QChar(0xFFFD) + QStringLiteral("名"), QStringLiteral("20"));
    add(QStringLiteral("孤") + QChar(0xD800), QStringLiteral("30"));
    return table;
}

}  // namespace

TEST(IngredientLookup, NameBytesFindTheRowOfTheTextTheyDecodeTo) {
    const IngredientTable table = lookup_table();
    const IngredientLookup lookup = first_row_lookup(table);
    const long size = static_cast<long>(table.rows.size());
    struct Case {
        // Plain bytes, because several cases are not valid UTF-8 and would already be changed by a
        // conversion to QString.
        std::string bytes;
        long row;  // from the end of the table when negative (-1: none)
    };
    const Case cases[] = {
        {"黄油", table.find_first(QStringLiteral("黄油"))},
        {"坏\xEF\xBF\xBD名", size - 2},
        {"坏\xFF名", size - 2},        // malformed: decodes to U+FFFD
        {"坏\xC0\xAF名", -1},          // an overlong form decodes to more than one U+FFFD
        {"孤\xED\xA0\x80", size - 1},  // the stored form of the lone surrogate
        {"鸡蛋\xE5", -1},              // a cut sequence
        {"", -1},
        {"黄", -1},
    };
    for (const Case& c : cases) {
        // The lookup has to agree with decoding the bytes and searching by text, and that row has
        // to be the one written in the case. The second check catches a mistake that both ways
        // share.
        const long decoded = table.find_first(qstring_of(c.bytes));
        EXPECT_EQ(lookup.row_utf8(c.bytes), decoded) << c.bytes;
        EXPECT_EQ(decoded, c.row) << c.bytes;
    }
    EXPECT_EQ(lookup.row(QStringLiteral("孤") + QChar(0xD800)), size - 1);
    // Index 1 of the amounts is the fat. The last row has the 30 it was given, and 黄油 below has
    // 81.1 from its first row, not the 10 of the second.
    EXPECT_EQ(lookup.amounts(static_cast<size_t>(size - 1)).per_100g[1], 30.0);
    EXPECT_EQ(lookup.amounts(static_cast<size_t>(lookup.row(QStringLiteral("黄油")))).per_100g[1], 81.1);
    EXPECT_EQ(lookup.row(QStringLiteral("没有")), -1);
}

TEST(IngredientChangeImpact, BothLabelsAreWhatLoadingTheStoredFormulaShows) {
    IngredientTable table = lookup_table();
    // Records as they may stand in memory: malformed name bytes, a line
    // without a name or an amount, a food the table lacks, the food twice.
    auto line = [](const std::string& name, std::optional<double> amount) {
        // A missing name or amount leaves its key out of the object instead of storing an empty
        // value.
        ordered_json l = ordered_json::object();
        if (!name.empty()) l["食物名称"] = name;
        if (amount) l["用量"] = *amount;
        return l;
    };
    // 乙 has a butter line without an amount; 丙 has butter twice, 5 g and 25 g, between lines that
    // have no name or no row in the table. 丁 has no butter and must not appear in the report.
    const std::vector<std::pair<QString, ordered_json>> records = {
        {QStringLiteral("甲"), ordered_json::array({line("黄油", 60), line("小麦粉", 200)})},
        {QStringLiteral("乙"), ordered_json::array({line("坏\xFF名", 50), line("黄油", std::nullopt)})},
        {QStringLiteral("丙"), ordered_json::array({line("", 40), line("黄油", 5), line("没有", 30),
                                                    line("孤\xED\xA0\x80", 20), line("黄油", 25)})},
        {QStringLiteral("丁"), ordered_json::array({line("小麦粉", 100)})},
    };
    FormulaStore store;
    for (const auto& [name, lines] : records) {
        ordered_json record = ordered_json::object();
        record["name"] = name.toStdString();
        record["ingredients"] = lines;
        // The weights are the same for each record, whatever its lines add up to; those of 甲 make
        // 260 g.
        record["total_input_weight"] = 500.0;
        record["total_output_weight"] = 400.0;
        store.put(name, from_ordered_json(record));
    }
    const FieldMap changed =
        food_with(table, QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("20"));
    const auto impacts =
        ingredient_change_impact(store, nullptr, QStringLiteral("黄油"), changed, first_row_lookup(table));

    auto shown_tables = [&](const IngredientTable& t) {
        std::vector<std::vector<NutritionRow>> shown;
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
            shown.push_back(loaded_table(*store.get(name), t));
        return shown;
    };
    // Like the report above, these tables have to be made while the table still holds the old
    // butter, because apply_modification changes that same object.
    const auto before = shown_tables(table);
    FieldMap new_values;
    new_values.set(QStringLiteral("脂肪(g)"), QStringLiteral("20"));
    ASSERT_EQ(apply_modification(&table, QStringLiteral("黄油"), new_values), 2);  // both rows of the name
    const auto after = shown_tables(table);

    ASSERT_EQ(impacts.size(), 3u);
    for (size_t i = 0; i < impacts.size(); ++i) {
        EXPECT_EQ(impacts[i].formula, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"),
                                                   QStringLiteral("丙")}[static_cast<int>(i)]));
        const auto expected = label_row_changes(before[i], after[i]);
        // Keeps the comparison below from passing on two empty lists. It applies to 乙 as well, so
        // its butter line without an amount has to move the label too.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(describe({impacts[i]}), describe({FormulaImpact{impacts[i].formula, expected}}));
    }
}

// A change of a food's allergens or own ingredients changes the statements
// of the labels that use it: the report names the old and the new
// statement after the nutrition rows, with each formula's marks applied.
TEST(IngredientChangeImpact, AllergenAndCompositionChangesListTheStatementsTheyChange) {
    QString error;
    // Adds the three label columns to the sample by text. Each food is found by the end of its
    // row: sodium 3 is the flour, 11 the butter, 99.9 and 0 the sugar, 39311 the salt. The flour
    // gets gluten, the butter milk, and no food has ingredients of its own yet.
    const std::optional<IngredientTable> table = parse_ingredient_file(
        sample_ingredient_file()
            .replace("\t钠(mg)\r\n", "\t钠(mg)\t致敏物质\t可能含有致敏物质\t配料组成\r\n")
            .replace("\t3\r\n", "\t3\t麸质谷物\t无\t\r\n")
            .replace("\t11\r\n", "\t11\t乳\t无\t\r\n")
            .replace("\t99.9\t0\r\n", "\t99.9\t0\t无\t无\t\r\n")
            .replace("\t39311\r\n", "\t39311\t无\t无\t\r\n"),
        &error);
    ASSERT_TRUE(table) << error.toStdString();
    const FormulaStore store = impact_store();
    const QString butter = QStringLiteral("黄油");
    // 丙 marks the butter as evaporating: its statement leaves it out.
    const LabelSettingsOf settings_of = [](const QString& formula) {
        // The mark acts on the ingredient list, not on the allergens: in the cases below 丙 still
        // changes its allergen statement with the butter, but keeps its 配料表 when the butter gets
        // ingredients of its own.
        LabelSettings s;
        if (formula == QStringLiteral("丙")) s.volatile_foods = QStringList{QStringLiteral("黄油")};
        return s;
    };
    // A null pointer leaves the field without a value, which means not recorded. That differs from
    // 无, which records that there is nothing to name.
    struct Case {
        const char* what;
        const char* contains;
        const char* may_contain;
        const char* composition;
        QStringList report;
    };
    const QString wheat_and_milk = QStringLiteral("致敏物质提示：含有麸质的谷物及其制品、乳及乳制品");
    // The categories stand in a fixed order, not in the order written: 乳、大豆 comes out with soy
    // before milk. When the butter's record is gone, 甲 and 丙 keep the gluten of their flour, while
    // 乙 has no other source and its statement becomes （无）.
    const Case cases[] = {
        {"nothing of the label data changes",
         "乳",
         "无",
         nullptr,
         {QStringLiteral("甲: ="), QStringLiteral("乙: ="), QStringLiteral("丙: =")}},
        {"a category more",
         "乳、大豆",
         "无",
         nullptr,
         {QStringLiteral("甲: 致敏物质提示 ") + wheat_and_milk +
              QStringLiteral("→致敏物质提示：含有麸质的谷物及其制品、大豆及其制品、乳及乳制品 →"),
          QStringLiteral(
              "乙: 致敏物质提示 致敏物质提示：含有乳及乳制品→致敏物质提示：含有大豆及其制品、乳及乳制品 →"),
          QStringLiteral("丙: 致敏物质提示 ") + wheat_and_milk +
              QStringLiteral("→致敏物质提示：含有麸质的谷物及其制品、大豆及其制品、乳及乳制品 →")}},
        {"no longer recorded",
         nullptr,
         nullptr,
         nullptr,
         {QStringLiteral("甲: 致敏物质提示 ") + wheat_and_milk +
              QStringLiteral("→致敏物质提示：含有麸质的谷物及其制品 →"),
          QStringLiteral("乙: 致敏物质提示 致敏物质提示：含有乳及乳制品→（无） →"),
          QStringLiteral("丙: 致敏物质提示 ") + wheat_and_milk +
              QStringLiteral("→致敏物质提示：含有麸质的谷物及其制品 →")}},
        {"its own ingredients recorded",
         "乳",
         "无",
         "稀奶油、食盐",
         {QStringLiteral(
              "甲: 配料表 配料：小麦粉、黄油、白砂糖、食盐→配料：小麦粉、黄油（稀奶油、食盐）、白砂糖、食盐 "
              "→"),
          QStringLiteral("乙: 配料表 配料：白砂糖、黄油→配料：白砂糖、黄油（稀奶油、食盐） →"),
          QStringLiteral("丙: =")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldMap changed;
        for (const auto& [column, value] : {std::pair<QString, const char*>{ALLERGEN_COLUMN(), c.contains},
                                            {MAY_CONTAIN_COLUMN(), c.may_contain},
                                            {COMPOSITION_COLUMN(), c.composition}})
            changed.set(column, value ? Field(QString::fromUtf8(value)) : Field());
        // The butter row as it is, so the nutrition figures stay and a reported change can only
        // come from the statements.
        const FieldMap copy = table->columns_text_copy(static_cast<size_t>(table->find_first(butter)));
        std::vector<FormulaImpact> impacts =
            ingredient_change_impact(store, nullptr, butter, copy, first_row_lookup(*table));
        // Adds to the entries that ingredient_change_impact has just made, so it has to run
        // second. The last argument holds the settings of a formula being edited, and there is
        // none in this test.
        add_statement_changes(&impacts, store, nullptr, butter, food_label_data(changed), *table, settings_of,
                              LabelSettings());
        EXPECT_EQ(describe(impacts), c.report);
    }
}

// The formula being edited is reported with its own settings, after the
// stored formulas.
TEST(IngredientChangeImpact, TheFormulaBeingEditedReportsItsStatementWithItsSettings) {
    QString error;
    const std::optional<IngredientTable> table = parse_ingredient_file(
        QByteArrayLiteral("食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)"
                          "\t碳水化合物(g)\t糖(g)\t钠(mg)\t致敏物质\t可能含有致敏物质\t配料组成\r\n"
                          "面粉\t中国\t示例数据\t谷物\t1489\t12\t2\t0\t71\t1\t3\t麸质谷物\t无\t\r\n"
                          "酱油\t中国\t示例数据\t调味品\t264\t5\t0\t0\t10\t3\t5757\t大豆\t无\t水、大豆\r\n"),
        &error);
    ASSERT_TRUE(table) << error.toStdString();
    // Only name and amount are given here; raw and result start empty and are filled in the loop
    // from the table that is later used for the statements.
    std::vector<FormulaLine> lines = {{QStringLiteral("面粉"), Number::of_double(100), FieldMap(), {}},
                                      {QStringLiteral("酱油"), Number::of_double(10), FieldMap(), {}}};
    for (FormulaLine& line : lines) {
        line.raw = table->columns_text_copy(static_cast<size_t>(table->find_first(line.name)));
        line.result = calculate_nutrients(line.raw, line.amount.value());
    }
    const EditedFormula edited{edited_formula_label(QStringLiteral("酱饼")), &lines, QStringLiteral("110"),
                               QStringLiteral("100")};
    const QString soy = QStringLiteral("酱油");
    FieldMap changed;
    // Two things differ from the stored soy sauce, the added gluten and the added 小麦, so that one
    // statement can move while the other stays.
    changed.set(ALLERGEN_COLUMN(), QStringLiteral("麸质谷物、大豆"));
    changed.set(MAY_CONTAIN_COLUMN(), QStringLiteral("无"));
    changed.set(COMPOSITION_COLUMN(), QStringLiteral("水、大豆、小麦"));
    const FieldMap copy = table->columns_text_copy(static_cast<size_t>(table->find_first(soy)));
    // Makes new impacts on each call, because add_statement_changes writes into the vector it is
    // given. The empty braces stand where the settings of stored formulas would go; the settings
    // being tested are the last argument.
    auto report = [&](const LabelSettings& settings) {
        std::vector<FormulaImpact> impacts =
            ingredient_change_impact(FormulaStore(), &edited, soy, copy, first_row_lookup(*table));
        add_statement_changes(&impacts, FormulaStore(), &edited, soy, food_label_data(changed), *table, {},
                              settings);
        return describe(impacts);
    };
    // The allergen statement stays (面粉 brings the gluten already).
    EXPECT_EQ(
        report(LabelSettings()),
        (QStringList{QStringLiteral(
            "当前配方: 酱饼: 配料表 配料：面粉、酱油（水、大豆）→配料：面粉、酱油（水、大豆、小麦） →")}));
    // Without its brackets (10 of 110 g) the soy sauce's statement stays too.
    LabelSettings omitted;
    // With the brackets left out the list names 面粉 and 酱油 both before and after, so the added 小麦
    // has no place where it could show.
    omitted.bracket_omitted_foods = QStringList{soy};
    EXPECT_EQ(report(omitted), (QStringList{QStringLiteral("当前配方: 酱饼: =")}));
}
