#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "ingredients/field_map.h"

namespace heheng {

// One of the eight allergen categories that a label declares: the short
// name kept in the ingredient table and shown where room is short, the name
// that the label prints, and the foods that the category covers (for the
// dialogs' tool tips; the label prints the name alone).
struct AllergenCategory {
    QString short_name;
    QString label_name;
    QString examples;
};

// The eight categories in their fixed order: 麸质谷物, 甲壳类, 鱼类, 蛋类, 花生,
// 大豆, 乳, 坚果.
const std::vector<AllergenCategory>& ALLERGEN_CATEGORIES();

// The word of the ingredient table for "none of the eight": "无".
QString no_allergen_text();

// A set of allergen categories (indices into ALLERGEN_CATEGORIES); its names
// are always listed in the categories' order.
class AllergenSet {
public:
    AllergenSet() = default;

    // The category of a short name, or -1.
    static int category_of(const QString& short_name);

    bool empty() const { return bits_ == 0; }
    bool contains(int category) const { return (bits_ >> category) & 1u; }
    void add(int category) { bits_ = static_cast<std::uint8_t>(bits_ | (1u << category)); }
    AllergenSet united(AllergenSet other) const { return from_bits(bits_ | other.bits_); }
    AllergenSet without(AllergenSet other) const { return from_bits(bits_ & ~other.bits_); }

    QStringList short_names() const;
    QStringList label_names() const;
    // The text of the set in the ingredient table: the short names joined by
    // "、" ("蛋类、乳"), or "无" for the empty set.
    QString text() const;

    friend bool operator==(AllergenSet a, AllergenSet b) { return a.bits_ == b.bits_; }
    friend bool operator!=(AllergenSet a, AllergenSet b) { return a.bits_ != b.bits_; }

private:
    static AllergenSet from_bits(unsigned bits) {
        AllergenSet s;
        s.bits_ = static_cast<std::uint8_t>(bits);
        return s;
    }
    std::uint8_t bits_ = 0;
};

// What an allergen field of the ingredient table says.
struct AllergenReading {
    enum class State {
        NotRecorded,  // missing, empty or blank
        Recorded,     // "无" (the empty set) or short names joined by "、"
        Invalid,      // a word that is no short name, or "无" beside a category
    };
    State state = State::NotRecorded;
    AllergenSet set;   // when Recorded
    QString bad_word;  // when Invalid: the first word at fault
};

// Reads an allergen field: words separated by "、", each trimmed (empty
// words between two separators are passed over).
AllergenReading read_allergen_field(const Field& field);

// The refusal of an invalid reading of the field `column`, without the
// food's heading: "致敏物质中的“鸡蛋”不是致敏物质类别，只能填写：麸质谷物、…、坚果，或“无”！",
// or "致敏物质中的“无”不能与其他类别同时填写！".
QString allergen_field_problem(const QString& column, const AllergenReading& reading);

}  // namespace heheng
