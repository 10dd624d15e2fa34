/*
 * Judges which claims a product may carry: content claims against the edition's limits, and
 * increases or decreases against a reference formula. Each public function first gets label values
 * per 100 g or per 100 mL from claim_values, which also supplies the refusal text. Content claims
 * then go through a Judge, which tests one condition at a time, and judge_claim, which combines
 * the results. Comparisons go through difference_text, which yields both the displayed wording and
 * the whole percent. check_claim parses a claim's text back into one of these two forms and reuses
 * the same tests, so offering a claim and checking it later agree.
 */
#include "formula/nutrition_claims.h"

#include <cmath>

#include "common/number_text.h"
#include "formula/nutrition_table.h"

namespace heheng {

namespace {

// Claims compare label values with the limits of the edition. Both are
// decimals of at most three places (the edition's check sees to it), so
// they are compared as whole thousandths: exactly, where the doubles of two
// equal decimals times a factor might differ in their last bit.
double milli(double v) {
    // 3.1 becomes 3100. The product with 1000.0 need not be a whole number as a double, and the
    // rounding removes that remainder.
    return std::round(v * 1000.0);
}
double milli(const Number& n) {
    return milli(n.value());
}

// A figure as the conditions write it: whole numbers without decimals ("6"),
// others in their shortest form ("0.75").
QString figure_text(double v) {
    // The bound keeps the cast to long long within range. Larger whole numbers, and infinity,
    // which also equals its own trunc, take the shortest form instead.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return int_text(static_cast<long long>(v));
    return double_text(v);
}

QString basis_text(const ProductState& state) {
    return state.liquid ? QStringLiteral("100mL") : QStringLiteral("100g");
}

// The label values and the rules that a claim is judged by.
class Judge {
public:
    // Keeps references only, so the edition, the values and the state must outlive the Judge. The
    // values must be in the edition's table order, since they are looked up by the edition's
    // index.
    Judge(const LabelEdition& edition, const std::vector<Number>& values, const ProductState& state)
        : edition_(edition), values_(values), state_(state) {}

    ConditionResult judge(const ClaimCondition& c) const {
        switch (c.kind) {
            case ClaimCondition::Kind::AtMost:
                return at_most(c);
            case ClaimCondition::Kind::NrvAtLeast:
                return nrv_at_least(c);
            case ClaimCondition::Kind::EnergyShareAtMost:
                return energy_share(c);
        }
        // Reached only by a kind outside the cases above; the default result is neither met nor
        // near.
        return ConditionResult{};
    }

    // The key must belong to the edition, because its index is used without a range check.
    const Number& value(const QString& key) const {
        return values_[static_cast<size_t>(edition_.index_of(key))];
    }
    const NutrientFormat& nutrient(const QString& key) const { return *edition_.find(key); }
    // A plain percentage, not in thousandths, so the near tests weigh it against 100.
    double margin() const { return edition_.near_miss_percent().value(); }
    const Number& energy_value() const { return values_[edition_.energy_index()]; }

    QString amount_text(const QString& key) const {
        return number_text(value(key)) + nutrient(key).unit + QLatin1Char('/') + basis_text(state_);
    }

private:
    ConditionResult at_most(const ClaimCondition& c) const {
        const NutrientFormat& f = nutrient(c.nutrient);
        const Number& limit = state_.liquid ? c.liquid : c.solid;
        const double v = milli(value(c.nutrient));
        const double l = milli(limit);
        ConditionResult r;
        r.condition =
            f.key + QStringLiteral("≤") + number_text(limit) + f.unit + QLatin1Char('/') + basis_text(state_);
        r.value = amount_text(c.nutrient);
        r.met = v <= l;
        // The excess may be at most margin percent of the limit, multiplied out to avoid a
        // division. With a limit of 3, a value of 3.1 and a margin of 5, 100 * 100 = 10000 is
        // within 3000 * 5 = 15000, so it is near. With a limit of 0 no excess is near.
        r.near = !r.met && (v - l) * 100.0 <= l * margin();
        return r;
    }

    // At least p % of the NRV per 100 g (100 mL): v * 100 >= p * NRV; or at
    // least q % of the NRV per K kJ: v * K * 100 >= q * NRV * energy.
    ConditionResult nrv_at_least(const ClaimCondition& c) const {
        const NutrientFormat& f = nutrient(c.nutrient);
        const double nrv = parse_nrv_value(f.nrv).value;
        const Number& percent = state_.liquid ? c.liquid : c.solid;
        const double v = milli(value(c.nutrient));
        const double p = milli(percent);
        const double full = 100.0;
        ConditionResult r;
        r.condition = f.key + QStringLiteral("≥") + figure_text(percent.value() * nrv / 100.0) + f.unit +
                      QLatin1Char('/') + basis_text(state_) + QStringLiteral("（") + number_text(percent) +
                      QStringLiteral("%NRV）");
        r.value = amount_text(c.nutrient);
        // v and p are both in thousandths, so that factor cancels out. For 20 % of an NRV of 60
        // the bound is 20000 * 60 = 1200000, which v * 100 reaches at v = 12000, a label value of
        // 12.
        r.met = v * full >= p * nrv;
        // The bound is lowered to (100 - margin) percent of itself, hence the second factor of
        // 100. With a margin of 5, the example above is near from 11.4. A met condition passes
        // this test too, until the flag is cleared at the end.
        r.near = v * full * full >= p * nrv * (full - margin());
        const double kj = c.per_energy_kj.value();
        // Only a kJ figure above 0 brings in the alternative per energy; meeting either test is
        // then enough.
        if (kj > 0) {
            const double q = milli(c.per_energy_percent);
            const double energy = energy_value().value();
            r.condition += QStringLiteral("，或≥") + figure_text(c.per_energy_percent.value() * nrv / 100.0) +
                           f.unit + QLatin1Char('/') + figure_text(kj) + QStringLiteral("kJ（") +
                           number_text(c.per_energy_percent) + QStringLiteral("%NRV）");
            // The displayed amount divides by the energy, so a product with energy 0 is judged by
            // the first test alone.
            if (energy > 0) {
                r.value += QStringLiteral("，") + fixed_text(value(c.nutrient).value() * kj / energy, 2) +
                           f.unit + QLatin1Char('/') + figure_text(kj) + QStringLiteral("kJ");
                // Energy stays in kJ, since v and q already carry the same factor of 1000. With an
                // NRV of 60, 10 % per 420 kJ and an energy of 840 kJ, a value of 12 just passes:
                // 12000 * 420 * 100 equals 10000 * 60 * 840.
                r.met = r.met || v * kj * full >= q * nrv * energy;
                r.near = r.near || v * kj * full * full >= q * nrv * energy * (full - margin());
            } else {
                r.value += QStringLiteral("，能量为0");
            }
        }
        // Cleared only after both tests, since one may meet the condition while the other is
        // merely near.
        r.near = r.near && !r.met;
        return r;
    }

    // The nutrient's energy (value * factor) at most s % of the energy:
    // v * factor * 100 <= s * energy.
    ConditionResult energy_share(const ClaimCondition& c) const {
        double factor = 0.0;
        // The factor is looked up by factor_of, not by the nutrient being judged, so a nutrient
        // can be weighed with the factor of another.
        for (const EnergyFactor& f : edition_.energy_factors())
            if (f.key == c.factor_of) factor = f.kj_per_unit.value();
        const double v = milli(value(c.nutrient));
        const double s = milli(c.share_percent);
        const double energy = milli(energy_value());
        const double full = 100.0 * 1000.0;  // percent, and the energy in thousandths
        ConditionResult r;
        r.condition =
            c.nutrient + QStringLiteral("供能≤总能量的") + number_text(c.share_percent) + QLatin1Char('%');
        // The share shown is rounded to one decimal and plays no part in the test below. Energy 0
        // needs its own text because it cannot be a divisor.
        if (energy > 0)
            r.value = fixed_text(value(c.nutrient).value() * factor / energy_value().value() * 100.0, 1) +
                      QLatin1Char('%');
        else
            r.value = v > 0 ? QStringLiteral("能量为0") : QStringLiteral("0%");
        // The right side has two values in thousandths and the left only one, so full carries an
        // extra 1000. For 2 g at 37 kJ/g in 370 kJ and a limit of 50 %, 2000 * 37 * 100000 = 7.4e9
        // is below 50000 * 370000 = 1.85e10. With energy 0 the right side is 0, so an amount that
        // yields energy fails.
        r.met = v * factor * full <= s * energy;
        r.near = !r.met && v * factor * full * 100.0 <= s * energy * (100.0 + margin());
        return r;
    }

    const LabelEdition& edition_;
    const std::vector<Number>& values_;
    const ProductState& state_;
};

// Both flags start true and each condition can only clear them, so a rule without conditions would
// count as met. The rule needs at least one name, as the first becomes the name of the result.
ClaimResult judge_claim(const Judge& judge, const ContentClaimRule& rule) {
    ClaimResult result{rule.names.front(), rule.names, true, true, {}};
    for (const ClaimCondition& c : rule.conditions) {
        ConditionResult r = judge.judge(c);
        result.met = result.met && r.met;
        // A met condition does not spoil a near miss; one that is neither met nor near does.
        result.near_miss = result.near_miss && (r.met || r.near);
        result.conditions.push_back(std::move(r));
    }
    result.near_miss = result.near_miss && !result.met;
    return result;
}

// A whole percent as a comparison claim states it: 1 to 6 digits, no leading 0.
bool is_whole_percent(const QString& digits) {
    if (digits.isEmpty() || digits.size() > 6 || digits.front() == QLatin1Char('0')) return false;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString no_table_refusal() {
    return QStringLiteral("没有营养成分表，无法判断营养声称");
}

// The label values the claims are judged by, or the refusal.
std::optional<std::vector<Number>> claim_values(const NutritionFigures& figures, const ProductState& state,
                                                QString* refusal) {
    if (figures.empty()) {
        *refusal = no_table_refusal();
        return std::nullopt;
    }
    const LabelBasis basis = state.liquid ? LabelBasis::per_100ml(state.density) : LabelBasis::per_100g();
    std::optional<std::vector<Number>> values = basis_label_values(figures, basis);
    // An empty table was dealt with above and the per 100 g basis is always valid, so a missing
    // result here can only come from the density.
    if (!values) *refusal = QStringLiteral("液体须填写大于0的密度（g/mL）");
    return values;
}

// The difference of a value from its reference, in the words of the
// comparison rows; the whole percent and the direction through the
// pointers when the reference is above 0.
QString difference_text(const LabelEdition& edition, const Number& value, const Number& reference,
                        double* whole_percent, bool* decrease) {
    const double v = milli(value);
    const double r = milli(reference);
    // This return and the next leave the pointers untouched, so the caller must set the percent to
    // 0 beforehand; that 0 then stands for no usable difference.
    if (!(r > 0)) return v > 0 ? QStringLiteral("参照配方为0，无法比较") : QStringLiteral("相同");
    if (v == r) return QStringLiteral("相同");
    // For a value of 2 and a reference of 3 this is 1000 * 100 = 100000. Divided by 3000 it gives
    // a whole percent of 33 and the text 33.3%.
    const double difference = std::fabs(v - r) * 100.0;
    *whole_percent = std::floor(difference / r);
    // The quotient of two whole numbers: a quotient just below a whole
    // number cannot round up to it, but check the product all the same.
    if (*whole_percent * r > difference) *whole_percent -= 1;
    *decrease = v < r;
    const ComparisonClaimRule& words = edition.comparison_claims();
    return (*decrease ? words.decrease : words.increase) + fixed_text(difference / r, 1) + QLatin1Char('%');
}

}  // namespace

ClaimReport content_claims(const NutritionFigures& figures, const ProductState& state) {
    ClaimReport report;
    const std::optional<std::vector<Number>> values = claim_values(figures, state, &report.refusal);
    if (!values) return report;
    const Judge judge(*figures.edition, *values, state);
    for (const ContentClaimRule& rule : figures.edition->content_claims()) {
        // Claims that are neither met nor near are dropped from the report.
        ClaimResult r = judge_claim(judge, rule);
        if (r.met)
            report.met.push_back(std::move(r));
        else if (r.near_miss)
            report.near_misses.push_back(std::move(r));
    }
    return report;
}

std::vector<ComparisonRow> comparison_claims(const NutritionFigures& figures,
                                             const NutritionFigures& reference, const ProductState& state) {
    QString refusal;
    const std::optional<std::vector<Number>> values = claim_values(figures, state, &refusal);
    const std::optional<std::vector<Number>> ref = claim_values(reference, state, &refusal);
    // The editions are compared by address, so both figures must point to the same LabelEdition
    // object. The loop below pairs the values by position, which fits only within one edition.
    if (!values || !ref || figures.edition != reference.edition) return {};
    const LabelEdition& edition = *figures.edition;
    const ComparisonClaimRule& words = edition.comparison_claims();
    std::vector<ComparisonRow> rows;
    for (size_t i = 0; i < values->size(); ++i) {
        double percent = 0;
        bool decrease = false;
        ComparisonRow row{edition.nutrients()[i].key, (*values)[i], (*ref)[i], QString(), QString()};
        row.difference = difference_text(edition, row.value, row.reference, &percent, &decrease);
        // percent is still 0 for equal values, a reference of 0 or a difference below 1 %, so none
        // of these is offered, whatever the edition's least difference.
        if (percent > 0 && percent >= words.min_difference_percent.value())
            row.claim = row.key + (decrease ? words.decrease : words.increase) + figure_text(percent) +
                        QLatin1Char('%');
        rows.push_back(std::move(row));
    }
    return rows;
}

ClaimCheck check_claim(const QString& claim, const NutritionFigures& figures, const ProductState& state,
                       const NutritionFigures* reference) {
    QString refusal;
    const std::optional<std::vector<Number>> values = claim_values(figures, state, &refusal);
    if (!values) return ClaimCheck{false, refusal};
    const LabelEdition& edition = *figures.edition;
    const QString quoted = QStringLiteral("“") + claim + QStringLiteral("”");

    for (const ContentClaimRule& rule : edition.content_claims()) {
        if (!rule.names.contains(claim)) continue;
        const ClaimResult r = judge_claim(Judge(edition, *values, state), rule);
        if (r.met) return ClaimCheck{true, QString()};
        QStringList failed;
        // The reason names only the conditions that fail, each with the product's own value.
        for (const ConditionResult& c : r.conditions)
            if (!c.met) failed << c.condition + QStringLiteral("，本品") + c.value;
        return ClaimCheck{false, quoted + QStringLiteral("已不满足：") + failed.join(QStringLiteral("；"))};
    }

    // A comparison claim: a nutrient, the word of its direction and a whole percent.
    const ComparisonClaimRule& words = edition.comparison_claims();
    for (const NutrientFormat& f : edition.nutrients()) {
        for (const QString& word : {words.decrease, words.increase}) {
            const QString head = f.key + word;
            // The head must stand at the very start, so a claim on 饱和脂肪 is not taken for one on
            // 脂肪.
            if (!claim.startsWith(head) || !claim.endsWith(QLatin1Char('%'))) continue;
            // What lies between the head and the percent sign: 脂肪减少30% leaves 30.
            const QString digits = claim.mid(head.size(), claim.size() - head.size() - 1);
            if (!is_whole_percent(digits)) continue;
            if (reference == nullptr)
                return ClaimCheck{false, quoted + QStringLiteral("需要参照配方，尚未选择参照配方")};
            for (const ComparisonRow& row : comparison_claims(figures, *reference, state)) {
                if (row.key != f.key) continue;
                double percent = 0;
                bool decrease = false;
                // The row holds its difference only as text, so the percent and the direction are
                // worked out again from its two values.
                difference_text(edition, row.value, row.reference, &percent, &decrease);
                // A non-empty row.claim means that the difference reaches the edition's least one.
                // The ticked percent may be lower than the present difference: at 33 %, a claim of
                // 30 % holds and one of 35 % does not.
                if (!row.claim.isEmpty() && decrease == (word == words.decrease) &&
                    percent >= digits.toDouble())
                    return ClaimCheck{true, QString()};
                if (row.reference.value() == 0)
                    return ClaimCheck{false, quoted + QStringLiteral("已不满足：参照配方的") + f.key +
                                                 QStringLiteral("为0，无法比较")};
                return ClaimCheck{
                    false, quoted + QStringLiteral("已不满足：与参照配方相比，") + f.key + row.difference};
            }
            // Reached when the comparison gives no rows. The formula's own values were obtained
            // above with the same state, so between figures of one edition it is the reference
            // that lacks a table.
            return ClaimCheck{false, QStringLiteral("参照配方没有营养成分表，无法比较")};
        }
    }
    return ClaimCheck{false,
                      quoted + QStringLiteral("不是") + edition.standard() + QStringLiteral("的营养声称")};
}

}  // namespace heheng
