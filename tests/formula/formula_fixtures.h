#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/nutrients.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

// Per-100 g field texts of the six calculated nutrients, in the order
// 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠; a missing field is nullopt.
using NutrientFields = std::array<std::optional<QString>, 6>;

// An ingredient record with all eleven columns; energy is set to a value the
// calculation must never read.
inline FieldMap make_record(const QString& name, const NutrientFields& fields) {
    FieldMap record;
    record.set(QStringLiteral("食物名称"), name);
    record.set(QStringLiteral("食物产地"), QStringLiteral("中国"));
    record.set(QStringLiteral("数据来源"), QStringLiteral("测试"));
    record.set(QStringLiteral("食物分类"), QStringLiteral("测试"));
    record.set(QStringLiteral("能量(kJ)"), QStringLiteral("99999"));
    const char16_t* columns[] = {u"蛋白质(g)",     u"脂肪(g)", u"饱和脂肪(g)",
                                 u"碳水化合物(g)", u"糖(g)",   u"钠(mg)"};
    for (size_t i = 0; i < fields.size(); ++i) record.set(QString::fromUtf16(columns[i]), fields[i]);
    return record;
}

inline FieldMap make_record(const QString& name, const std::array<const char*, 6>& texts) {
    NutrientFields fields;
    for (size_t i = 0; i < texts.size(); ++i) fields[i] = QString::fromUtf8(texts[i]);
    return make_record(name, fields);
}

// A formula line as the picker makes it: typed amount (a double), the record
// copy and its computed values.
inline FormulaLine make_line(const QString& name, const std::array<const char*, 6>& texts, double amount) {
    FormulaLine line;
    line.name = name;
    line.amount = Number::of_double(amount);
    line.raw = make_record(name, texts);
    line.result = calculate_nutrients(line.raw, amount);
    return line;
}

inline Number I(long long v) {
    return Number::of_int(v);
}
inline Number D(double v) {
    return Number::of_double(v);
}

// Values in NutrientValues order: 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠, 能量.
inline NutrientValues values_of(const std::array<Number, 7>& v) {
    std::vector<std::pair<QString, Number>> entries;
    for (size_t i = 0; i < v.size(); ++i)
        entries.emplace_back(NUTRIENT_VALUE_KEYS().at(static_cast<qsizetype>(i)), v[i]);
    return NutrientValues(std::move(entries));
}

inline std::string describe(const Number& n) {
    return (n.is_int() ? "int " : "double ") + number_text(n).toStdString();
}

inline std::string describe(const NutrientValues& values) {
    std::string out;
    for (const auto& e : values.entries()) out += e.first.toStdString() + "=" + describe(e.second) + "; ";
    return out;
}
