/*
 * Checks foods that are themselves made from a stored formula. semi_finished_fields computes such
 * a food's columns, semi_finished_change turns them into a table change, and the row's 数据来源 then
 * ties the food to its formula. Labels, update levels and the check against self-use follow that
 * tie through formulas and table alike. Helpers build stores from JSON text and add made foods to
 * the sample table. A formula can be computed only when its foods are in the table, so chains are
 * built from the innermost food outwards.
 */
#include <gtest/gtest.h>

#include "common/json_text.h"
#include "formula/formula_draft.h"
#include "formula/ingredient_statement.h"
#include "formula/label_settings.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_store.h"
#include "library/semi_finished.h"
#include "library_fixtures.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The sample table of data/swyycf.txt (小麦粉, 黄油, 白砂糖, 鸡蛋, 酱油 … with
// their allergens).
IngredientTable sample_table() {
    QString error;
    std::optional<IngredientTable> table = parse_ingredient_file(shipped_ingredient_file(), &error);
    EXPECT_TRUE(table) << error.toStdString();
    return table.value_or(IngredientTable::empty_with_columns());
}

// A stored formula: its lines (food, amount) and output weight.
QString formula_json(const char* name, const std::vector<std::pair<const char*, double>>& lines,
                     double output) {
    // The input weight is the sum of the amounts; an output of 0 stands for no output weight.
    // Numbers pass through QString::arg, which keeps six significant digits by default, so amounts
    // must be short: 200.0 / 3 would be stored as 66.6667.
    QStringList items;
    double input = 0;
    for (const auto& [food, amount] : lines) {
        items << QStringLiteral(R"({"食物名称": "%1", "用量": %2})").arg(u(food)).arg(amount);
        input += amount;
    }
    return QStringLiteral(R"("%1": {"name": "%1", "ingredients": [%2], "total_input_weight": %3,
                          "total_output_weight": %4})")
        .arg(u(name), items.join(QStringLiteral(", ")))
        .arg(input)
        .arg(output);
}

FormulaStore store_of(const QStringList& formulas) {
    auto parsed = json_read(
        (QStringLiteral("{") + formulas.join(QStringLiteral(", ")) + QStringLiteral("}")).toUtf8(), nullptr);
    // A failed parse is reported here, and the empty object below keeps the test from reading an
    // optional without a value.
    EXPECT_TRUE(parsed);
    return FormulaStore::from_json(parsed ? std::move(*parsed) : JsonDocument::object());
}

// The fields as "column=value" lines.
QStringList describe(const FieldMap& fields) {
    QStringList out;
    for (const auto& [column, value] : fields.entries()) out << column + QLatin1Char('=') + field_text(value);
    return out;
}

// Writes the food made from `formula` into the table.
void add_semi_finished(IngredientTable* table, const FormulaStore& store, const QString& formula,
                       const QString& food, const LabelSettings& settings = {}) {
    // ASSERT macros need a function returning void, and they leave this helper alone, not the
    // calling test. After a failure here the caller goes on with a table that lacks the food.
    const SemiFinishedFields fields = semi_finished_fields(store, formula, *table, settings);
    ASSERT_EQ(fields.problem, QString());
    std::optional<IngredientChange> change = semi_finished_change(*table, food, fields.fields, QString());
    ASSERT_TRUE(change);
    std::vector<IngredientLogEntry> log;
    change->apply(table, &log);
}

// The nutrition table of lines of the table's foods as "项目 每100克 NRV%".
QStringList label_of(const IngredientTable& table, const std::vector<std::pair<const char*, double>>& lines,
                     const QString& output, RoundingStage stage) {
    std::vector<FormulaLine> formula_lines;
    for (const auto& [food, amount] : lines) {
        FormulaLine line;
        line.name = u(food);
        line.amount = Number::of_double(amount);
        // The row number is used as find_first gives it, so every food named in lines has to be in
        // the table.
        line.raw = table.columns_text_copy(static_cast<size_t>(table.find_first(line.name)));
        line.result = calculate_nutrients(line.raw, amount);
        formula_lines.push_back(line);
    }
    FormulaDraft draft;
    draft.take_over(formula_lines, QStringLiteral("0"), output);
    draft.set_rounding_stage(stage);
    // Rows whose item has no NRV share keep the separating blank, which is why the expected 糖 line
    // ends in a space.
    QStringList rows;
    for (const NutritionRow& row : draft.nutrition_rows())
        rows << row.item + QLatin1Char(' ') + row.per_100g + QLatin1Char(' ') + row.nrv;
    return rows;
}

}  // namespace

// 40 g 白砂糖, 30 g 黄油 and 30 g 鸡蛋: per 100 g of the output, from the
// unrounded line values, so that an output below the input concentrates and
// one above it dilutes.
TEST(SemiFinishedFields, NutrientsPer100gOfTheOutputFromTheUnroundedLines) {
    struct Case {
        const char* what;
        double output;
        QStringList nutrients;  // 能量 … 钠
    };
    // The factor is 100 / output: 1757.1 kJ from 100 g of input becomes 1757.1 × 100 / 80 =
    // 2196.375 at 80 g. At 125 g the input of 100 g is used instead. The long digits pin the
    // doubles themselves; rounding on the way, or adding the lines in another order, could change
    // the last places.
    const std::vector<Case> cases = {
        {"no output weight: per 100 g of input",
         0,
         {u("1757.1"), u("4.08"), u("26.909999999999997"), u("16.2"), u("40.71000000000001"),
          u("40.05000000000001"), u("42.9")}},
        {"output equal to the input",
         100,
         {u("1757.1"), u("4.08"), u("26.909999999999997"), u("16.2"), u("40.71000000000001"),
          u("40.05000000000001"), u("42.9")}},
        {"moisture loss: 80 g of output",
         80,
         {u("2196.375"), u("5.1"), u("33.637499999999996"), u("20.25"), u("50.88750000000001"),
          u("50.062500000000014"), u("53.625")}},
        {"moisture loss: 90 g of output",
         90,
         {u("1952.3333333333335"), u("4.533333333333333"), u("29.9"), u("18.0"), u("45.23333333333334"),
          u("44.500000000000014"), u("47.666666666666664")}},
        {"an output above the input counts as the input, as on the workbench",
         125,
         {u("1757.1"), u("4.08"), u("26.909999999999997"), u("16.2"), u("40.71000000000001"),
          u("40.05000000000001"), u("42.9")}},
    };
    const IngredientTable table = sample_table();
    for (const Case& c : cases) {
        const FormulaStore store =
            store_of({formula_json("馅料", {{"白砂糖", 40}, {"黄油", 30}, {"鸡蛋", 30}}, c.output)});
        const SemiFinishedFields fields = semi_finished_fields(store, u("馅料"), table, {});
        EXPECT_EQ(fields.problem, QString()) << c.what;
        QStringList expected = {u("数据来源=配方:馅料"), u("食物分类=半成品")};
        // Has to stay in the order of the nutrients in the cases, since the two lists are joined
        // by index. The whole expected list is also in the order of the fields, because describe
        // keeps that order.
        const QStringList columns = {u("能量(kJ)"),      u("蛋白质(g)"), u("脂肪(g)"), u("饱和脂肪(g)"),
                                     u("碳水化合物(g)"), u("糖(g)"),     u("钠(mg)")};
        for (int i = 0; i < columns.size(); ++i) expected << columns[i] + QLatin1Char('=') + c.nutrients[i];
        expected << u("致敏物质=蛋类、乳") << u("可能含有致敏物质=无") << u("配料组成=白砂糖、黄油、鸡蛋");
        EXPECT_EQ(describe(fields.fields), expected) << c.what;
    }
}

// 配料组成 and the allergen columns from the formula's foods.
TEST(SemiFinishedFields, IngredientsAndAllergensFromTheFormulasFoods) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> lines;
        QStringList volatile_foods;
        const char* contains;
        const char* may_contain;
        const char* composition;
    };
    IngredientTable table = sample_table();
    FieldMap water;
    for (const auto& [column, value] :
         std::vector<std::pair<const char*, const char*>>{{"食物名称", "水"},
                                                          {"食物产地", "中国"},
                                                          {"数据来源", "示例数据"},
                                                          {"食物分类", "饮品"},
                                                          {"能量(kJ)", "0"},
                                                          {"蛋白质(g)", "0"},
                                                          {"脂肪(g)", "0"},
                                                          {"饱和脂肪(g)", "0"},
                                                          {"碳水化合物(g)", "0"},
                                                          {"糖(g)", "0"},
                                                          {"钠(mg)", "0"}})
        water.set(u(column), u(value));
    table.append(water);  // its allergens are not recorded
    // The composition lists foods by falling amount and not by line order: 酱油 with 50 g comes
    // before 花生仁 with 30 g, though it is the second line. One food with unrecorded allergens
    // leaves the answer open for the whole formula, even when that food is left off the list as
    // evaporating.
    const std::vector<Case> cases = {
        {"a compound food keeps its brackets, may-contain less what it contains",
         {{"花生仁", 30}, {"酱油", 50}, {"白砂糖", 20}},
         {},
         "麸质谷物、花生、大豆",
         "坚果",
         "酱油（水、大豆、小麦、食盐）、花生仁、白砂糖"},
        {"a food without recorded allergens leaves both columns not recorded",
         {{"白砂糖", 60}, {"水", 40}},
         {},
         "",
         "",
         "白砂糖、水"},
        {"water marked as evaporating is not listed, its allergens still unknown",
         {{"白砂糖", 60}, {"水", 40}},
         {u("水")},
         "",
         "",
         "白砂糖"},
    };
    for (const Case& c : cases) {
        const FormulaStore store = store_of({formula_json("酱汁", c.lines, 0)});
        LabelSettings settings;
        settings.volatile_foods = c.volatile_foods;
        settings.bracket_omitted_foods = {u("酱油")};  // decided on the label of the product using it
        const FieldMap fields = semi_finished_fields(store, u("酱汁"), table, settings).fields;
        EXPECT_EQ(field_text(*fields.find(ALLERGEN_COLUMN())), u(c.contains)) << c.what;
        EXPECT_EQ(field_text(*fields.find(MAY_CONTAIN_COLUMN())), u(c.may_contain)) << c.what;
        EXPECT_EQ(field_text(*fields.find(COMPOSITION_COLUMN())), u(c.composition)) << c.what;
    }
}

TEST(SemiFinishedFields, RefusedWithoutAComputableFormula) {
    const IngredientTable table = sample_table();
    const FormulaStore store =
        store_of({formula_json("甲", {{"白砂糖", 40}, {"没有的食物", 60}}, 0), formula_json("乙", {}, 0)});
    // Three separate refusals: 丙 is not stored, 甲 has a line whose food the table lacks, and 乙 has
    // no lines to compute from.
    EXPECT_EQ(semi_finished_fields(store, u("丙"), table, {}).problem, u("配方 '丙' 不存在"));
    EXPECT_EQ(semi_finished_fields(store, u("甲"), table, {}).problem, u("配方 '甲' 中有食材不在食材表中"));
    EXPECT_EQ(semi_finished_fields(store, u("乙"), table, {}).problem, u("配方 '乙' 没有营养成分表"));
}

// The food's row in swyycf.txt: a new food is appended with its origin
// "自制"; the same fields again change nothing.
TEST(SemiFinishedFields, WrittenAsAnOrdinaryRowOfTheTable) {
    IngredientTable table = sample_table();
    const FormulaStore store =
        store_of({formula_json("馅料", {{"白砂糖", 40}, {"黄油", 30}, {"鸡蛋", 30}}, 80)});
    add_semi_finished(&table, store, u("馅料"), u("馅料"));
    const QByteArray bytes = serialize_ingredient_file(table);
    // Compared byte for byte with the shipped file plus one line, so writing must not touch the
    // rows that were there. The numbers are those of 80 g of output from 100 g, in full digits.
    // The origin is not among the computed fields; it is added when the change is built.
    EXPECT_EQ(bytes,
              shipped_ingredient_file() +
                  u("馅料\t自制\t配方:馅料\t半成品\t2196.375\t5.1\t33.637499999999996\t20.25\t"
                    "50.88750000000001\t50.062500000000014\t53.625\t蛋类、乳\t无\t白砂糖、黄油、鸡蛋\r\n")
                      .toUtf8());
    const SemiFinishedFields again = semi_finished_fields(store, u("馅料"), table, {});
    // No change comes back when the computed fields equal the row. An update that repeats itself
    // therefore has nothing to write or log.
    EXPECT_FALSE(semi_finished_change(table, u("馅料"), again.fields, QString()));
    // The link is read from the row's own source column, so 黄油 with an ordinary source leads to no
    // formula.
    EXPECT_EQ(formula_of_food(table, u("馅料")), std::optional<QString>(u("馅料")));
    EXPECT_EQ(formula_of_food(table, u("黄油")), std::nullopt);
    EXPECT_EQ(semi_finished_foods(table, u("馅料")), QStringList{u("馅料")});
}

// A cake of 200 g 小麦粉 and 100 g of the filling (40 g 白砂糖, 30 g 黄油,
// 30 g 鸡蛋, no moisture loss) and the cake of those foods directly.
TEST(SemiFinishedLabel, TheCakeOfTheFillingHasTheTableOfTheCakeOfItsFoods) {
    IngredientTable table = sample_table();
    const FormulaStore store =
        store_of({formula_json("馅料", {{"白砂糖", 40}, {"黄油", 30}, {"鸡蛋", 30}}, 100)});
    // The filling's output equals its input, so 100 g of it carry exactly what the 40, 30 and 30 g
    // of its foods carry. Of the cake's 11.7 g fat, 26.91 × 100 / 260 = 10.35 g come from the
    // filling and the rest from 小麦粉.
    add_semi_finished(&table, store, u("馅料"), u("馅料"));
    const std::vector<std::pair<const char*, double>> of_filling = {{"小麦粉", 200}, {"馅料", 100}};
    const std::vector<std::pair<const char*, double>> of_foods = {
        {"小麦粉", 200}, {"白砂糖", 40}, {"黄油", 30}, {"鸡蛋", 30}};
    const QString output = QStringLiteral("260");
    const QStringList once = {u("能量 1824kJ 22%"),    u("蛋白质 11.1g 19%"),     u("脂肪 11.7g 19%"),
                              u("—饱和脂肪 6.5g 33%"), u("碳水化合物 70.7g 24%"), u("—糖 16.0g "),
                              u("钠 19mg 1%")};
    EXPECT_EQ(label_of(table, of_filling, output, RoundingStage::Once), once);
    EXPECT_EQ(label_of(table, of_foods, output, RoundingStage::Once), once);
    // Rounded per line, the filling is one line that keeps what its foods'
    // lines round away (黄油's protein, 白砂糖's and 黄油's sodium …).
    EXPECT_EQ(label_of(table, of_filling, output, RoundingStage::PerLine), once);
    // With the foods as separate lines, each line is rounded before the sum. Energy falls from
    // 1824 to 1822 kJ, and protein from 11.1 to 11.0 g, which is enough to move its share from 19%
    // to 18%. The two ways of entering the same cake agree only when rounding is done once.
    EXPECT_EQ(
        label_of(table, of_foods, output, RoundingStage::PerLine),
        (QStringList{u("能量 1822kJ 22%"), u("蛋白质 11.0g 18%"), u("脂肪 11.7g 19%"),
                     u("—饱和脂肪 6.5g 33%"), u("碳水化合物 70.7g 24%"), u("—糖 16.0g "), u("钠 18mg 1%")}));
}

// The statement of a formula that uses a semi-finished food: a compound
// ingredient with its own ingredients in brackets, left out below 25 % only
// when chosen, and its allergens counted.
TEST(SemiFinishedLabel, TheStatementDeclaresTheFoodAsACompoundIngredient) {
    struct Case {
        const char* what;
        double filling;
        bool omit;
        const char* statement;
    };
    // The share is taken of the whole formula with its 200 g of 小麦粉: 50 / 250 is 20%, so the
    // brackets may go, while 200/3 of 800/3 is exactly 25% and keeps them. The last case nests
    // brackets: 酱油 brings its own ingredients into those of 酱馅.
    const std::vector<Case> cases = {
        {"brackets", 100, false, "配料：小麦粉、馅料（白砂糖、黄油、鸡蛋）"},
        {"below 25 %, left out as chosen", 50, true, "配料：小麦粉、馅料"},
        {"at 25 %, kept against the choice", 200.0 / 3, true, "配料：小麦粉、馅料（白砂糖、黄油、鸡蛋）"},
        {"a compound food inside the filling", 100, false,
         "配料：小麦粉、酱馅（酱油（水、大豆、小麦、食盐）、白砂糖）"},
    };
    for (const Case& c : cases) {
        IngredientTable table = sample_table();
        const FormulaStore store =
            store_of({formula_json("馅料", {{"白砂糖", 40}, {"黄油", 30}, {"鸡蛋", 30}}, 0),
                      formula_json("酱馅", {{"酱油", 60}, {"白砂糖", 40}}, 0)});
        add_semi_finished(&table, store, u("馅料"), u("馅料"));
        add_semi_finished(&table, store, u("酱馅"), u("酱馅"));
        // The filling is picked from the expected text, so a case that uses 酱馅 must name it in its
        // statement.
        const char* filling = QString::fromUtf8(c.statement).contains(u("酱馅")) ? "酱馅" : "馅料";
        std::vector<StatementFood> foods = {{u("小麦粉"), 200, false}, {u(filling), c.filling, false}};
        LabelSettings settings;
        if (c.omit) settings.bracket_omitted_foods = {u(filling)};
        const IngredientStatement s =
            build_ingredient_statement(foods, food_label_data(table, {u("小麦粉"), u(filling)}), settings);
        EXPECT_EQ(s.text, u(c.statement)) << c.what;
        EXPECT_TRUE(s.allergens.unrecorded.isEmpty()) << c.what;
        // The filling's allergens come from the columns computed for its row: eggs and milk
        // through 馅料, soy through 酱馅. The std::string makes the comparison one of text; two plain
        // char pointers would be compared by address.
        EXPECT_EQ(allergen_statement_line(s.allergens),
                  u(filling == std::string("馅料")
                        ? "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品、乳及乳制品"
                        : "致敏物质提示：含有麸质的谷物及其制品、大豆及其制品"))
            << c.what;
    }
}

// 糖浆 (白砂糖, 全脂牛奶) is in 馅料, 馅料 (糖浆, 黄油, and 白砂糖 itself) in
// 蛋糕, 蛋糕 in 礼盒: a change of 白砂糖 reaches each level once, in order.
class SemiFinishedChainTest : public AppDirTest {
protected:
    // Stored from the outermost formula inwards, against the order of dependency, so the levels
    // cannot come out right just by following the store. 礼盒 and 小麦粉制品 have formulas but no food in
    // the table.
    static FormulaStore chain_store() {
        return store_of({formula_json("礼盒", {{"蛋糕", 300}, {"苹果", 200}}, 0),
                         formula_json("蛋糕", {{"小麦粉", 200}, {"馅料", 100}}, 260),
                         formula_json("馅料", {{"糖浆", 50}, {"黄油", 30}, {"白砂糖", 20}}, 90),
                         formula_json("糖浆", {{"白砂糖", 60}, {"全脂牛奶", 40}}, 80),
                         formula_json("小麦粉制品", {{"小麦粉", 100}}, 0)});
    }
    static IngredientTable chain_table(const FormulaStore& store) {
        IngredientTable table = sample_table();
        // This order is required: 馅料 can be computed only once 糖浆 has a row, and 蛋糕 only once 馅料
        // has one.
        for (const char* name : {"糖浆", "馅料", "蛋糕"}) add_semi_finished(&table, store, u(name), u(name));
        return table;
    }
};

TEST_F(SemiFinishedChainTest, LevelsInDependencyOrderEachFoodOnce) {
    const FormulaStore store = chain_store();
    const IngredientTable table = chain_table(store);
    struct Case {
        const char* changed;
        QStringList levels;  // "formula/food" per level, joined by ", "
    };
    // 馅料 uses 白砂糖 directly as well as through 糖浆. It must wait for the second level, or it would
    // be computed from the old 糖浆. 苹果 and 蛋糕 are used by 礼盒 alone, and as no food is made from 礼盒
    // there is nothing to update.
    const std::vector<Case> cases = {
        {"白砂糖", {u("糖浆/糖浆"), u("馅料/馅料"), u("蛋糕/蛋糕")}},
        {"黄油", {u("馅料/馅料"), u("蛋糕/蛋糕")}},
        {"小麦粉", {u("蛋糕/蛋糕")}},
        {"苹果", {}},
        {"蛋糕", {}},
    };
    for (const Case& c : cases) {
        QStringList levels;
        for (const std::vector<SemiFinishedStep>& level :
             semi_finished_levels(store, table, {u(c.changed)})) {
            QStringList steps;
            for (const SemiFinishedStep& s : level) steps << s.formula + QLatin1Char('/') + s.food;
            levels << steps.join(QStringLiteral(", "));
        }
        EXPECT_EQ(levels, c.levels) << c.changed;
    }
}

// The change of 白砂糖 written through the repository: each food of the
// chain is written after the per-write copy and logged with the formulas
// whose label it changes; the report lists the formulas level by level.
TEST_F(SemiFinishedChainTest, AChangeUpdatesEveryLevelAndReportsTheFormulasAbove) {
    const FormulaStore stored = chain_store();
    write_file(QStringLiteral("swyycf.txt"), serialize_ingredient_file(chain_table(stored)));
    write_file(QStringLiteral("formulas.txt"), formulas_file_bytes(stored));
    IngredientRepository repository(path(QStringLiteral("swyycf.txt")),
                                    path(QStringLiteral("modification_log.txt")));
    ASSERT_EQ(repository.load(), QString());
    FormulaLibrary library(path(QStringLiteral("formulas.txt")));
    ASSERT_EQ(library.load(), QString());
    const IngredientTable before = repository.table();

    FieldMap sugar;
    sugar.set(u("糖(g)"), u("50"));
    sugar.set(u("碳水化合物(g)"), u("50"));
    // The change is tried on a copy first. before stays as the reference for the old labels, and
    // the later write is measured against what this copy leads to.
    IngredientTable after = before;
    apply_modification(&after, u("白砂糖"), sugar);
    const FormulaSettings no_settings = [](const QString&) { return LabelSettings(); };
    const SemiFinishedChain chain =
        simulate_semi_finished_chain(library.store(), after, {u("白砂糖")}, no_settings);
    std::vector<FormulaImpact> impacts =
        ingredient_change_impact(library.store(), nullptr, u("白砂糖"),
                                 after.columns_text_copy(static_cast<size_t>(after.find_first(u("白砂糖")))),
                                 first_row_lookup(before));
    // The list so far covers the formulas that hold 白砂糖 themselves, 馅料 and 糖浆. This adds the ones
    // reached through changed foods: 蛋糕 by way of 馅料, then 礼盒 by way of 蛋糕. 礼盒 is reported
    // although no food of its own is written.
    add_chain_impacts(&impacts, library.store(), nullptr, before, chain, RoundingStage::PerLine);
    EXPECT_EQ(formulas_with_changed_label(impacts),
              (QStringList{u("馅料"), u("糖浆"), u("蛋糕"), u("礼盒")}));
    EXPECT_EQ(changed_label_log_line(impacts), u("标签变化的配方: 馅料、糖浆、蛋糕、礼盒"));

    QString error;
    // The base food has to be written before the update, which computes the chain from the
    // repository's table.
    ASSERT_TRUE(repository.apply(IngredientChange::modification(u("白砂糖"), {}, sugar, u("张三")), &error));
    QStringList written;
    const SemiFinishedUpdate update =
        update_semi_finished_foods(&repository, library, {}, {u("白砂糖")}, no_settings, u("张三"),
                                   RoundingStage::PerLine, [&](const QString& food) { written << food; });
    EXPECT_EQ(update.error, QString());
    EXPECT_EQ(update.foods, (QStringList{u("糖浆"), u("馅料"), u("蛋糕")}));
    EXPECT_EQ(written, update.foods);
    // What was simulated and shown beforehand must equal what was then written, down to the bytes.
    EXPECT_EQ(serialize_ingredient_file(repository.table()), serialize_ingredient_file(chain.table));
    QStringList logged;
    for (const QString& line :
         QString::fromUtf8(read_file(QStringLiteral("modification_log.txt"))).split(QStringLiteral("\r\n")))
        if (line.startsWith(u("食材名称")) || line.startsWith(u("标签变化"))) logged << line;
    // 白砂糖 was applied without a list of formulas, so no label line follows it. After that each
    // food is paired with the formulas that use it: 糖浆 with 馅料, 馅料 with 蛋糕, 蛋糕 with 礼盒.
    EXPECT_EQ(logged, (QStringList{u("食材名称: 白砂糖"), u("食材名称: 糖浆"), u("标签变化的配方: 馅料"),
                                   u("食材名称: 馅料"), u("标签变化的配方: 蛋糕"), u("食材名称: 蛋糕"),
                                   u("标签变化的配方: 礼盒")}));
    // Nothing left to update.
    const SemiFinishedUpdate again = update_semi_finished_foods(
        &repository, library, {}, {u("白砂糖")}, no_settings, u("张三"), RoundingStage::PerLine, {});
    EXPECT_TRUE(again.foods.isEmpty());
}

TEST(SemiFinishedCycle, AFormulaThatWouldUseItselfIsNamedWithTheChain) {
    IngredientTable table = sample_table();
    // A uses 馅料 but has no food in the table, while 糖浆 and 馅料 each get one below. A circle needs a
    // food made from the formula being checked, so A cannot close one.
    const FormulaStore store = store_of({formula_json("A", {{"白砂糖", 50}, {"馅料", 50}}, 0),
                                         formula_json("馅料", {{"糖浆", 50}, {"黄油", 50}}, 0),
                                         formula_json("糖浆", {{"白砂糖", 100}}, 0)});
    add_semi_finished(&table, store, u("糖浆"), u("糖浆"));
    add_semi_finished(&table, store, u("馅料"), u("馅料"));
    struct Case {
        const char* what;
        const char* formula;
        QStringList foods;
        const char* new_food;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"directly", "馅料", {u("黄油"), u("馅料")}, "", "配方 '馅料' 不能使用自己：馅料 → 馅料"},
        {"through another formula",
         "糖浆",
         {u("白砂糖"), u("馅料")},
         "",
         "配方 '糖浆' 不能使用自己：糖浆 → 馅料 → 糖浆"},
        {"no food is made from the formula", "A", {u("白砂糖"), u("馅料")}, "", ""},
        {"a food about to be made from the formula",
         "糖浆",
         {u("白砂糖"), u("黄油")},
         "黄油",
         "配方 '糖浆' 不能使用自己：糖浆 → 黄油"},
        {"plain foods", "馅料", {u("糖浆"), u("黄油")}, "", ""},
    };
    // The foods passed in stand for the formula's new lines and are checked in place of its stored
    // ones: stored 糖浆 holds just 白砂糖, yet with 馅料 among the new lines the circle is found through
    // 馅料's stored use of 糖浆. With a food about to be made, the chain ends at that food's name,
    // here 黄油, as no row links it to 糖浆 yet.
    for (const Case& c : cases)
        EXPECT_EQ(self_use_problem(store, table, u(c.formula), c.foods, u(c.new_food)), u(c.problem))
            << c.what;
}

// A formula that can no longer be computed leaves its food as it is and
// says so; the write path is not taken.
TEST_F(SemiFinishedChainTest, AFoodWhoseFormulaCannotBeComputedKeepsItsValues) {
    // The food is made while its formula can still be computed. The formulas file written below
    // holds a 馅料 with a food the table lacks, so the row is older than its formula.
    const FormulaStore made = store_of({formula_json("馅料", {{"白砂糖", 40}, {"黄油", 60}}, 0)});
    IngredientTable table = sample_table();
    add_semi_finished(&table, made, u("馅料"), u("馅料"));
    write_file(QStringLiteral("swyycf.txt"), serialize_ingredient_file(table));
    write_file(
        QStringLiteral("formulas.txt"),
        formulas_file_bytes(store_of({formula_json("馅料", {{"白砂糖", 40}, {"没有的食物", 60}}, 0)})));
    IngredientRepository repository(path(QStringLiteral("swyycf.txt")));
    ASSERT_EQ(repository.load(), QString());
    FormulaLibrary library(path(QStringLiteral("formulas.txt")));
    ASSERT_EQ(library.load(), QString());
    // The step is handed over directly and no changed food is named, so the update starts from 馅料
    // itself. The refusal of semi_finished_fields ends up in brackets behind the food's name
    // instead of stopping the run with an error.
    const SemiFinishedUpdate update = update_semi_finished_foods(
        &repository, library, {SemiFinishedStep{u("馅料"), u("馅料")}}, {},
        [](const QString&) { return LabelSettings(); }, u("张三"), RoundingStage::PerLine, {});
    EXPECT_TRUE(update.foods.isEmpty());
    EXPECT_EQ(update.not_updated, QStringList{u("馅料（配方 '馅料' 中有食材不在食材表中）")});
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(table));
}

// Formulas that use each other's foods (as another copy of the program or
// an import may have stored them) are left out of the update levels, and
// the refusal still names the chain: nothing goes round for ever.
TEST(SemiFinishedCycle, StoredFormulasUsingEachOtherAreLeftOutOfTheLevels) {
    IngredientTable table = sample_table();
    // The rows are copied from 白砂糖 and given their source by hand. Computing them is impossible,
    // since 甲 needs the row of 乙 and 乙 that of 甲. The source column alone is enough to tie them to
    // their formulas.
    for (const char* name : {"甲", "乙"}) {
        FieldMap row = table.columns_text_copy(static_cast<size_t>(table.find_first(u("白砂糖"))));
        row.set(u("食物名称"), u(name));
        row.set(u("数据来源"), semi_finished_source(u(name)));
        table.append(row);
    }
    const FormulaStore store = store_of({formula_json("甲", {{"白砂糖", 50}, {"乙", 50}}, 0),
                                         formula_json("乙", {{"甲", 50}, {"黄油", 50}}, 0),
                                         formula_json("丙", {{"甲", 50}, {"小麦粉", 50}}, 0)});
    // 白砂糖 reaches 甲, but 甲 would have to wait for 乙 and 乙 for 甲, so neither gets a level. The same
    // happens from 黄油 by way of 乙.
    EXPECT_TRUE(semi_finished_levels(store, table, {u("白砂糖")}).empty());
    EXPECT_TRUE(semi_finished_levels(store, table, {u("黄油")}).empty());
    // 丙 leads into the circle without being part of it. The search has to end after meeting 甲 and
    // 乙 once, and must not blame 丙 for their circle.
    EXPECT_EQ(self_use_problem(store, table, u("丙"), {u("甲"), u("小麦粉")}), QString());
    EXPECT_EQ(self_use_problem(store, table, u("甲"), {u("白砂糖"), u("乙")}),
              u("配方 '甲' 不能使用自己：甲 → 乙 → 甲"));
}
