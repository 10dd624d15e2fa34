#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/label_layout.h"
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

// The bakery formula of the worked example: 200 g 小麦粉, 60 g 黄油, 40 g
// 白砂糖 and 1.5 g 食盐 (its output weight is 260 g).
inline std::vector<FormulaLine> worked_example_lines() {
    return {
        make_line(QStringLiteral("小麦粉"), {"12.4", "1.7", "0.3", "71.5", "0.8", "3"}, 200),
        make_line(QStringLiteral("黄油"), {"0.5", "81.1", "51.4", "0.1", "0.1", "11"}, 60),
        make_line(QStringLiteral("白砂糖"), {"0", "0", "0", "99.9", "99.9", "0"}, 40),
        make_line(QStringLiteral("食盐"), {"0", "0", "0", "0", "0", "39311"}, 1.5),
    };
}

// Texts given as UTF-8 literals.
inline QStringList texts(std::initializer_list<const char*> utf8) {
    QStringList out;
    for (const char* t : utf8) out << QString::fromUtf8(t);
    return out;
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

// A text measure for the label's layout: ideographs and full-width marks one
// em wide, everything else half an em; digits and ideographs as tall as the em.
class FixedMeasure : public LabelTextMeasure {
public:
    double advance(const QString& g, bool, double size) const override {
        return (g.front().unicode() >= 0x2E80 ? 1.0 : 0.5) * size;
    }
    double ascent(bool, double size) const override { return 0.88 * size; }
    double descent(bool, double size) const override { return 0.12 * size; }
    double digit_height(bool, double size) const override { return size; }
    double ideograph_height(bool, double size) const override { return size; }
};
