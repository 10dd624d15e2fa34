/*
 * Builds a plain-text walk-through of the label arithmetic on six fixed example values and writes
 * it to the console. The text grows as a list of lines, section by section, and the sections feed
 * each other: step one rounds the examples with the label rule, step two sums the energy from
 * those rounded values and records which nutrients took part, and step three turns the rounded
 * values into NRV percentages. Rules, factors and reference values come from the current label
 * edition, so the steps must keep their order and the example keys must exist in that edition.
 */
#include "formula/nrv_verification.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/number.h"
#include "common/number_text.h"
#include "formula/nutrients.h"
#include "formula/nutrition_table.h"

namespace heheng {

namespace {

// Left-aligns text in a field of `width` characters (code points, so a
// Chinese character counts one); longer texts stay as they are.
QString pad(const QString& text, int width) {
    // A character outside the basic plane takes two UTF-16 units; skipping its low surrogate
    // counts it once. "糖" padded to 10 gets nine blanks.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate()) ++count;
    if (count >= width) return text;
    return text + QString(width - count, QLatin1Char(' '));
}

// Display width of a text: wide (CJK) characters take two columns.
int display_width(const QString& text) {
    int w = 0;
    for (QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// A label of the energy lines with its colon, the values aligned after a
// label of ten columns ("脂肪贡献:   "), at least one blank after it.
QString energy_label(const QString& label) {
    // "脂肪贡献" is 8 columns wide and gets 11 - 8 = 3 blanks; "碳水化合物贡献" is 14 wide, and the max turns
    // 11 - 14 = -3 into a single blank.
    return label + QLatin1Char(':') + QString(std::max(1, 11 - display_width(label)), QLatin1Char(' '));
}

// The demonstration's values per 100 g.
struct Example {
    QString key;
    double value;
};

const std::vector<Example>& examples() {
    static const std::vector<Example> list = {
        {QStringLiteral("蛋白质"), 8.4567},   {QStringLiteral("脂肪"), 5.8234},
        {QStringLiteral("饱和脂肪"), 2.1456}, {QStringLiteral("碳水化合物"), 45.6789},
        {QStringLiteral("糖"), 10.1234},      {QStringLiteral("钠"), 587.5432},
    };
    return list;
}

}  // namespace

QString nrv_verification_text() {
    const LabelEdition& edition = label_edition();
    const QString equals(80, QLatin1Char('='));
    const QString dashes(80, QLatin1Char('-'));
    QStringList out;

    out << QString() << equals << QStringLiteral("NRV%计算逻辑验证程序") << equals;

    out << QString() << QStringLiteral("本程序确认：NRV%的计算严格遵循以下流程：")
        << QStringLiteral("  第一步：计算除能量外所有营养素的修约后数值")
        << QStringLiteral("  第二步：基于修约后的数值计算能量值")
        << QStringLiteral("  第三步：基于修约后的数值计算NRV%") << equals;

    // The total weight appears only as text: the example values are already per 100 g, and nothing
    // below scales them by an amount.
    out << QString() << QStringLiteral("【示例配置】") << dashes << QStringLiteral("假设配方总重量: 100g")
        << QString() << QStringLiteral("各营养素的原始值（每100g）:");
    for (const Example& e : examples())
        out << QStringLiteral("  ") + pad(e.key, 10) + QStringLiteral(": ") + fixed_text(e.value, 4);

    // Step one: the label rule on every example value.
    std::vector<std::pair<QString, Number>> rounded;
    out << QString() << QStringLiteral("【第一步：计算除能量外所有营养素的修约后数值】") << dashes;
    // The field widths 12, 18, 12, 12 and 12 must match those of the rows below, or headings and
    // values no longer line up.
    out << pad(QStringLiteral("营养素"), 12) + QLatin1Char(' ') + pad(QStringLiteral("原始值"), 18) +
               QLatin1Char(' ') + pad(QStringLiteral("修约间隔"), 12) + QLatin1Char(' ') +
               pad(QStringLiteral("0界限值"), 12) + QLatin1Char(' ') + pad(QStringLiteral("修约后"), 12);
    out << dashes;
    for (const Example& e : examples()) {
        // The result of find is dereferenced directly, so each example key has to be a nutrient of
        // the edition.
        const NutrientFormat& f = *edition.find(e.key);
        const Number r = apply_label_rule(e.key, e.value);
        rounded.emplace_back(e.key, r);
        out << pad(e.key, 12) + QLatin1Char(' ') + pad(fixed_text(e.value, 4), 18) + QLatin1Char(' ') +
                   pad(number_text(f.interval), 12) + QLatin1Char(' ') + pad(number_text(f.zero_limit), 12) +
                   QLatin1Char(' ') + pad(number_text(r), 12);
    }
    // Looks up a value of step one by key. A nutrient that has an energy factor but no example
    // value reads as the integer 0, so it still gets a line in step two but adds nothing to the
    // sum.
    auto rounded_value = [&rounded](const QString& key) {
        for (const auto& r : rounded)
            if (r.first == key) return r.second;
        return Number::of_int(0);
    };

    // Step two: energy from the rounded values.
    const NutrientFormat& energy_format = edition.nutrients()[edition.energy_index()];
    QStringList formula;
    QStringList contributions;
    QStringList energy_sources;
    double energy_sum = 0.0;
    for (const EnergyFactor& factor : edition.energy_factors()) {
        const NutrientFormat& f = *edition.find(factor.key);
        const Number value = rounded_value(factor.key);
        // Product and addition stay separate statements, as in the energy sum of nutrients.cpp, so
        // that the printed figures follow the same arithmetic as the label. A rounded value of 8.5
        // with a factor of 17, for example, contributes 144.5.
        const double contribution = value.value() * factor.kj_per_unit.value();
        energy_sum = energy_sum + contribution;
        formula << f.column + QStringLiteral(" × ") + number_text(factor.kj_per_unit);
        contributions << QStringLiteral("  ") + energy_label(f.key + QStringLiteral("贡献")) +
                             number_text(value) + f.unit + QStringLiteral(" × ") +
                             number_text(factor.kj_per_unit) + QStringLiteral(" = ") +
                             double_text(contribution) + QLatin1Char(' ') + energy_format.unit;
        // Remembered in factor order, because step three and the closing key points list the same
        // nutrients.
        energy_sources << f.key;
    }
    // Only the total is rounded; the contributions and their sum are printed unrounded, so the
    // reader can see what the rule changes.
    const Number energy = apply_label_rule(energy_format.rule, energy_sum);
    out << QString() << QStringLiteral("【第二步：基于修约后的数值计算能量值】") << dashes
        << QStringLiteral("能量计算公式: ") + energy_format.column + QStringLiteral(" = ") +
               formula.join(QStringLiteral(" + "))
        << contributions
        << QStringLiteral("  ") + energy_label(QStringLiteral("能量总计")) + double_text(energy_sum) +
               QLatin1Char(' ') + energy_format.unit
        << QStringLiteral("  ") + energy_label(QStringLiteral("修约后能量")) + number_text(energy) +
               QLatin1Char(' ') + energy_format.unit + QStringLiteral(" (修约间隔") +
               number_text(energy_format.interval) + QStringLiteral(", 0界限") +
               (energy_format.rule.limit_inclusive ? QStringLiteral("≤") : QStringLiteral("<")) +
               number_text(energy_format.zero_limit) + QLatin1Char(')');

    // Step three: NRV% from the rounded values.
    out << QString() << QStringLiteral("【第三步：基于修约后的数值计算NRV%】") << dashes;
    out << pad(QStringLiteral("营养素"), 12) + QLatin1Char(' ') + pad(QStringLiteral("修约后数值"), 15) +
               QLatin1Char(' ') + pad(QStringLiteral("NRV参考值"), 12) + QLatin1Char(' ') +
               pad(QStringLiteral("计算过程"), 30) + QLatin1Char(' ') + QStringLiteral("最终NRV%");
    out << dashes;
    // Energy, the nutrients it comes from, and sodium.
    std::vector<std::pair<QString, Number>> nrv_rows = {{energy_format.key, energy}};
    for (const QString& key : energy_sources) nrv_rows.emplace_back(key, rounded_value(key));
    // Sodium is added by hand, since the rows before it are only energy and the nutrients with an
    // energy factor.
    nrv_rows.emplace_back(QStringLiteral("钠"), rounded_value(QStringLiteral("钠")));
    for (const auto& row : nrv_rows) {
        const QString reference_text = edition.find(row.first)->nrv;
        // The reference is parsed from the same string that is printed, so the shown formula and
        // the computed percentage cannot disagree. Each row's nutrient needs a non-zero reference
        // value, as it is the divisor in the next step.
        const NrvValue reference = parse_nrv_value(reference_text);
        const double percent = row.second.value() / reference.value * 100.0;
        // The three-argument arg fills all places in one pass, so inserted text is not searched
        // for further markers. A value of 500 against a reference of 2000 reads (500/2000)×100 =
        // 25.00%. This two-decimal figure is for display; the last column is worked out from the
        // rounded value and the reference by nrv_percent_text.
        const QString process = QStringLiteral("(%1/%2)×100 = %3%")
                                    .arg(number_text(row.second), reference_text, fixed_text(percent, 2));
        out << pad(row.first, 12) + QLatin1Char(' ') + pad(number_text(row.second), 15) + QLatin1Char(' ') +
                   pad(reference_text, 12) + QLatin1Char(' ') + pad(process, 30) + QLatin1Char(' ') +
                   nrv_percent_text(row.second, reference);
    }

    // Apart from the standard's name these lines are fixed text, printed whatever the figures
    // above are. A change to the steps has to be carried over here by hand.
    out << QString() << equals << QStringLiteral("【验证结果】") << equals
        << QStringLiteral("✓ 所有NRV%的计算均基于修约后的数值")
        << QStringLiteral("✓ 能量值基于修约后的营养素数值计算")
        << QStringLiteral("✓ 符合") + edition.standard() + QStringLiteral("标准的修约规则")
        << QStringLiteral("✓ NRV%修约间隔为1（四舍五入取整）") << equals;

    out << QString() << QStringLiteral("【关键要点】") << dashes
        << QStringLiteral("1. NRV%计算公式: (修约后数值 / NRV参考值) × 100")
        << QStringLiteral("2. NRV%修约: 四舍五入到整数")
        << QStringLiteral("3. 能量计算: 基于修约后的") + energy_sources.join(QStringLiteral("、")) +
               QStringLiteral("数值")
        << QStringLiteral("4. 修约优先级: 先修约营养素数值，再计算能量和NRV%") << equals << QString();

    QString text;
    // Each entry ends with a line break, the last one too, and an empty entry becomes a blank
    // line.
    for (const QString& line : out) text += line + QLatin1Char('\n');
    return text;
}

void verify_nrv_calculation() {
    console_write(nrv_verification_text());
}

}  // namespace heheng
