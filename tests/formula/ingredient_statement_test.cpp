/*
 * Checks how a formula's lines, an ingredient table and the label settings become an allergen
 * summary and an ingredient statement. Most tests build their table in code from short label texts
 * and give the lines nothing but names and amounts. The lines, the table and the settings go into
 * build_ingredient_statement, or the lines and the table into formula_allergens, and the result is
 * compared as text together with the notes derived from it. The last test takes the sample data
 * file instead and follows the statement on into the drawn label, where line breaks and bold
 * characters are checked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <string>

#include "formula/formula_fixtures.h"
#include "formula/ingredient_statement.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_edit.h"
#include "support/core/app_dir_fixture.h"
#include "users/test_print.h"

using namespace heheng;

// The formula's allergens and its ingredient statement with the label
// settings: order, added and evaporating water, compound ingredients and the
// 25 % rule for leaving their ingredients out, kept edits and bold foods.

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A line of a food without nutrients (the statement reads names and amounts).
FormulaLine food(const char* name, double amount) {
    // The zeros are recorded values. An empty text would count as missing data, so these lines
    // differ from each other in name and amount alone.
    return make_line(u(name), {"0", "0", "0", "0", "0", "0"}, amount);
}

// A food's label data from the texts of its three label fields (nullptr:
// not recorded).
struct Label {
    const char* name;
    // Allergen names joined by 、. The text 无 records that there are none, which is not the same as
    // nullptr: a food with nullptr here or in may_contain is named among the unrecorded ones.
    const char* contains;
    const char* may_contain;
    // The food's own ingredients, which the statement puts in brackets after its name; with
    // nullptr the food is written without brackets.
    const char* composition;
};

// An ingredient table of the label foods (nutrients left at 0).
IngredientTable label_table(std::initializer_list<Label> foods) {
    IngredientTable table = IngredientTable::empty_with_columns();
    // Keeps nullptr apart from a recorded text: it becomes a null QString, the form in which a
    // field that is not recorded is handed on.
    auto text = [](const char* t) { return t ? u(t) : QString(); };
    for (const Label& f : foods) {
        // Only the name matters to these tests; the other three texts are fillers that no
        // expectation reads.
        FieldMap record = build_new_record({u(f.name), u("中国"), u("测试"), u("测试")});
        // The three texts go in the order contains, may contain, composition. They are plain
        // strings, so the compiler would not notice two of them swapped.
        add_label_fields(&record, {text(f.contains), text(f.may_contain), text(f.composition)});
        append_record(&table, record);
    }
    return table;
}

// The allergens as "含有 … | 可能含有 … | 未录入 …" with short names.
std::string described(const FormulaAllergens& a) {
    // An empty group keeps its heading and the space after it, which is why expected texts hold
    // two spaces in "含有  | 可能含有" and end in a space when no food is unrecorded.
    return "含有 " + a.contains.short_names().join(u("、")).toStdString() + " | 可能含有 " +
           a.may_contain.short_names().join(u("、")).toStdString() + " | 未录入 " +
           a.unrecorded.join(u("、")).toStdString();
}

// The first list names foods that evaporate and are left out of the statement. The second names
// foods whose brackets are to go, a wish that is refused from 25 % of the total upwards.
LabelSettings marks(QStringList volatile_foods, QStringList omitted = {}) {
    LabelSettings s;
    s.volatile_foods = std::move(volatile_foods);
    s.bracket_omitted_foods = std::move(omitted);
    return s;
}

// Built at the first call and kept until the program ends, so the returned reference stays valid
// in each test. The tests share it, which its constness allows.
const IngredientTable& kitchen() {
    static const IngredientTable table = label_table({
        {"面粉", "麸质谷物", "无", nullptr},
        {"水", "无", "无", nullptr},
        {"糖", "无", "无", nullptr},
        {"盐", "无", "无", nullptr},
        {"酵母", "无", "无", nullptr},
        {"食用酒精", "无", "无", nullptr},
        {"酱油", "大豆、麸质谷物", "无", "水、大豆、小麦、食盐"},
        {"黄油", "乳", "无", "稀奶油、食盐"},
    });
    return table;
}

}  // namespace

// The groups follow a fixed order of allergens and not the order of the input: 乳 followed by
// 蛋类、麸质谷物 reads 麸质谷物、蛋类、乳. An allergen that one food contains is taken out of the possible ones,
// so 坚果、花生 beside a food with 花生 leaves 坚果.
TEST(FormulaAllergens, ContainsIsTheUnionMayContainTheRestAndUnrecordedFoodsAreNamed) {
    struct Case {
        const char* what;
        std::initializer_list<Label> foods;  // amounts descending in this order
        const char* allergens;
        const char* line;
        const char* summary;  // the workbench's line
    };
    const Case cases[] = {
        {"the union of what the foods contain",
         {{"饼干粉", "乳", "无", nullptr}, {"蛋浆", "蛋类、麸质谷物", "无", nullptr}},
         "含有 麸质谷物、蛋类、乳 | 可能含有  | 未录入 ",
         "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品、乳及乳制品",
         "致敏物质：含有麸质谷物、蛋类、乳"},
        {"may contain, less what it contains",
         {{"巧克力", "乳", "坚果、花生", nullptr}, {"花生碎", "花生", "无", nullptr}},
         "含有 花生、乳 | 可能含有 坚果 | 未录入 ",
         "致敏物质提示：含有花生及其制品、乳及乳制品；可能含有坚果及其果仁类制品",
         "致敏物质：含有花生、乳；可能含有坚果"},
        {"a name beginning with 含有 follows the line's 含有 without repeating it",
         {{"面包粉", "麸质谷物、蛋类", "坚果", nullptr}},
         "含有 麸质谷物、蛋类 | 可能含有 坚果 | 未录入 ",
         "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品；可能含有坚果及其果仁类制品",
         "致敏物质：含有麸质谷物、蛋类；可能含有坚果"},
        {"may contain only",
         {{"燕麦", "无", "麸质谷物", nullptr}},
         "含有  | 可能含有 麸质谷物 | 未录入 ",
         "致敏物质提示：可能含有麸质的谷物及其制品",
         "致敏物质：可能含有麸质谷物"},
        {"none anywhere",
         {{"糖", "无", "无", nullptr}, {"盐", "无", "无", nullptr}},
         "含有  | 可能含有  | 未录入 ",
         "",
         "致敏物质：无"},
        {"a food not recorded adds what it has and is named",
         {{"酱", "大豆", nullptr, nullptr}, {"醋", nullptr, nullptr, nullptr}, {"糖", "无", "无", nullptr}},
         "含有 大豆 | 可能含有  | 未录入 酱、醋",
         "致敏物质提示：含有大豆及其制品",
         "致敏物质：含有大豆；酱、醋未录入"},
        {"a field that does not read is not recorded",
         {{"蛋糕", "鸡蛋", "无", nullptr}, {"奶油", "乳", "无、坚果", nullptr}},
         "含有 乳 | 可能含有  | 未录入 蛋糕、奶油",
         "致敏物质提示：含有乳及乳制品",
         "致敏物质：含有乳；蛋糕、奶油未录入"},
        {"all eight",
         {{"什锦", "麸质谷物、甲壳类、鱼类、蛋类", "花生、大豆、乳、坚果", nullptr}},
         "含有 麸质谷物、甲壳类、鱼类、蛋类 | 可能含有 花生、大豆、乳、坚果 | 未录入 ",
         "致敏物质提示：含有麸质的谷物及其制品、甲壳纲类动物及其制品、鱼类及其制品、蛋类及其制品；"
         "可能含有花生及其制品、大豆及其制品、乳及乳制品、坚果及其果仁类制品",
         "致敏物质：含有麸质谷物、甲壳类、鱼类、蛋类；可能含有花生、大豆、乳、坚果"},
        {"nothing recorded at all",
         {{"新料", nullptr, nullptr, nullptr}},
         "含有  | 可能含有  | 未录入 新料",
         "",
         "致敏物质：新料未录入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FormulaLine> lines;
        // The foods get 100, 99, 98 and so on, so no two amounts tie and the order written in the
        // case is the descending one.
        double amount = 100;
        for (const Label& f : c.foods) lines.push_back(food(f.name, amount--));
        // Lines given last to first: the foods come in descending order.
        std::reverse(lines.begin(), lines.end());
        // With 酱, 醋 and 糖 the lines arrive as 糖 98, 醋 99, 酱 100, yet the unrecorded foods must
        // read 酱、醋: the order of the lines must not show in the result.
        const FormulaAllergens a = formula_allergens(lines, label_table(c.foods));
        // One result in three forms. The label's line uses the long names, is silent about
        // unrecorded foods and is empty when no allergen is contained or possible. The summary
        // tells those empty cases apart: 无 when everything is recorded, otherwise the foods that
        // are not.
        EXPECT_EQ(described(a), c.allergens);
        EXPECT_EQ(allergen_statement_line(a).toStdString(), c.line);
        EXPECT_EQ(formula_allergen_summary(a).toStdString(), c.summary);
    }

    // A food that the table lacks has nothing recorded.
    const FormulaAllergens a = formula_allergens({food("面粉", 100), food("新料", 5)}, kitchen());
    EXPECT_EQ(described(a), "含有 麸质谷物 | 可能含有  | 未录入 新料");
    EXPECT_EQ(unrecorded_allergens_note(a), u("以下配料的致敏物质尚未录入，致敏物质提示可能不完整：新料"));
    // 面粉 has both allergen fields recorded, so there is no food to name and the note is empty
    // instead of a sentence without names.
    EXPECT_EQ(unrecorded_allergens_note(formula_allergens({food("面粉", 100)}, kitchen())), QString());
}

// Each case runs the whole build against kitchen() and checks the text as well as the two lists
// that explain it: what was dropped and which wishes were refused.
TEST(IngredientStatementRules, OrderWaterVolatileMarksAndCompoundBrackets) {
    struct Case {
        const char* what;
        std::vector<FormulaLine> lines;
        LabelSettings settings;
        const char* statement;
        // Foods of the formula that were left out as volatile, each named once even when it stands
        // on two lines. A mark for a food the formula lacks does not appear here.
        std::initializer_list<const char*> left_out;
        // Foods whose brackets the settings ask to leave out but which reach 25 % of the total, so
        // that the brackets stay.
        std::initializer_list<const char*> brackets_kept;
    };
    const QString sauce = u("酱油");
    // Shares are taken of the sum of all lines, volatile ones included. 24.9 of 100 loses its
    // brackets, 25 of 100 keeps them, and two lines of 15 make 30 of 100. With 60, 20 and 20 the
    // sauce has 20 %; were the evaporating water not counted, 20 of 80 would be 25 % and the
    // brackets would stay.
    const Case cases[] = {
        {"descending, added water declared in its place",
         {food("盐", 1), food("水", 40), food("面粉", 100), food("糖", 20)},
         {},
         "配料：面粉、水、糖、盐",
         {},
         {}},
        {"foods of at most 2 % keep the descending order",
         {food("面粉", 100), food("盐", 1), food("酵母", 2)},
         {},
         "配料：面粉、酵母、盐",
         {},
         {}},
        {"water that evaporates is left out",
         {food("面粉", 100), food("水", 40), food("糖", 20)},
         marks({u("水")}),
         "配料：面粉、糖",
         {"水"},
         {}},
        {"so is any volatile ingredient, every line of it",
         {food("食用酒精", 5), food("面粉", 100), food("食用酒精", 5)},
         marks({u("食用酒精")}),
         "配料：面粉",
         {"食用酒精"},
         {}},
        {"a mark of a food the formula lacks changes nothing",
         {food("面粉", 100), food("水", 40)},
         marks({u("牛奶")}, {u("黄油")}),
         "配料：面粉、水",
         {},
         {}},
        {"a compound food with its own ingredients in brackets",
         {food("面粉", 100), food("酱油", 10)},
         {},
         "配料：面粉、酱油（水、大豆、小麦、食盐）",
         {},
         {}},
        {"brackets left out below 25 %",
         {food("面粉", 75.1), food("酱油", 24.9)},
         marks({}, {sauce}),
         "配料：面粉、酱油",
         {},
         {}},
        {"at 25 % the brackets stay",
         {food("面粉", 75), food("酱油", 25)},
         marks({}, {sauce}),
         "配料：面粉、酱油（水、大豆、小麦、食盐）",
         {},
         {"酱油"}},
        {"the lines of a food add up for the 25 % rule",
         {food("酱油", 15), food("面粉", 70), food("酱油", 15)},
         marks({}, {sauce}),
         "配料：面粉、酱油（水、大豆、小麦、食盐）",
         {},
         {"酱油"}},
        {"a volatile food counts in the food's total",
         {food("面粉", 60), food("水", 20), food("酱油", 20)},
         marks({u("水")}, {sauce}),
         "配料：面粉、酱油",
         {"水"},
         {}},
        {"leaving out the brackets of a food without its own ingredients changes nothing",
         {food("面粉", 100), food("黄油", 30)},
         marks({}, {u("面粉")}),
         "配料：面粉、黄油（稀奶油、食盐）",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IngredientStatement s = build_ingredient_statement(c.lines, kitchen(), c.settings);
        EXPECT_EQ(s.generated.toStdString(), c.statement);
        // No case here carries an edited statement, so the text to print must be the generated one
        // unchanged.
        EXPECT_EQ(s.text, s.generated);
        EXPECT_EQ(s.left_out, texts(c.left_out));
        EXPECT_EQ(s.brackets_kept, texts(c.brackets_kept));
    }
    // The note names the foods of brackets_kept. 25 of 100 lies exactly on the limit and already
    // counts as "25% 及以上".
    EXPECT_EQ(kept_brackets_note(build_ingredient_statement({food("面粉", 75), food("酱油", 25)}, kitchen(),
                                                            marks({}, {sauce}))),
              u("复合配料占食品总量 25% 及以上时须标示其原始配料，已保留括号：酱油"));
}

TEST(IngredientStatementRules, AKeptEditIsUsedOnlyForTheStatementItWasEditedFrom) {
    const std::vector<FormulaLine> lines = {food("面粉", 100), food("酱油", 10)};
    LabelSettings settings;
    // The first text is the edited wording, the second the generated statement it was made from.
    // The second must match what these lines and kitchen() generate, so a change to the
    // composition of 酱油 there has to be repeated here.
    settings.edited_statement = EditedStatement{u("配料：小麦粉、酿造酱油（水、大豆、小麦、食盐）"),
                                                u("配料：面粉、酱油（水、大豆、小麦、食盐）")};
    IngredientStatement s = build_ingredient_statement(lines, kitchen(), settings);
    EXPECT_TRUE(s.edited);
    EXPECT_FALSE(s.edit_outdated);
    EXPECT_EQ(s.text, settings.edited_statement->text);
    EXPECT_EQ(outdated_edit_note(s), QString());
    // The foods that contain an allergen, found in the edited text too.
    const std::vector<TextSpan> spans = allergen_spans(s);
    // Food names are looked up in the text as it now reads. 面粉 contains gluten but was reworded to
    // 小麦粉, so it is not found, while 酱油 is found within 酿造酱油. Words inside the brackets, such as
    // 小麦, get no span of their own.
    QStringList bold;
    for (const TextSpan& span : spans) bold << s.text.mid(span.start, span.length);
    EXPECT_EQ(bold, (QStringList{u("酱油")}));

    // Another amount gives another statement: the edit is no longer used.
    s = build_ingredient_statement({food("面粉", 100), food("酱油", 10), food("水", 50)}, kitchen(),
                                   settings);
    // The 50 of 水 go between 面粉 at 100 and 酱油 at 10, so the generated text no longer equals the
    // one stored with the edit. The edit is then passed over and reported, not merged.
    EXPECT_FALSE(s.edited);
    EXPECT_TRUE(s.edit_outdated);
    EXPECT_EQ(s.text, u("配料：面粉、水、酱油（水、大豆、小麦、食盐）"));
    EXPECT_EQ(outdated_edit_note(s),
              u("配方的配料、用量或标示设置已改变，保存的配料表修改不再适用，已按当前配方重新生成。"));
    // Longer names first, and no span inside another.
    const IngredientTable table =
        label_table({{"花生", "花生", "无", nullptr}, {"花生酱", "花生", "无", nullptr}});
    // 花生 is also the beginning of 花生酱, so looking for the short name first would mark part of the
    // long one. 糖 is not in this table and gets no span.
    s = build_ingredient_statement({food("花生酱", 50), food("花生", 40), food("糖", 10)}, table, {});
    QStringList found;
    for (const TextSpan& span : allergen_spans(s))
        found << QString::number(span.start) + s.text.mid(span.start, span.length);
    EXPECT_EQ(s.text, u("配料：花生酱、花生、糖"));
    // The number is the start of the span: 配料： takes positions 0 to 2, 花生酱 3 to 5 and the mark 6,
    // so 花生 starts at 7.
    EXPECT_EQ(found, (QStringList{u("3花生酱"), u("7花生")}));
}

// The cookie of the sample foods: 小麦粉, 黄油, 鸡蛋, 花生 (the sample's
// 花生仁) and 酱油. The sample table records every food's allergens.
TEST(IngredientStatementRules, TheSampleCookieDeclaresItsAllergensAndTheSoySaucesIngredients) {
    QFile file(QStringLiteral(HEHENG_SOURCE_DIR "/data/swyycf.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sample = file.readAll();
    QString error;
    const std::optional<IngredientTable> table = parse_ingredient_file(sample, &error);
    // The rest of the test dereferences the table, so a failed parse must end the test here and
    // show the parser's message.
    ASSERT_TRUE(table) << error.toStdString();
    // Writing the parsed table must give back the file byte for byte, which shows that reading it
    // loses nothing.
    EXPECT_EQ(serialize_ingredient_file(*table), sample);
    QStringList names;
    for (size_t r = 0; r < table->rows.size(); ++r) {
        EXPECT_EQ(table->text(r, u("数据来源")), u("示例数据"));
        names << table->text(r, u("食物名称"));
    }
    for (const FoodLabelData& d : food_label_data(*table, names)) EXPECT_TRUE(d.allergens_recorded());

    std::vector<FormulaLine> lines;
    // The amounts add up to 380 and already descend. 酱油 has about 2.6 % of them, far below 25 %,
    // but its brackets stay because the settings do not ask to leave them out.
    for (const auto& [name, amount] : std::vector<std::pair<const char*, double>>{
             {"小麦粉", 200}, {"黄油", 80}, {"鸡蛋", 50}, {"花生仁", 40}, {"酱油", 10}}) {
        FormulaLine line;
        line.name = u(name);
        line.amount = Number::of_double(amount);
        // The five names must exist in the sample table, since the row found is used as it is.
        line.raw = table->columns_text_copy(static_cast<size_t>(table->find_first(line.name)));
        line.result = calculate_nutrients(line.raw, amount);
        lines.push_back(line);
    }
    LabelSettings settings;
    settings.bold_allergen_foods = true;
    const IngredientStatement s = build_ingredient_statement(lines, *table, settings);
    EXPECT_EQ(s.text, u("配料：小麦粉、黄油、鸡蛋、花生仁、酱油（水、大豆、小麦、食盐）"));
    EXPECT_EQ(s.allergen_line,
              u("致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品、花生及其制品、大豆及其制品、乳及乳制品；"
                "可能含有坚果及其果仁类制品"));
    EXPECT_TRUE(s.allergens.unrecorded.isEmpty());

    // 350 is the output weight, less than the 380 that went in. It bears on the nutrition figures
    // alone; the statement was built above from the amounts of the lines.
    const LabelInput in = make_label_input(compute_nutrition_table(lines, QStringLiteral("350")),
                                           missing_label_data(lines), s, settings);
    // FixedMeasure replaces real fonts, so widths and line breaks come out the same on each
    // machine.
    const LabelDrawing d = build_label_drawing(in, FixedMeasure());
    const QStringList drawn = label_drawing_lines(d);
    // At 60 mm a line holds 24 ideographs.
    EXPECT_EQ(drawn.mid(drawn.size() - 6).join(QLatin1Char('\n')).toStdString(),
              "儿童青少年应避免过量摄入盐油糖。\n"
              "配料：小麦粉、黄油、鸡蛋、花生仁、酱油（水、大\n"
              "豆、小麦、食盐）\n"
              "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制\n"
              "品、花生及其制品、大豆及其制品、乳及乳制品；可能\n"
              "含有坚果及其果仁类制品");
    // Every food of the statement contains an allergen: their names are bold
    // (beneath the table nothing else is).
    QString bold;
    // Heights grow downwards, so a baseline greater than the frame's bottom lies beneath the
    // table. This leaves bold characters of the table itself out of the comparison.
    for (const LabelChar& c : d.chars)
        if (c.bold && c.baseline_mm > d.frame_mm.bottom()) bold += c.text;
    // The names run together because the marks between them, the opening 配料： and the brackets are
    // not bold.
    EXPECT_EQ(bold, u("小麦粉黄油鸡蛋花生仁酱油"));
}
