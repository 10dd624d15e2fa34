#include "ingredients/plausibility.h"

#include <cmath>
#include <limits>
#include <optional>

#include "common/number_text.h"
#include "ingredients/allergen_set.h"

namespace heheng {

namespace {

// Reads one value; nullopt with *failure set when a text does not read.
std::optional<double> read_value(const NutrientData& data, const QString& column, QString* failure) {
    auto it = data.find(column);
    if (it == data.end()) return 0.0;
    const NutrientInput& v = it->second;
    switch (v.kind) {
        case NutrientInput::Kind::Absent:
            return 0.0;
        case NutrientInput::Kind::Missing:
            return std::numeric_limits<double>::quiet_NaN();
        case NutrientInput::Kind::Number:
            // The number 0 counts as 0 (so -0.0 shows as 0.0 too).
            return v.number == 0.0 ? 0.0 : v.number;
        case NutrientInput::Kind::Text: {
            if (v.text.isEmpty()) return 0.0;
            // Full-width digits and points count as the ASCII ones that are
            // stored in their place.
            const QString plain = plain_digit_text(v.text);
            std::optional<double> value = read_number_broad(plain, failure);
            // What is stored is read by the calculation, which takes plain
            // decimals only: a text that reads here but not there (digits of
            // other scripts, "1_000") would count 0 in every formula.
            if (value && !read_number_plain(plain)) {
                if (failure)
                    *failure = QStringLiteral("文本 '%1' 含有计算无法识别的字符，请使用半角数字 0-9 和小数点")
                                   .arg(v.text);
                return std::nullopt;
            }
            return value;
        }
    }
    return 0.0;
}

QString failure_head(const QString& food_name) {
    return QStringLiteral("食材 [") + food_name + QStringLiteral("] 验证失败：\n");
}

// Whole grams of sodium for the message: no decimals; "inf" when infinite.
QString whole_number_text(double grams) {
    if (std::isnan(grams)) return QStringLiteral("nan");
    if (std::isinf(grams)) return grams < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return fixed_text(grams + 0.0, 0);  // + 0.0 turns -0 into 0
}

}  // namespace

NutrientData nutrient_data_from_fields(const FieldMap& fields) {
    NutrientData data;
    for (const auto& [name, field] : fields.entries())
        data[name] = field ? NutrientInput::of_text(*field) : NutrientInput::missing();
    return data;
}

PlausibilityResult validate_nutrient_logic(const NutrientData& data, const QString& food_name) {
    static const QString columns[] = {QStringLiteral("蛋白质(g)"),     QStringLiteral("脂肪(g)"),
                                      QStringLiteral("碳水化合物(g)"), QStringLiteral("钠(mg)"),
                                      QStringLiteral("饱和脂肪(g)"),   QStringLiteral("糖(g)")};
    double values[6];
    for (int k = 0; k < 6; ++k) {
        QString failure;
        auto v = read_value(data, columns[k], &failure);
        if (!v)
            return {false,
                    QStringLiteral("食材 [") + food_name + QStringLiteral("] 数值格式错误：") + failure};
        values[k] = *v;
    }
    const double protein = values[0], fat = values[1], carbohydrate = values[2], sodium = values[3],
                 saturated_fat = values[4], sugar = values[5];

    // Sodium in whole grams, halves to the even neighbour on the exact value.
    const double sodium_grams = round_half_even(sodium / 1000.0, 0);
    const double sum = protein + fat + carbohydrate + sodium_grams;

    if (sum > 100.0) {
        return {false, failure_head(food_name) + QStringLiteral("蛋白质(") + double_text(protein) +
                           QStringLiteral("g) + 脂肪(") + double_text(fat) +
                           QStringLiteral("g) + 碳水化合物(") + double_text(carbohydrate) +
                           QStringLiteral("g) + round(钠/1000,0)(") + whole_number_text(sodium_grams) +
                           QStringLiteral(") = ") + fixed_text(sum, 1) +
                           QStringLiteral("，已超过100g限值！")};
    }
    if (saturated_fat > fat) {
        return {false, failure_head(food_name) + QStringLiteral("饱和脂肪(") + double_text(saturated_fat) +
                           QStringLiteral("g) 不能大于脂肪(") + double_text(fat) + QStringLiteral("g)！")};
    }
    if (sugar > carbohydrate) {
        return {false, failure_head(food_name) + QStringLiteral("糖(") + double_text(sugar) +
                           QStringLiteral("g) 不能大于碳水化合物(") + double_text(carbohydrate) +
                           QStringLiteral("g)！")};
    }
    for (const QString& column : {ALLERGEN_COLUMN(), MAY_CONTAIN_COLUMN()}) {
        auto it = data.find(column);
        if (it == data.end()) continue;
        const NutrientInput& v = it->second;
        if (v.kind != NutrientInput::Kind::Text && v.kind != NutrientInput::Kind::Number) continue;
        const AllergenReading reading =
            read_allergen_field(v.kind == NutrientInput::Kind::Text ? v.text : double_text(v.number));
        if (reading.state == AllergenReading::State::Invalid)
            return {false, failure_head(food_name) + allergen_field_problem(column, reading)};
    }
    return {true, QString()};
}

}  // namespace heheng
