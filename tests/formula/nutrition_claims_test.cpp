/*
 * Builds nutrition figures from a few values per 100 g and compares the claims reported for them
 * with results worked out by hand. Two kinds of claim are covered: content claims, judged from the
 * product's own values and its solid or liquid state, and comparison claims, judged against a
 * reference recipe. Both are first listed by their own function and then put to check_claim, which
 * takes a claim as text and gives the reason when it does not hold. Small helpers flatten the
 * reports into strings, so that a failing assertion shows the texts that differ.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "formula/formula_fixtures.h"
#include "formula/nutrition_claims.h"

using namespace heheng;

namespace {

using Values = std::vector<std::pair<const char*, double>>;

// Figures of a product with these values per 100 g (the others 0); energy
// from their label values.
NutritionFigures figures_of(const Values& values, Edition edition = Edition::Gb2025) {
    // The keys must name nutrients of the chosen edition, because the index found for a key is
    // used as a position in the totals with no check in between. A key given twice keeps its last
    // value.
    const LabelEdition& e = label_edition(edition);
    std::vector<double> totals(e.nutrients().size(), 0.0);
    for (const auto& [key, value] : values)
        totals[static_cast<size_t>(e.index_of(QString::fromUtf8(key)))] = value;
    return figures_from_totals(e, RoundingStage::PerLine, totals, 100.0, 1.0);
}

const ProductState kSolid{};
// At a density of 1.0, 100 mL weigh 100 g, so the values in the tables below can be read directly
// as values per 100 mL.
const ProductState kLiquid{true, 1.0};

// A near miss fails a condition by a small margin. The cases below put its edge at about 20 % of
// the limit: 0.6 g of fat against 0.5 g is near, while 145 mg of sodium against 120 mg, 20.8 %
// over, is neither. For a minimum, 4.7 g of protein against 6 g, 21.7 % short, is neither.
enum class Status { Met, Near, No };

// The met list is searched first, so a claim found in both lists would count as met. No also comes
// back for a name that the report does not use, so the spelling matters in cases that expect it.
Status status_of(const ClaimReport& report, const QString& claim) {
    for (const ClaimResult& r : report.met)
        if (r.name == claim) return Status::Met;
    for (const ClaimResult& r : report.near_misses)
        if (r.name == claim) return Status::Near;
    return Status::No;
}

// Comparing words instead of enum values makes a failed assertion readable.
const char* text_of(Status s) {
    return s == Status::Met ? "met" : s == Status::Near ? "near miss" : "neither";
}

// Each condition at its threshold (met), just past it (a near miss) and
// further (neither), solid and liquid; energy follows the label values.
TEST(ContentClaims, EachConditionAtAndAroundItsThreshold) {
    // The values are per 100 g for liquids too; content_claims converts them with the density in
    // the state.
    struct Case {
        const char* claim;
        ProductState state;
        Values values;
        Status expected;
    };
    // The 40 g of fat in the protein cases rule out the alternative per 420 kJ, so the content per
    // 100 g decides: 6.0 g of protein comes with 6.0 × 17 + 40 × 37 = 1582 kJ, or 1.59 g in 420
    // kJ, short of 3 g. Limits are compared with rounded values, and the density is applied before
    // rounding: 1.51 g of fat at 1.03 g/mL is 1.5553 g, thus 1.6 g and a near miss. Rounding 1.51
    // g to 1.5 g first would give 1.545 g, thus 1.5 g and met.
    const Case cases[] = {
        // 无能量 ≤ 17 kJ: energy of 17 kJ is the label's 0.
        {"无能量", kSolid, {{"蛋白质", 1.0}}, Status::Met},
        {"无能量", kSolid, {{"蛋白质", 1.1}}, Status::Near},  // 18.7 kJ: 19
        {"无能量", kSolid, {{"蛋白质", 1.3}}, Status::No},    // 22 kJ
        {"无能量", kLiquid, {{"蛋白质", 1.1}}, Status::Near},
        // 低能量 ≤ 170 kJ/100 g, ≤ 80 kJ/100 mL, fat at most 50 % of the energy.
        {"低能量", kSolid, {{"碳水化合物", 10.0}}, Status::Met},                 // 170 kJ
        {"低能量", kSolid, {{"碳水化合物", 10.1}}, Status::Near},                // 172 kJ
        {"低能量", kSolid, {{"脂肪", 2.2}, {"碳水化合物", 5.1}}, Status::Met},   // 168 kJ, fat 48.4 %
        {"低能量", kSolid, {{"脂肪", 2.3}, {"碳水化合物", 5.0}}, Status::Near},  // 170 kJ, fat 50.1 %
        {"低能量", kSolid, {{"脂肪", 4.0}, {"碳水化合物", 1.0}}, Status::No},    // 165 kJ, fat 89.7 %
        {"低能量", kLiquid, {{"碳水化合物", 4.7}}, Status::Met},                 // 80 kJ
        {"低能量", kLiquid, {{"碳水化合物", 4.8}}, Status::Near},                // 82 kJ
        {"低能量", kLiquid, {{"碳水化合物", 5.8}}, Status::No},                  // 99 kJ
        // 低蛋白质: protein at most 5 % of the energy.
        {"低蛋白质", kSolid, {{"蛋白质", 1.0}, {"碳水化合物", 19.0}}, Status::Met},   // 17 of 340 kJ
        {"低蛋白质", kSolid, {{"蛋白质", 1.1}, {"碳水化合物", 19.0}}, Status::Near},  // 18.7 of 342 kJ
        {"低蛋白质", kSolid, {{"蛋白质", 2.0}, {"碳水化合物", 19.0}}, Status::No},
        {"低蛋白质", kLiquid, {{"蛋白质", 1.0}, {"碳水化合物", 19.0}}, Status::Met},
        // 蛋白质来源 ≥ 10 % NRV/100 g (6 g), ≥ 5 % NRV/100 mL (3 g) or ≥ 5 % NRV/420 kJ (3 g).
        {"蛋白质来源", kSolid, {{"蛋白质", 6.0}, {"脂肪", 40.0}}, Status::Met},
        {"蛋白质来源", kSolid, {{"蛋白质", 5.9}, {"脂肪", 40.0}}, Status::Near},
        {"蛋白质来源", kSolid, {{"蛋白质", 4.7}, {"脂肪", 40.0}}, Status::No},
        {"蛋白质来源", kSolid, {{"蛋白质", 3.0}, {"碳水化合物", 21.7}}, Status::Met},   // 3 g in 420 kJ
        {"蛋白质来源", kSolid, {{"蛋白质", 2.9}, {"碳水化合物", 21.8}}, Status::Near},  // 2.9 g in 420 kJ
        {"蛋白质来源", kLiquid, {{"蛋白质", 3.0}, {"脂肪", 40.0}}, Status::Met},
        {"蛋白质来源", kLiquid, {{"蛋白质", 2.9}, {"脂肪", 40.0}}, Status::Near},
        // 高蛋白 ≥ 20 % NRV/100 g (12 g), ≥ 10 % NRV/100 mL (6 g) or ≥ 10 % NRV/420 kJ.
        {"高蛋白", kSolid, {{"蛋白质", 12.0}, {"脂肪", 40.0}}, Status::Met},
        {"高蛋白", kSolid, {{"蛋白质", 11.9}, {"脂肪", 40.0}}, Status::Near},
        {"高蛋白", kLiquid, {{"蛋白质", 6.0}, {"脂肪", 40.0}}, Status::Met},
        {"高蛋白", kLiquid, {{"蛋白质", 5.9}, {"脂肪", 40.0}}, Status::Near},
        {"高蛋白", kSolid, {{"蛋白质", 6.0}, {"碳水化合物", 18.7}}, Status::Met},  // 6 g in 420 kJ
        // 无脂肪 ≤ 0.5 g; 低脂肪 ≤ 3 g/100 g, ≤ 1.5 g/100 mL.
        {"无脂肪", kSolid, {{"脂肪", 0.4}}, Status::Met},
        {"无脂肪", kSolid, {{"脂肪", 0.5}}, Status::Met},
        {"无脂肪", kSolid, {{"脂肪", 0.6}}, Status::Near},
        {"无脂肪", kLiquid, {{"脂肪", 0.7}}, Status::No},
        {"低脂肪", kSolid, {{"脂肪", 3.0}}, Status::Met},
        {"低脂肪", kSolid, {{"脂肪", 3.1}}, Status::Near},
        {"低脂肪", kSolid, {{"脂肪", 3.7}}, Status::No},
        {"低脂肪", kLiquid, {{"脂肪", 1.5}}, Status::Met},
        {"低脂肪", kLiquid, {{"脂肪", 1.6}}, Status::Near},
        {"低脂肪", kLiquid, {{"脂肪", 1.9}}, Status::No},
        // Per 100 mL of a liquid of 1.03 g/mL: 1.5038 g and 1.5553 g.
        {"低脂肪", ProductState{true, 1.03}, {{"脂肪", 1.46}}, Status::Met},
        {"低脂肪", ProductState{true, 1.03}, {{"脂肪", 1.51}}, Status::Near},
        // 无饱和脂肪 ≤ 0.1 g; 低饱和脂肪 ≤ 1.5 g/100 g, ≤ 0.75 g/100 mL and at most 10 % of the energy.
        {"无饱和脂肪", kSolid, {{"饱和脂肪", 0.1}}, Status::Met},
        {"无饱和脂肪", kSolid, {{"饱和脂肪", 0.2}}, Status::No},
        {"低饱和脂肪", kSolid, {{"饱和脂肪", 1.5}, {"脂肪", 1.5}, {"碳水化合物", 50.0}}, Status::Met},
        {"低饱和脂肪", kSolid, {{"饱和脂肪", 1.6}, {"脂肪", 1.6}, {"碳水化合物", 50.0}}, Status::Near},
        {"低饱和脂肪", kSolid, {{"饱和脂肪", 1.5}, {"脂肪", 1.5}}, Status::No},  // 99 % of 56 kJ
        {"低饱和脂肪", kLiquid, {{"饱和脂肪", 0.7}, {"脂肪", 0.7}, {"碳水化合物", 20.0}}, Status::Met},
        {"低饱和脂肪", kLiquid, {{"饱和脂肪", 0.8}, {"脂肪", 0.8}, {"碳水化合物", 20.0}}, Status::Near},
        {"低饱和脂肪",
         kLiquid,
         {{"饱和脂肪", 0.8}, {"脂肪", 0.8}, {"碳水化合物", 10.0}},
         Status::No},  // 14.8 %
        // 无糖 ≤ 0.5 g; 低糖 ≤ 5 g.
        {"无糖", kSolid, {{"糖", 0.5}}, Status::Met},
        {"无糖", kSolid, {{"糖", 0.6}}, Status::Near},
        {"无糖", kLiquid, {{"糖", 0.6}}, Status::Near},
        {"低糖", kSolid, {{"糖", 5.0}}, Status::Met},
        {"低糖", kSolid, {{"糖", 5.1}}, Status::Near},
        {"低糖", kLiquid, {{"糖", 6.1}}, Status::No},
        // 无钠 ≤ 5 mg; 极低钠 ≤ 40 mg; 低钠 ≤ 120 mg.
        {"无钠", kSolid, {{"钠", 5.0}}, Status::Met},  // the label's 0
        {"无钠", kSolid, {{"钠", 5.4}}, Status::Met},  // 5 mg
        {"无钠", kSolid, {{"钠", 6.0}}, Status::Near},
        {"无钠", kLiquid, {{"钠", 7.0}}, Status::No},
        {"极低钠", kSolid, {{"钠", 40.0}}, Status::Met},
        {"极低钠", kSolid, {{"钠", 41.0}}, Status::Near},
        {"低钠", kSolid, {{"钠", 120.0}}, Status::Met},
        {"低钠", kLiquid, {{"钠", 121.0}}, Status::Near},
        {"低钠", kSolid, {{"钠", 145.0}}, Status::No},
    };
    for (const Case& c : cases) {
        std::string values;
        for (const auto& [key, value] : c.values)
            values += std::string(key) + " " + std::to_string(value) + " ";
        // Many cases share a claim, so the trace adds the state and the values to tell them apart.
        SCOPED_TRACE(std::string(c.claim) + (c.state.liquid ? " liquid: " : " solid: ") + values);
        EXPECT_STREQ(
            text_of(status_of(content_claims(figures_of(c.values), c.state), QString::fromUtf8(c.claim))),
            text_of(c.expected));
    }
}

// A condition that fails by a wide margin gets neither suffix, which keeps it distinct from a near
// one in the expected strings.
std::vector<std::string> conditions_of(const ClaimResult& r) {
    std::vector<std::string> out;
    for (const ConditionResult& c : r.conditions)
        out.push_back(c.condition.toStdString() + " | " + c.value.toStdString() + (c.met ? " | met" : "") +
                      (c.near ? " | near" : ""));
    return out;
}

// The pointer refers into the list passed in, so the report must outlive it. Callers that read
// through the result therefore keep the report in a variable.
const ClaimResult* find(const std::vector<ClaimResult>& list, const char* name) {
    for (const ClaimResult& r : list)
        if (r.name == QString::fromUtf8(name)) return &r;
    return nullptr;
}

TEST(ContentClaims, AProductAt3gFatMeetsLowFatAndOneAt3Point1gIsANearMiss) {
    // The 60 g of carbohydrate and 300 mg of sodium keep the energy and sodium claims out of
    // reach, so fat is what changes between the two products.
    const ClaimReport low =
        content_claims(figures_of({{"脂肪", 3.0}, {"碳水化合物", 60.0}, {"钠", 300}}), kSolid);
    const ClaimResult* met = find(low.met, "低脂肪");
    ASSERT_NE(met, nullptr);
    // The limit is inclusive: 3.0 g against ≤ 3 g is met, and the value is printed with the
    // label's one decimal.
    EXPECT_EQ(conditions_of(*met), (std::vector<std::string>{"脂肪≤3g/100g | 3.0g/100g | met"}));
    EXPECT_EQ(met->wordings, QStringList{QStringLiteral("低脂肪")});

    const ClaimReport over =
        content_claims(figures_of({{"脂肪", 3.1}, {"碳水化合物", 60.0}, {"钠", 300}}), kSolid);
    EXPECT_EQ(find(over.met, "低脂肪"), nullptr);
    const ClaimResult* near = find(over.near_misses, "低脂肪");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(conditions_of(*near), (std::vector<std::string>{"脂肪≤3g/100g | 3.1g/100g | near"}));
    // 无脂肪 (≤ 0.5 g) is far from 3.1 g: no near miss.
    EXPECT_EQ(find(over.near_misses, "无脂肪"), nullptr);
    // A near miss is an ordinary result; the refusal text is kept for products that cannot be
    // judged.
    EXPECT_TRUE(over.refusal.isEmpty());

    // Every condition text and value, in the edition's order.
    std::vector<std::string> met_names;
    // Nutrients left at 0 meet their claims too: no protein gives 低蛋白质, and no sugar gives both 无糖
    // and 低糖. Comparing whole vectors also fixes the order of the list.
    for (const ClaimResult& r : over.met) met_names.push_back(r.name.toStdString());
    EXPECT_EQ(met_names, (std::vector<std::string>{"低蛋白质", "无饱和脂肪", "低饱和脂肪", "无糖", "低糖"}));
}

TEST(ContentClaims, ConditionTextsNameTheLimitAndTheProductsValue) {
    const ClaimReport protein = content_claims(figures_of({{"蛋白质", 5.9}, {"脂肪", 40.0}}), kSolid);
    const ClaimResult* source = find(protein.near_misses, "蛋白质来源");
    ASSERT_NE(source, nullptr);
    // One claim can have several permitted wordings, and the result carries them together.
    // check_claim accepts the second one as well, as the ticked 含有蛋白质 shows further down.
    EXPECT_EQ(source->wordings, (QStringList{QStringLiteral("蛋白质来源"), QStringLiteral("含有蛋白质")}));
    // Alternatives joined by 或 form a single condition, and one near alternative is enough to make
    // it near. Here 5.9 g is close to 6 g, although 5.9 × 420 / 1580 = 1.57 g is far from 3 g.
    EXPECT_EQ(conditions_of(*source),
              (std::vector<std::string>{"蛋白质≥6g/100g（10%NRV），或≥3g/420kJ（5%NRV） | "
                                        "5.9g/100g，1.57g/420kJ | near"}));
    const ClaimReport energy = content_claims(figures_of({{"脂肪", 2.3}, {"碳水化合物", 5.0}}), kSolid);
    const ClaimResult* low = find(energy.near_misses, "低能量");
    ASSERT_NE(low, nullptr);
    // The share is taken of the label's energy, not of the unrounded sum. Fat supplies 2.3 × 37 =
    // 85.1 kJ and the sum is 170.1 kJ, which the label gives as 170: 85.1 / 170 is 50.1 %, while
    // 85.1 / 170.1 would print as 50.0 %. The same rounding lets the energy condition be met.
    EXPECT_EQ(conditions_of(*low), (std::vector<std::string>{"能量≤170kJ/100g | 170kJ/100g | met",
                                                             "脂肪供能≤总能量的50% | 50.1% | near"}));
    const ClaimReport liquid = content_claims(
        figures_of({{"饱和脂肪", 0.8}, {"脂肪", 0.8}, {"碳水化合物", 20.0}}), ProductState{true, 1.0});
    const ClaimResult* saturated = find(liquid.near_misses, "低饱和脂肪");
    ASSERT_NE(saturated, nullptr);
    // A claim is a near miss when one condition is near and the others are met. The saturated fat
    // supplies 0.8 × 37 = 29.6 kJ of 370 kJ, which is 8.0 %.
    EXPECT_EQ(conditions_of(*saturated), (std::vector<std::string>{"饱和脂肪≤0.75g/100mL | 0.8g/100mL | near",
                                                                   "饱和脂肪供能≤总能量的10% | 8.0% | met"}));
}

TEST(ContentClaims, NoClaimsWithoutATableOrWithoutADensity) {
    // Figures without a table are refused with a reason; treating them as zeros would make claims
    // such as 无脂肪 appear to be met.
    EXPECT_EQ(content_claims(NutritionFigures{}, kSolid).refusal,
              QStringLiteral("没有营养成分表，无法判断营养声称"));
    // NaN needs its own case because it compares false with everything, so a test for density ≤ 0
    // alone would let it through.
    for (double density : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const ClaimReport r = content_claims(figures_of({{"脂肪", 1.0}}), ProductState{true, density});
        EXPECT_EQ(r.refusal, QStringLiteral("液体须填写大于0的密度（g/mL）"));
        EXPECT_TRUE(r.met.empty());
    }
}

TEST(ContentClaims, ATickedClaimIsCheckedAgainWithTheReasonWhenItFails) {
    struct Case {
        const char* claim;
        ProductState state;
        Values values;
        const char* reason;  // "": still met
    };
    // A near miss counts as failed here, as 3.1 g of fat shows. The reason quotes the wording that
    // was ticked, such as 不含脂肪, and lists the failed conditions alone: with 4.0 g of fat and 1.0 g
    // of carbohydrate the energy of 165 kJ is fine and goes unmentioned, while 2.0 g of
    // carbohydrate brings 182 kJ and both conditions appear. An unusable density returns its
    // refusal text without the claim's name.
    const Case cases[] = {
        {"低脂肪", kSolid, {{"脂肪", 3.0}}, ""},
        {"低脂肪", kSolid, {{"脂肪", 3.1}}, "“低脂肪”已不满足：脂肪≤3g/100g，本品3.1g/100g"},
        {"低脂肪", kLiquid, {{"脂肪", 1.6}}, "“低脂肪”已不满足：脂肪≤1.5g/100mL，本品1.6g/100mL"},
        {"不含脂肪", kSolid, {{"脂肪", 0.6}}, "“不含脂肪”已不满足：脂肪≤0.5g/100g，本品0.6g/100g"},
        {"含有蛋白质", kSolid, {{"蛋白质", 3.0}, {"碳水化合物", 21.7}}, ""},
        {"低能量",
         kSolid,
         {{"脂肪", 4.0}, {"碳水化合物", 1.0}},
         "“低能量”已不满足：脂肪供能≤总能量的50%，本品89.7%"},
        {"低能量",
         kSolid,
         {{"脂肪", 4.0}, {"碳水化合物", 2.0}},
         "“低能量”已不满足：能量≤170kJ/100g，本品182kJ/100g；脂肪供能≤总能量的50%，本品81.3%"},
        {"零添加糖", kSolid, {{"糖", 0.0}}, "“零添加糖”不是GB 28050-2025的营养声称"},
        {"低脂肪", ProductState{true, 0.0}, {{"脂肪", 1.0}}, "液体须填写大于0的密度（g/mL）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        // Content claims need no reference recipe, so null is passed for it.
        const ClaimCheck check =
            check_claim(QString::fromUtf8(c.claim), figures_of(c.values), c.state, nullptr);
        // The first character is the terminator when no reason is expected, so one field states
        // both the verdict and the text.
        EXPECT_EQ(check.met, *c.reason == 0);
        EXPECT_EQ(check.reason.toStdString(), c.reason);
    }
    EXPECT_EQ(check_claim(QStringLiteral("低脂肪"), NutritionFigures{}, kSolid, nullptr).reason,
              QStringLiteral("没有营养成分表，无法判断营养声称"));
    // The edition comes from the figures, and a claim is looked up among that edition's names: 低糖
    // is known in the 2025 edition but not in the 2011 one.
    EXPECT_EQ(
        check_claim(QStringLiteral("低糖"), figures_of({{"脂肪", 1.0}}, Edition::Gb2011), kSolid, nullptr)
            .reason,
        QStringLiteral("“低糖”不是GB 28050-2011的营养声称"));
}

// The fat example: rounded per line, its fat is "0" and it would meet 无脂肪;
// rounded once it has 4.9 g, and the ticked claim is refused.
TEST(ContentClaims, TheFatHiddenByRoundingPerLineDoesNotEscapeTheClaimOnceRoundedOnce) {
    // Each line holds 10 g × 4.9 / 100 = 0.49 g of fat, which is rounded to 0 on its own. The ten
    // lines weigh 100 g, so the unrounded sum is 4.9 g per 100 g.
    std::vector<FormulaLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back(make_line(QStringLiteral("油料%1").arg(i), {"0", "4.9", "0", "0", "0", "0"}, 10));
    const NutritionFigures per_line = nutrition_figures(lines, QString());
    const NutritionFigures once =
        nutrition_figures(lines, QString(), NutritionOptions{Edition::Gb2025, RoundingStage::Once});
    // The reports are temporaries here, which is fine because the pointer is compared with null
    // and not read through.
    EXPECT_NE(find(content_claims(per_line, kSolid).met, "无脂肪"), nullptr);
    EXPECT_EQ(find(content_claims(once, kSolid).met, "无脂肪"), nullptr);
    EXPECT_EQ(check_claim(QStringLiteral("无脂肪"), once, kSolid, nullptr).reason,
              QStringLiteral("“无脂肪”已不满足：脂肪≤0.5g/100g，本品4.9g/100g"));
}

// Writes a row as key, value/reference and difference, followed by the offered claim if there is
// one, so a row without a claim ends at its difference.
std::vector<std::string> compared(const std::vector<ComparisonRow>& rows) {
    std::vector<std::string> out;
    for (const ComparisonRow& r : rows)
        out.push_back(r.key.toStdString() + " " + number_text(r.value).toStdString() + "/" +
                      number_text(r.reference).toStdString() + " " + r.difference.toStdString() +
                      (r.claim.isEmpty() ? "" : " " + r.claim.toStdString()));
    return out;
}

TEST(ComparisonClaims, RelativeDifferencesOfferAClaimFrom25Percent) {
    const NutritionFigures product =
        figures_of({{"蛋白质", 9.5}, {"脂肪", 15.0}, {"碳水化合物", 10.0}, {"钠", 300}});
    const NutritionFigures reference =
        figures_of({{"蛋白质", 14.2}, {"脂肪", 20.0}, {"饱和脂肪", 2.0}, {"碳水化合物", 10.1}, {"钠", 200}});
    // Differences come from the label values. The product's 886.5 kJ goes to the even 886 and the
    // reference has 1153, so the result is 267 / 1153 = 23.2 %, too little for a claim; the
    // unrounded energies would give 23.1 %. Exactly 25.0 % is enough, as fat shows.
    EXPECT_EQ(compared(comparison_claims(product, reference, kSolid)),
              (std::vector<std::string>{
                  "能量 886/1153 减少23.2%", "蛋白质 9.5/14.2 减少33.1% 蛋白质减少33%",
                  "脂肪 15.0/20.0 减少25.0% 脂肪减少25%", "饱和脂肪 0/2.0 减少100.0% 饱和脂肪减少100%",
                  "碳水化合物 10.0/10.1 减少1.0%", "糖 0/0 相同", "钠 300/200 增加50.0% 钠增加50%"}));
    // Swapping the two changes the divisor, so energy now differs by 267 / 886 = 30.1 % and gets a
    // claim. Protein differs by 49.47 %, shown as 49.5 % but offered as 49 %, so the claim does
    // not overstate it. A reference of 0 cannot be divided by, yet 0 against 0 is still reported
    // as equal.
    EXPECT_EQ(compared(comparison_claims(reference, product, kSolid)),
              (std::vector<std::string>{
                  "能量 1153/886 增加30.1% 能量增加30%", "蛋白质 14.2/9.5 增加49.5% 蛋白质增加49%",
                  "脂肪 20.0/15.0 增加33.3% 脂肪增加33%", "饱和脂肪 2.0/0 参照配方为0，无法比较",
                  "碳水化合物 10.1/10.0 增加1.0%", "糖 0/0 相同", "钠 200/300 减少33.3% 钠减少33%"}));
    // Just under 25 %: no claim.
    const NutritionFigures less = figures_of({{"脂肪", 15.1}});
    // Index 2 is the fat row, after energy and protein.
    EXPECT_EQ(compared(comparison_claims(less, reference, kSolid))[2], "脂肪 15.1/20.0 减少24.5%");
    // A reference without a table, or one of another edition, gives no rows at all.
    EXPECT_TRUE(comparison_claims(product, NutritionFigures{}, kSolid).empty());
    EXPECT_TRUE(comparison_claims(product, figures_of({}, Edition::Gb2011), kSolid).empty());
}

TEST(ComparisonClaims, ATickedComparisonClaimIsCheckedAgainstTheReference) {
    const NutritionFigures reference = figures_of({{"脂肪", 20.0}, {"钠", 200}});
    struct Case {
        const char* claim;
        Values values;
        const char* reason;  // "": still met
    };
    // The percentage in a claim is a minimum: a reduction of 25.0 % still supports 脂肪减少20% but not
    // 脂肪减少30%. The direction counts as well, so sodium going from 200 to 300 mg fails 钠减少50% and
    // meets 钠增加50%. Sugar is left out of the reference and is therefore 0, which leaves nothing to
    // compare with.
    const Case cases[] = {
        {"脂肪减少25%", {{"脂肪", 15.0}}, ""},
        {"脂肪减少20%", {{"脂肪", 15.0}}, ""},
        {"脂肪减少25%", {{"脂肪", 15.1}}, "“脂肪减少25%”已不满足：与参照配方相比，脂肪减少24.5%"},
        {"脂肪减少30%", {{"脂肪", 15.0}}, "“脂肪减少30%”已不满足：与参照配方相比，脂肪减少25.0%"},
        {"钠减少50%", {{"钠", 300}}, "“钠减少50%”已不满足：与参照配方相比，钠增加50.0%"},
        {"钠增加50%", {{"钠", 300}}, ""},
        {"糖减少30%", {{"糖", 1.0}}, "“糖减少30%”已不满足：参照配方的糖为0，无法比较"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        const ClaimCheck check =
            check_claim(QString::fromUtf8(c.claim), figures_of(c.values), kSolid, &reference);
        EXPECT_EQ(check.met, *c.reason == 0);
        EXPECT_EQ(check.reason.toStdString(), c.reason);
    }
    // A missing reference and a reference without a table have different messages, since the first
    // asks for a choice and the second says that the chosen recipe cannot be used.
    EXPECT_EQ(
        check_claim(QStringLiteral("脂肪减少25%"), figures_of({{"脂肪", 15.0}}), kSolid, nullptr).reason,
        QStringLiteral("“脂肪减少25%”需要参照配方，尚未选择参照配方"));
    const NutritionFigures no_table;
    EXPECT_EQ(
        check_claim(QStringLiteral("脂肪减少25%"), figures_of({{"脂肪", 15.0}}), kSolid, &no_table).reason,
        QStringLiteral("参照配方没有营养成分表，无法比较"));
    // Not a comparison claim: no percent, a leading 0, a nutrient the edition lacks.
    for (const char* text : {"脂肪减少%", "脂肪减少025%", "反式脂肪减少30%"})
        EXPECT_EQ(
            check_claim(QString::fromUtf8(text), figures_of({{"脂肪", 15.0}}), kSolid, &reference).reason,
            QStringLiteral("“") + QString::fromUtf8(text) + QStringLiteral("”不是GB 28050-2025的营养声称"));
}

}  // namespace
