/*
 * Feeds nutrient values to validate_nutrient_logic and compares both the verdict and the exact
 * message. Values arrive keyed by column name as a text, a number, an absent cell or a missing
 * one. The texts are read first; then the sum is held against 100 g, saturated fat against fat,
 * and sugar against carbohydrate, and the first failure supplies the message. The second test
 * takes the way from a stored record, through nutrient_data_from_fields, into the same check.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ingredients/plausibility.h"

using namespace heheng;

namespace {

using In = NutrientInput;

const QString P = QStringLiteral("蛋白质(g)");
const QString F = QStringLiteral("脂肪(g)");
const QString C = QStringLiteral("碳水化合物(g)");
// The one value in milligrams. The sum rule divides it by 1000 and rounds it to whole grams before
// adding it.
const QString NA = QStringLiteral("钠(mg)");
const QString SF = QStringLiteral("饱和脂肪(g)");
const QString SU = QStringLiteral("糖(g)");

// Texts as the dialogs give them.
NutrientData texts(std::initializer_list<std::pair<QString, const char*>> values) {
    NutrientData d;
    // The texts go in unread, so blanks, full-width digits and words reach the validator just as
    // they were typed.
    for (const auto& [col, text] : values) d[col] = In::of_text(QString::fromUtf8(text));
    return d;
}

// Puts the heading that the three plausibility rules share, with the name X, above the given line.
// Texts that cannot be read get a message of one line and do not use this.
QString sum_failure(const char* second_line) {
    return QStringLiteral("食材 [X] 验证失败：\n") + QString::fromUtf8(second_line);
}

// One row of the table. The message also decides the expected verdict, so there is no separate
// flag that could disagree with it.
struct Case {
    const char* label;
    NutrientData data;
    QString message;  // empty: passes
};

TEST(ValidateNutrientLogic, CasesAsTheDialogsAndTheImportGiveThem) {
    // Infinity is above the limit and fails. Comparisons with NaN are false, so a NaN in a rule
    // lets that rule pass.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Half grams of sodium round to the even number: 500 mg gives 0, 1500 gives 2, 2500 gives 2 as
    // well and 3500 gives 4. Exactly 100 passes. The total is compared unrounded but printed with
    // one decimal: 0.2 + 83.9 + 15.9 lands just above 100 as a double and fails, although it
    // prints 100.0. An empty text counts 0, while a text of blanks is an error.
    const std::vector<Case> cases = {
        {"sum exactly 100 passes", texts({{P, "50"}, {F, "30"}, {C, "20"}, {NA, "400"}}), {}},
        {"0.5 g sodium rounds to 0", texts({{P, "50"}, {F, "30"}, {C, "20"}, {NA, "500"}}), {}},
        {"1.5 g sodium rounds to 2", texts({{P, "50"}, {F, "30"}, {C, "20"}, {NA, "1500"}}),
         sum_failure("蛋白质(50.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(2) = "
                     "102.0，已超过100g限值！")},
        {"2.5 g sodium rounds to 2", texts({{P, "50"}, {F, "30"}, {C, "20"}, {NA, "2500"}}),
         sum_failure("蛋白质(50.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(2) = "
                     "102.0，已超过100g限值！")},
        {"3.5 g sodium rounds to 4", texts({{P, "50"}, {F, "30"}, {C, "20"}, {NA, "3500"}}),
         sum_failure("蛋白质(50.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(4) = "
                     "104.0，已超过100g限值！")},
        {"the sum is a double sum", texts({{P, "0.2"}, {F, "83.9"}, {C, "15.9"}}),
         sum_failure("蛋白质(0.2g) + 脂肪(83.9g) + 碳水化合物(15.9g) + round(钠/1000,0)(0) = "
                     "100.0，已超过100g限值！")},
        {"values shown in their shortest form",
         texts({{P, "1.2e1"}, {F, "0.00001"}, {C, "88.5"}, {NA, "-400"}}),
         sum_failure("蛋白质(12.0g) + 脂肪(1e-05g) + 碳水化合物(88.5g) + round(钠/1000,0)(0) = "
                     "100.5，已超过100g限值！")},
        {"saturated fat equal to fat", texts({{F, "5"}, {SF, "5"}}), {}},
        {"saturated fat above fat", texts({{F, "5"}, {SF, "5.1"}}),
         sum_failure("饱和脂肪(5.1g) 不能大于脂肪(5.0g)！")},
        {"sugar above carbohydrate", texts({{C, "10"}, {SU, "10.5"}}),
         sum_failure("糖(10.5g) 不能大于碳水化合物(10.0g)！")},
        {"the sum rule comes first", texts({{P, "95"}, {C, "10"}, {SU, "10.5"}, {F, "1"}, {SF, "2"}}),
         sum_failure("蛋白质(95.0g) + 脂肪(1.0g) + 碳水化合物(10.0g) + round(钠/1000,0)(0) = "
                     "106.0，已超过100g限值！")},
        {"saturated fat before sugar", texts({{F, "1"}, {SF, "2"}, {C, "1"}, {SU, "2"}}),
         sum_failure("饱和脂肪(2.0g) 不能大于脂肪(1.0g)！")},
        {"a text that does not read", texts({{P, "abc"}}),
         QStringLiteral("食材 [X] 数值格式错误：无法将文本 'abc' 读作数字")},
        {"the first failing value in reading order", texts({{SU, "s"}, {SF, "f"}, {NA, "n"}}),
         QStringLiteral("食材 [X] 数值格式错误：无法将文本 'n' 读作数字")},
        {"blanks only do not read", texts({{C, "  "}}),
         QStringLiteral("食材 [X] 数值格式错误：无法将文本 '  ' 读作数字")},
        {"blanks around a number", texts({{P, " 12 "}, {F, "89"}}),
         sum_failure("蛋白质(12.0g) + 脂肪(89.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(0) = "
                     "101.0，已超过100g限值！")},
        {"full-width digits", texts({{P, "５０"}, {F, "５１"}}),
         sum_failure("蛋白质(50.0g) + 脂肪(51.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(0) = "
                     "101.0，已超过100g限值！")},
        {"full-width point", texts({{P, "５０．５"}, {F, "５０"}}),
         sum_failure("蛋白质(50.5g) + 脂肪(50.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(0) = "
                     "100.5，已超过100g限值！")},
        // Texts that read as numbers but would count 0 in the calculation.
        {"digits of another script", texts({{P, "1"}, {F, "\u0663"}}),
         QStringLiteral(
             "食材 [X] 数值格式错误：文本 '\u0663' 含有计算无法识别的字符，请使用半角数字 0-9 和小数点")},
        {"digits of another script with a full-width one", texts({{C, "\u0663３"}}),
         QStringLiteral("食材 [X] 数值格式错误：文本 '\u0663３' 含有计算无法识别的字符，请使用半角数字 0-9 "
                        "和小数点")},
        {"underscores between digits", texts({{NA, "1_000"}}),
         QStringLiteral(
             "食材 [X] 数值格式错误：文本 '1_000' 含有计算无法识别的字符，请使用半角数字 0-9 和小数点")},
        {"superscripts do not read at all", texts({{SU, "²"}}),
         QStringLiteral("食材 [X] 数值格式错误：无法将文本 '²' 读作数字")},
        {"all six empty", texts({{P, ""}, {F, ""}, {C, ""}, {NA, ""}, {SF, ""}, {SU, ""}}), {}},
        {"nothing given", {}, {}},
        {"negative values pass", texts({{P, "-5"}, {SF, "-1"}}), {}},
        {"infinite sodium", texts({{NA, "inf"}}),
         sum_failure(
             "蛋白质(0.0g) + 脂肪(0.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(inf) = inf，已超过100g限值！")},
        {"sodium too large for a double", texts({{NA, "1e400"}}),
         sum_failure(
             "蛋白质(0.0g) + 脂肪(0.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(inf) = inf，已超过100g限值！")},
        {"nan passes every rule", texts({{P, "nan"}, {F, "200"}, {SF, "NaN"}, {C, "1"}, {SU, "nan"}}), {}},
        {"numbers from a sheet",
         {{P, In::of_number(50)}, {F, In::of_number(30)}, {C, In::of_number(20)}, {NA, In::of_number(1500)}},
         sum_failure("蛋白质(50.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(2) = "
                     "102.0，已超过100g限值！")},
        {"the number 0 and absent cells count 0",
         {{P, In::of_number(-0.0)}, {F, In::absent()}, {C, In::of_number(101)}},
         sum_failure("蛋白质(0.0g) + 脂肪(0.0g) + 碳水化合物(101.0g) + round(钠/1000,0)(0) = "
                     "101.0，已超过100g限值！")},
        {"a missing cell never fails",
         {{P, In::missing()}, {F, In::of_number(200)}, {SF, In::missing()}},
         {}},
        {"a NaN cell never fails", {{C, In::of_number(nan)}, {SU, In::of_number(3)}}, {}},
        {"an infinite cell",
         {{NA, In::of_number(inf)}, {P, In::of_text(QStringLiteral("1"))}},
         sum_failure(
             "蛋白质(1.0g) + 脂肪(0.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(inf) = inf，已超过100g限值！")},
    };
    for (const Case& c : cases) {
        // Names the row in the failure output, as the checks below are shared by the whole table.
        SCOPED_TRACE(c.label);
        // X is the name that the expected messages carry in brackets.
        const PlausibilityResult r = validate_nutrient_logic(c.data, QStringLiteral("X"));
        // An empty message stands for a pass, so a failure without a text, or a pass with one, is
        // caught here.
        EXPECT_EQ(r.ok, c.message.isEmpty());
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(ValidateNutrientLogic, FieldsOfARecordAndTheDefaultName) {
    // With fat at 0 the sum would be 60 + 41 = 101 and fail, so a pass proves that the missing fat
    // was not counted as 0. The energy is a text that would be refused if it were read.
    FieldMap record({{P, Field(QStringLiteral("60"))},
                     {F, Field()},
                     {C, Field(QStringLiteral("41"))},
                     {QStringLiteral("能量(kJ)"), Field(QStringLiteral("abc"))}});
    // The missing fat is not-a-number, so the sum is too and passes; energy
    // is never read.
    EXPECT_TRUE(validate_nutrient_logic(nutrient_data_from_fields(record)).ok);
    // A present but empty field counts 0, unlike the missing one before it, so the same record now
    // adds up to 101 and is refused.
    record.set(F, Field(QString()));
    // No name is passed here, which leaves the brackets empty.
    EXPECT_EQ(validate_nutrient_logic(nutrient_data_from_fields(record)).message,
              QStringLiteral("食材 [] 验证失败：\n蛋白质(60.0g) + 脂肪(0.0g) + 碳水化合物(41.0g) + "
                             "round(钠/1000,0)(0) = 101.0，已超过100g限值！"));
}

}  // namespace
