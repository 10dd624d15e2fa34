#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/number.h"

namespace heheng {

// The label rule of one nutrient: the value is the integer 0 within the zero
// limit, otherwise it is rounded half to even to `decimals` places (0: an
// integer, 1: a double with one decimal).
struct LabelRule {
    double zero_limit = 0.0;
    bool limit_inclusive = false;  // true: x <= limit is 0; false: x < limit is 0
    int decimals = 0;
};

// One nutrient of the label: key, the ingredient column holding its amount
// per 100 g, its unit and its label rule, with the figures of the rule as
// the standard writes them, the NRV reference text and the row it takes.
struct NutrientFormat {
    QString key;
    QString column;
    QString unit;
    LabelRule rule;
    QString unit_word;      // the unit in words, for the text format: 千焦, 克, 毫克
    Number interval;        // the rounding interval: 1, 0.1
    Number zero_limit;      // the "0" limit: 17, 0.5
    QString nrv;            // the NRV reference text: "8400", "-" for none
    bool sub_item = false;  // a row under the row above it (—饱和脂肪 under 脂肪)
};

// A nutrient that energy is computed from, with the energy of one unit of it.
struct EnergyFactor {
    QString key;
    Number kj_per_unit;
};

// One condition of a content claim, on the label values per 100 g of a
// solid or per 100 mL of a liquid.
struct ClaimCondition {
    enum class Kind {
        AtMost,            // the content is at most `solid` / `liquid` (the nutrient's unit)
        NrvAtLeast,        // the content is at least `solid` / `liquid` % of the NRV, or at
                           // least `per_energy_percent` % of the NRV per `per_energy_kj` kJ
        EnergyShareAtMost  // the nutrient, at the energy factor of `factor_of`, gives at
                           // most `share_percent` % of the energy
    };
    Kind kind = Kind::AtMost;
    QString nutrient;
    Number solid;
    Number liquid;
    Number per_energy_kj;  // 0: no alternative per energy
    Number per_energy_percent;
    QString factor_of;
    Number share_percent;
};

// A content claim: its wordings (the first is its name: "无脂肪", then
// "不含脂肪") and the conditions that must all hold.
struct ContentClaimRule {
    QStringList names;
    std::vector<ClaimCondition> conditions;
};

// Comparison claims: offered where a nutrient differs from the reference
// food by at least `min_difference_percent` %, worded with `decrease` or
// `increase` ("脂肪减少30%").
struct ComparisonClaimRule {
    Number min_difference_percent;
    QString decrease;
    QString increase;
};

// The editions of the labelling standard whose rules the program holds.
enum class Edition { Gb2025, Gb2011 };

// Everything a rule of the label depends on, for one edition of the
// standard: the nutrients in table order with their units, rounding
// intervals, "0" limits and NRVs, the energy factors, how a 0 row is
// written, the sentence under the table and the conditions of the claims.
// Read from the edition's data file, which the program carries compiled in.
class LabelEdition {
public:
    // Reads and checks an edition file: the members and their kinds, known
    // ingredient columns, intervals of 1, 0.1, 0.01 or 0.001 with "0" limits
    // on them, valid NRV texts, energy factors of listed nutrients, claims
    // about listed nutrients with limits rising from claim to claim ("无"
    // below "低"). Nullopt, with every fault found in *errors, when it fails.
    static std::optional<LabelEdition> from_json(const QByteArray& bytes, QStringList* errors);

    const QString& id() const { return id_; }              // "2025"
    const QString& standard() const { return standard_; }  // "GB 28050-2025"
    // The nutrients in table order.
    const std::vector<NutrientFormat>& nutrients() const { return nutrients_; }
    // The position of a nutrient in table order, or -1.
    int index_of(const QString& key) const;
    // The nutrient of this key, or nullptr.
    const NutrientFormat* find(const QString& key) const;
    // The position of energy, which is computed from the energy factors.
    size_t energy_index() const { return energy_index_; }
    // The nutrients that energy is computed from, in the order of the sum.
    const std::vector<EnergyFactor>& energy_factors() const { return energy_factors_; }
    // Whether a row whose value is 0 writes the unit after the "0" ("0g").
    bool zero_shows_unit() const { return zero_shows_unit_; }
    // The sentence under the table; empty for none.
    const QString& warning_sentence() const { return warning_sentence_; }
    const std::vector<ContentClaimRule>& content_claims() const { return content_claims_; }
    // A claim that is not met counts as a near miss when each condition it
    // fails is missed by at most this share of its limit.
    const Number& near_miss_percent() const { return near_miss_percent_; }
    const ComparisonClaimRule& comparison_claims() const { return comparison_claims_; }

private:
    QString id_;
    QString standard_;
    std::vector<NutrientFormat> nutrients_;
    size_t energy_index_ = 0;
    std::vector<EnergyFactor> energy_factors_;
    bool zero_shows_unit_ = false;
    QString warning_sentence_;
    std::vector<ContentClaimRule> content_claims_;
    Number near_miss_percent_;
    ComparisonClaimRule comparison_claims_;
};

// The rules of an edition (GB 28050-2025 unless named).
const LabelEdition& label_edition(Edition edition = Edition::Gb2025);
// The editions, newest first.
const std::vector<Edition>& label_editions();
// The folder of the compiled-in edition files (":/label_rules").
QString label_rules_folder();
// The edition's id as its file gives it ("2025"), and the edition of an id.
QString edition_id(Edition edition);
std::optional<Edition> edition_from_id(const QString& id);

}  // namespace heheng
