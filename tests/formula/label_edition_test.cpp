/*
 * Checks the rule files behind each edition of the nutrition label: that they are compiled in,
 * that they read without fault, and that the rules read from them are the expected ones. Rules are
 * compared as text, row by row, for the 2025 and the 2011 edition. One test then runs the same
 * products through both editions to show how the zero limits change the printed amounts. The last
 * test damages the 2025 file in one place at a time and expects the reader to refuse it and name
 * the place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <stdexcept>

#include "common/json_text.h"
#include "formula/formula_fixtures.h"
#include "formula/label_edition.h"
#include "formula/nutrition_figures.h"
#include "support/core/app_dir_fixture.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

// EXPECT and not ASSERT, which can only be used in functions returning void. A file that does not
// open therefore yields empty bytes, and reading the edition from them fails in turn.
QByteArray resource_bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Sorted by name, so that the lists of two folders can be compared directly. It serves the
// compiled-in folder and the source folder alike.
QStringList json_files(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// Every file of the source folder is compiled in, reads without a fault and
// is the edition its name says.
TEST(LabelEditionFiles, EveryFileIsCompiledInAndReadsWithoutFault) {
    // The first comparison fails when a file is in the source folder but not compiled in, or the
    // other way round. The second ties the files to the Edition values, so an edition without a
    // file and a file without an edition both fail.
    const QString folder = label_rules_folder();
    const QStringList compiled = json_files(folder);
    EXPECT_EQ(compiled, json_files(QStringLiteral(HEHENG_SOURCE_DIR "/resources/label_rules")));
    QStringList ids;
    for (Edition e : label_editions())
        ids << QStringLiteral("gb28050-") + edition_id(e) + QStringLiteral(".json");
    // label_editions() has an order of its own, whereas the file list is sorted by name.
    ids.sort();
    EXPECT_EQ(compiled, ids);
    for (const QString& name : compiled) {
        SCOPED_TRACE(name.toStdString());
        QStringList errors;
        const std::optional<LabelEdition> e =
            LabelEdition::from_json(resource_bytes(folder + QLatin1Char('/') + name), &errors);
        // Ends the test at the first file that does not read, since the checks below dereference
        // the edition.
        ASSERT_TRUE(e.has_value()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QStringLiteral("gb28050-") + e->id() + QStringLiteral(".json"), name);
        EXPECT_EQ(e->standard(), QStringLiteral("GB 28050-") + e->id());
        // Rows in the order of the table: energy first, sodium last, a
        // sub-row under a row of the same unit.
        EXPECT_EQ(e->nutrients().front().key, QStringLiteral("能量"));
        EXPECT_EQ(e->energy_index(), 0u);
        EXPECT_EQ(e->nutrients().back().key, QStringLiteral("钠"));
        for (size_t i = 0; i < e->nutrients().size(); ++i) {
            const NutrientFormat& f = e->nutrients()[i];
            // Energy, in row 0, is calculated and not read from the record, so -1 for "no amount
            // column" is accepted there. Each later row must have an amount to read.
            EXPECT_GE(nutrient_amount_index(f.column), i == 0 ? -1 : 0) << f.key.toStdString();
            if (f.sub_item) {
                // The index i - 1 cannot wrap around: a sub-row in row 0 is among the faults for
                // which a file is refused.
                EXPECT_EQ(f.unit, e->nutrients()[i - 1].unit);
            }
        }
        EXPECT_FALSE(e->content_claims().empty());
    }
}

// One expected table row, with its numbers as texts, so that 0.1 is compared in its decimal form
// and not as a rounded double.
struct NutrientRow {
    const char* key;
    const char* unit;
    const char* word;
    const char* interval;
    const char* zero_limit;
    // True when an amount equal to zero_limit already counts as 0, false when it has to be below
    // it. This is where the two editions differ for protein, fat and carbohydrate.
    bool inclusive;
    // The reference value as text; "-" means that the nutrient has none, as with 糖.
    const char* nrv;
    bool sub_item;
};

void expect_nutrients(const LabelEdition& e, const std::vector<NutrientRow>& expected) {
    // Keeps the loop from reading past the shorter list. A failed ASSERT returns from this helper
    // only, so the calling test goes on with its remaining checks.
    ASSERT_EQ(e.nutrients().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const NutrientFormat& f = e.nutrients()[i];
        const NutrientRow& x = expected[i];
        SCOPED_TRACE(x.key);
        EXPECT_EQ(f.key, QString::fromUtf8(x.key));
        // The column is the name followed by the unit in brackets, as in 钠(mg), which is how the
        // ingredient table heads it. Key, unit and column therefore have to be changed together.
        EXPECT_EQ(f.column,
                  QString::fromUtf8(x.key) + QLatin1Char('(') + QString::fromUtf8(x.unit) + QLatin1Char(')'));
        EXPECT_EQ(f.unit, QString::fromUtf8(x.unit));
        EXPECT_EQ(f.unit_word, QString::fromUtf8(x.word));
        EXPECT_EQ(number_text(f.interval), QString::fromUtf8(x.interval));
        EXPECT_EQ(number_text(f.zero_limit), QString::fromUtf8(x.zero_limit));
        EXPECT_EQ(f.rule.limit_inclusive, x.inclusive);
        EXPECT_EQ(f.nrv, QString::fromUtf8(x.nrv));
        EXPECT_EQ(f.sub_item, x.sub_item);
    }
}

QStringList factors(const LabelEdition& e) {
    QStringList out;
    for (const EnergyFactor& f : e.energy_factors())
        out << f.key + QLatin1Char('x') + number_text(f.kj_per_unit);
    return out;
}

// One entry for each claim, with its alternative wordings joined by a slash. The order is that of
// the file and it matters: limits are compared with those of an earlier claim, and faults are
// reported by position.
QStringList claim_names(const LabelEdition& e) {
    QStringList out;
    for (const ContentClaimRule& c : e.content_claims()) out << c.names.join(QLatin1Char('/'));
    return out;
}

TEST(LabelEditionFiles, The2025EditionHoldsTheRulesOfTheTableAsTheyAre) {
    const LabelEdition& e = label_edition(Edition::Gb2025);
    // Without an argument the 2025 edition is meant. Comparing addresses also shows that both
    // calls return the same object and not two equal copies.
    EXPECT_EQ(&e, &label_edition());
    expect_nutrients(e, {
                            {"能量", "kJ", "千焦", "1", "17", true, "8400", false},
                            {"蛋白质", "g", "克", "0.1", "0.5", false, "60", false},
                            {"脂肪", "g", "克", "0.1", "0.5", false, "60", false},
                            {"饱和脂肪", "g", "克", "0.1", "0.1", false, "20", true},
                            {"碳水化合物", "g", "克", "0.1", "0.5", false, "300", false},
                            {"糖", "g", "克", "0.1", "0.5", false, "-", true},
                            {"钠", "mg", "毫克", "1", "5", true, "2000", false},
                        });
    // Saturated fat and sugar have no factor because they are sub-rows of fat and carbohydrate,
    // whose energy already includes theirs.
    EXPECT_EQ(factors(e), texts({"蛋白质x17", "脂肪x37", "碳水化合物x17"}));
    EXPECT_FALSE(e.zero_shows_unit());
    EXPECT_EQ(e.warning_sentence(), QStringLiteral("儿童青少年应避免过量摄入盐油糖。"));
    EXPECT_EQ(claim_names(e),
              texts({"无能量", "低能量", "低蛋白质", "蛋白质来源/含有蛋白质", "高蛋白/富含蛋白质",
                     "无脂肪/不含脂肪", "低脂肪", "无饱和脂肪/不含饱和脂肪", "低饱和脂肪", "无糖/不含糖",
                     "低糖", "无钠/不含钠", "极低钠", "低钠"}));
    EXPECT_EQ(number_text(e.comparison_claims().min_difference_percent), QStringLiteral("25"));
}

// This edition has no rows for saturated fat and sugar, so its claims about them are absent too:
// ten claims remain of the fourteen in the 2025 edition.
TEST(LabelEditionFiles, The2011EditionHasTheCoreNutrientsWithInclusiveLimitsAndNoSentence) {
    const LabelEdition& e = label_edition(Edition::Gb2011);
    expect_nutrients(e, {
                            {"能量", "kJ", "千焦", "1", "17", true, "8400", false},
                            {"蛋白质", "g", "克", "0.1", "0.5", true, "60", false},
                            {"脂肪", "g", "克", "0.1", "0.5", true, "60", false},
                            {"碳水化合物", "g", "克", "0.1", "0.5", true, "300", false},
                            {"钠", "mg", "毫克", "1", "5", true, "2000", false},
                        });
    EXPECT_EQ(factors(e), texts({"蛋白质x17", "脂肪x37", "碳水化合物x17"}));
    // A zero is printed with its unit, as in 0g, where the 2025 edition prints a bare 0.
    EXPECT_TRUE(e.zero_shows_unit());
    EXPECT_TRUE(e.warning_sentence().isEmpty());
    // Claims only about nutrients the 2011 table carries.
    EXPECT_EQ(claim_names(e),
              texts({"无能量", "低能量", "低蛋白质", "蛋白质来源/含有蛋白质", "高蛋白/富含蛋白质",
                     "无脂肪/不含脂肪", "低脂肪", "无钠/不含钠", "极低钠", "低钠"}));
    EXPECT_EQ(edition_from_id(QStringLiteral("2011")), Edition::Gb2011);
    EXPECT_EQ(edition_from_id(QStringLiteral("2025")), Edition::Gb2025);
    // An id that matches no edition gives nullopt; there is no falling back to the default
    // edition.
    EXPECT_FALSE(edition_from_id(QStringLiteral("2019")).has_value());
}

// The 2011 limits on a product of one 100 g line: every "0" limit includes
// the limit itself, and energy follows the rounded values.
TEST(LabelEditionFiles, The2011LimitsIncludeTheLimitItself) {
    struct Case {
        const char* what;
        std::array<const char*, 6> fields;  // 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠 per 100 g
        const char* rows_2011;              // 能量|蛋白质|脂肪|碳水化合物|钠
        const char* rows_2025;              // 能量|蛋白质|脂肪|饱和脂肪|碳水化合物|糖|钠
    };
    // Energy is summed from the rounded amounts. 0.55 becomes 0.6, and 0.6 × (17 + 37 + 17) = 42.6
    // prints as 43kJ. 1.0 g of protein gives 17, which equals the limit and prints as zero, while
    // 1.1 g gives 18.7 and prints as 19kJ. 0.49 is already below 0.5 before rounding, so it
    // becomes 0 in both editions and is not rounded up to 0.5 first.
    const Case cases[] = {
        {"at the limits",
         {"0.5", "0.5", "0.1", "0.5", "0.5", "5"},
         "0kJ|0g|0g|0g|0mg",
         "36kJ|0.5g|0.5g|0.1g|0.5g|0.5g|0"},
        // Rounded on the line to the limit itself, then 0 in the table.
        {"just above them on the line",
         {"0.51", "0.51", "0", "0.51", "0", "5.4"},
         "0kJ|0g|0g|0g|0mg",
         "36kJ|0.5g|0.5g|0|0.5g|0|0"},
        {"above them",
         {"0.55", "0.55", "0", "0.55", "0", "5.5"},
         "43kJ|0.6g|0.6g|0.6g|6mg",
         "43kJ|0.6g|0.6g|0|0.6g|0|6mg"},
        {"below them", {"0.49", "0.3", "0", "0.2", "0", "4.9"}, "0kJ|0g|0g|0g|0mg", "0|0|0|0|0|0|0"},
        {"energy at its limit", {"1.0", "0", "0", "0", "0", "0"}, "0kJ|1.0g|0g|0g|0mg", "0|1.0g|0|0|0|0|0"},
        {"energy just above it",
         {"1.1", "0", "0", "0", "0", "6"},
         "19kJ|1.1g|0g|0g|6mg",
         "19kJ|1.1g|0|0|0|0|6mg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A single line of 100 g makes the amounts per 100 g those of the fields, so each expected
        // text can be worked out from them directly.
        const std::vector<FormulaLine> lines = {make_line(QStringLiteral("样品"), c.fields, 100)};
        for (const auto& [edition, expected] :
             {std::pair{Edition::Gb2011, c.rows_2011}, std::pair{Edition::Gb2025, c.rows_2025}}) {
            QStringList amounts;
            // PerLine rounds and applies the limits on the line before the table does so again.
            // That is how 0.51 reaches the 2011 table as 0.5 and ends as 0 there.
            for (const NutritionRow& row : nutrition_rows(
                     nutrition_figures(lines, QString(), NutritionOptions{edition, RoundingStage::PerLine})))
                amounts << row.per_100g;
            EXPECT_EQ(amounts.join(QLatin1Char('|')).toStdString(), expected)
                << edition_id(edition).toStdString();
        }
    }
}

// A broken edition file is refused with the place of every fault.
TEST(LabelEditionFiles, BrokenFilesAreRefusedWithThePlaceOfTheFault) {
    const QByteArray good = resource_bytes(label_rules_folder() + QStringLiteral("/gb28050-2025.json"));
    struct Case {
        // The complete message: the place, with positions counted from 0, then a colon and the
        // reason. The place is empty for a member missing from the document itself, so that
        // message begins with the colon.
        const char* fault;
        std::function<void(ordered_json&)> change;
    };
    // Finds a claim by its first wording, so the cases do not depend on positions when they make a
    // change. The explicit reference as return type is needed: a plain auto would return a copy
    // and the change would be lost. A wording that is not there throws, which fails the test.
    auto claim = [](ordered_json& d, const char* name) -> ordered_json& {
        for (ordered_json& c : d["content_claims"]["claims"])
            if (c["names"][0] == name) return c;
        throw std::runtime_error("no such claim");
    };
    // The limits of successive claims on one nutrient have to rise, so 40 for 低钠 and 5 for 高蛋白 are
    // refused for not exceeding the claim before. A zero limit of 0.05 is finer than the interval
    // 0.1 in which the amount is printed. Cases that call claim capture it by reference, so it has
    // to outlive the list.
    const Case cases[] = {
        {"nutrients[1]: missing member key", [](ordered_json& d) { d["nutrients"][1].erase("key"); }},
        {"nutrients[2]: key listed twice", [](ordered_json& d) { d["nutrients"][2]["key"] = "蛋白质"; }},
        {"nutrients[1].column: not a column of the ingredient table",
         [](ordered_json& d) { d["nutrients"][1]["column"] = "蛋白(g)"; }},
        {"nutrients[1].interval: not 1, 0.1, 0.01 or 0.001",
         [](ordered_json& d) { d["nutrients"][1]["interval"] = 0.2; }},
        {"nutrients[1].zero_limit: finer than the interval",
         [](ordered_json& d) { d["nutrients"][1]["zero_limit"] = 0.05; }},
        {"nutrients[6].zero_limit: not a finite number >= 0",
         [](ordered_json& d) { d["nutrients"][6]["zero_limit"] = -5; }},
        {"nutrients[1].nrv: neither \"-\" nor a number above 0",
         [](ordered_json& d) { d["nutrients"][1]["nrv"] = "0"; }},
        {"nutrients[0]: a sub-row without a row above it",
         [](ordered_json& d) { d["nutrients"][0]["sub_item"] = true; }},
        {"nutrients[0].zero_limit_inclusive: not true or false",
         [](ordered_json& d) { d["nutrients"][0]["zero_limit_inclusive"] = "yes"; }},
        {"energy.factors[1]: nutrient not listed: 脂",
         [](ordered_json& d) { d["energy"]["factors"][1]["nutrient"] = "脂"; }},
        {"energy.factors[0]: energy from itself",
         [](ordered_json& d) { d["energy"]["factors"][0]["nutrient"] = "能量"; }},
        {"energy.factors[2]: factor not above 0",
         [](ordered_json& d) { d["energy"]["factors"][2]["kJ_per_unit"] = 0; }},
        {"content_claims.claims[13].conditions[0]: limit does not rise above the previous claim's on 钠",
         [&](ordered_json& d) { claim(d, "低钠")["conditions"][0]["solid"] = 40; }},
        {"content_claims.claims[4].conditions[0]: limit does not rise above the previous claim's on 蛋白质",
         [&](ordered_json& d) { claim(d, "高蛋白")["conditions"][0]["liquid"] = 5; }},
        {"content_claims.claims[9].names: not an offered wording: 不添加糖",
         [&](ordered_json& d) { claim(d, "无糖")["names"][1] = "不添加糖"; }},
        {"content_claims.claims[10].names: not an offered wording: 零添加蔗糖",
         [&](ordered_json& d) { claim(d, "低糖")["names"][0] = "零添加蔗糖"; }},
        {"content_claims.claims[6].names: wording listed twice: 无脂肪",
         [&](ordered_json& d) { claim(d, "低脂肪")["names"][0] = "无脂肪"; }},
        {"content_claims.claims[10].conditions[0].nutrient: nutrient not listed: 蔗糖",
         [&](ordered_json& d) { claim(d, "低糖")["conditions"][0]["nutrient"] = "蔗糖"; }},
        {"content_claims.claims[10].conditions[0]: the nutrient has no NRV",
         [&](ordered_json& d) {
             // The whole condition is replaced by a complete one of another kind. What remains
             // wrong is that 糖 has "-" as its reference value, so no share of it can be required.
             claim(d, "低糖")["conditions"][0] = ordered_json::parse(
                 R"({"kind": "nrv_at_least", "nutrient": "糖", "solid": 10, "liquid": 5, "per_energy_kJ": 0})");
         }},
        {"content_claims.claims[1].conditions[1].kind: unknown kind at_least",
         [&](ordered_json& d) { claim(d, "低能量")["conditions"][1]["kind"] = "at_least"; }},
        {"content_claims.claims[2].conditions[0].percent: not a share in (0, 100] of at most 0.001",
         [&](ordered_json& d) { claim(d, "低蛋白质")["conditions"][0]["percent"] = 150; }},
        {"content_claims.claims[8].conditions[1]: no energy factor for 饱和脂肪",
         [&](ordered_json& d) { claim(d, "低饱和脂肪")["conditions"][1].erase("factor_of"); }},
        {"content_claims.claims[6].conditions[0]: a limit finer than 0.001",
         [&](ordered_json& d) { claim(d, "低脂肪")["conditions"][0]["liquid"] = 1.5005; }},
        {"comparison_claims.min_difference_percent: not above 0",
         [](ordered_json& d) { d["comparison_claims"]["min_difference_percent"] = 0; }},
        {": missing member warning_sentence", [](ordered_json& d) { d.erase("warning_sentence"); }},
    };
    QStringList errors;
    // The untouched file has to read first; otherwise a refusal below would say nothing about the
    // change made.
    ASSERT_TRUE(LabelEdition::from_json(good, &errors).has_value())
        << errors.join(QLatin1Char('\n')).toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Parsed anew for each case, so that one change does not carry over into the next. The
        // text was accepted just above, so there is a document to dereference.
        ordered_json doc = *json_parse(good, nullptr);
        c.change(doc);
        EXPECT_FALSE(LabelEdition::from_json(json_dump_indented(doc), &errors).has_value());
        // One change may set off further faults, so the expected one is looked up among them and
        // need not be alone.
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.fault)))
            << errors.join(QLatin1Char('\n')).toStdString();
    }
    // Valid JSON whose outermost value is an array. The comparison with a list of one entry also
    // requires that the reused list no longer holds faults from the cases before.
    EXPECT_FALSE(LabelEdition::from_json("[1, 2]", &errors).has_value());
    EXPECT_EQ(errors, QStringList{QStringLiteral("not a JSON object")});
}

}  // namespace
