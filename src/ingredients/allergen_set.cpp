/*
 * Converts between the text of an allergen field and a set of category bits. The category table
 * fixes the numbering: an entry's position is both its index and its bit, and the name lists
 * follow the same order. Reading splits a field into words, looks each one up and gathers the
 * bits. When a word is at fault the reading keeps it, and the refusal text is built from it.
 */
#include "ingredients/allergen_set.h"

#include "common/code_points.h"

namespace heheng {

const std::vector<AllergenCategory>& ALLERGEN_CATEGORIES() {
    // The position of an entry is its bit in the set's eight-bit field, so a reordering changes
    // what each index means and a ninth entry would not fit.
    static const std::vector<AllergenCategory> categories = {
        {QStringLiteral("麸质谷物"), QStringLiteral("含有麸质的谷物及其制品"),
         QStringLiteral("小麦、黑麦、大麦、燕麦、斯佩耳特小麦或它们的杂交品系")},
        {QStringLiteral("甲壳类"), QStringLiteral("甲壳纲类动物及其制品"), QStringLiteral("虾、龙虾、蟹等")},
        {QStringLiteral("鱼类"), QStringLiteral("鱼类及其制品"), QString()},
        {QStringLiteral("蛋类"), QStringLiteral("蛋类及其制品"), QString()},
        {QStringLiteral("花生"), QStringLiteral("花生及其制品"), QString()},
        {QStringLiteral("大豆"), QStringLiteral("大豆及其制品"), QString()},
        {QStringLiteral("乳"), QStringLiteral("乳及乳制品"), QStringLiteral("包括乳糖")},
        {QStringLiteral("坚果"), QStringLiteral("坚果及其果仁类制品"), QString()},
    };
    return categories;
}

QString no_allergen_text() {
    return QStringLiteral("无");
}

// Only the exact short name matches; a label name such as "鱼类及其制品" gives -1. Check for -1 before
// passing the result to add, which shifts by it.
int AllergenSet::category_of(const QString& short_name) {
    const std::vector<AllergenCategory>& all = ALLERGEN_CATEGORIES();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].short_name == short_name) return static_cast<int>(i);
    return -1;
}

QStringList AllergenSet::short_names() const {
    QStringList names;
    const std::vector<AllergenCategory>& all = ALLERGEN_CATEGORIES();
    for (size_t i = 0; i < all.size(); ++i)
        if (contains(static_cast<int>(i))) names << all[i].short_name;
    return names;
}

QStringList AllergenSet::label_names() const {
    QStringList names;
    const std::vector<AllergenCategory>& all = ALLERGEN_CATEGORIES();
    for (size_t i = 0; i < all.size(); ++i)
        if (contains(static_cast<int>(i))) names << all[i].label_name;
    return names;
}

QString AllergenSet::text() const {
    return empty() ? no_allergen_text() : short_names().join(QStringLiteral("、"));
}

AllergenReading read_allergen_field(const Field& field) {
    AllergenReading reading;
    // A missing field keeps the default state NotRecorded, which differs from "无", a recorded
    // empty set.
    if (!field) return reading;
    bool none = false;
    bool any_word = false;
    for (const QString& piece : field->split(QStringLiteral("、"))) {
        const QString word = trimmed_text(piece);
        if (word.isEmpty()) continue;
        any_word = true;
        if (word == no_allergen_text()) {
            // The word is only noted here and judged after the loop, so "无、乳" and "乳、无" give the
            // same result, and an unknown word anywhere is reported first.
            none = true;
            continue;
        }
        const int category = AllergenSet::category_of(word);
        if (category < 0) {
            // Categories read before the bad word stay in the set, as 乳 does for "乳、鸡蛋", so look
            // at the state before using the set.
            reading.state = AllergenReading::State::Invalid;
            reading.bad_word = word;
            return reading;
        }
        reading.set.add(category);
    }
    // A field of blanks and separators alone, such as "、", holds no word and counts as not
    // recorded.
    if (!any_word) return reading;
    if (none && !reading.set.empty()) {
        reading.state = AllergenReading::State::Invalid;
        reading.bad_word = no_allergen_text();
        reading.set = AllergenSet();
        return reading;
    }
    reading.state = AllergenReading::State::Recorded;
    return reading;
}

QString allergen_field_problem(const QString& column, const AllergenReading& reading) {
    // The loop of the reading never looks "无" up as a category, so as a bad word it can only mean
    // the clash with other categories.
    if (reading.bad_word == no_allergen_text())
        return column + QStringLiteral("中的“无”不能与其他类别同时填写！");
    QStringList names;
    for (const AllergenCategory& c : ALLERGEN_CATEGORIES()) names << c.short_name;
    return column + QStringLiteral("中的“") + reading.bad_word +
           QStringLiteral("”不是致敏物质类别，只能填写：") + names.join(QStringLiteral("、")) +
           QStringLiteral("，或“无”！");
}

}  // namespace heheng
