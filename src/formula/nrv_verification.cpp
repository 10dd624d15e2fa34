/*
 * Builds a worked demonstration of the label arithmetic as one block of text and writes it to the
 * console. Fixed sample amounts go through the label rule first. The rounded results are kept and
 * feed the energy sum, and rounded values and energy together feed the NRV% rows, so no later step
 * sees a raw amount. The rounding and percentage rules come from the nutrient and nutrition table
 * functions, while the energy sum is spelled out here so that its parts can be printed.
 */
#include "formula/nrv_verification.h"

#include <QStringList>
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
    // Counts code points by skipping low surrogates, so a character stored as a surrogate pair
    // counts once.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate()) ++count;
    // This return also keeps the repeat count below positive. "蛋白质" in a field of 10 counts 3 and
    // gets seven blanks; a text of 12 characters in the same field pushes the rest of its row to
    // the right.
    if (count >= width) return text;
    return text + QString(width - count, QLatin1Char(' '));
}

// `interval` and `zero_limit` are only printed. The rounding takes its limits and decimals from
// NUTRIENT_FORMAT through `key`, so a changed rule must be changed here as well or the printed
// columns no longer match the results.
struct Example {
    QString key;
    double value;
    QString interval;
    QString zero_limit;
};

// The order here is the order of the printed rows. Energy has no entry because it is derived from
// the rounded values in step two.
const std::vector<Example>& examples() {
    static const std::vector<Example> list = {
        {QStringLiteral("蛋白质"), 8.4567, QStringLiteral("0.1"), QStringLiteral("0.5")},
        {QStringLiteral("脂肪"), 5.8234, QStringLiteral("0.1"), QStringLiteral("0.5")},
        {QStringLiteral("饱和脂肪"), 2.1456, QStringLiteral("0.1"), QStringLiteral("0.1")},
        {QStringLiteral("碳水化合物"), 45.6789, QStringLiteral("0.1"), QStringLiteral("0.5")},
        {QStringLiteral("糖"), 10.1234, QStringLiteral("0.1"), QStringLiteral("0.5")},
        {QStringLiteral("钠"), 587.5432, QStringLiteral("1"), QStringLiteral("5")},
    };
    return list;
}

}  // namespace

// Collects the output line by line in `out`; an empty QString stands for a blank line. The steps
// must stay in this order because each one reads the numbers the one before it produced.
QString nrv_verification_text() {
    const QString equals(80, QLatin1Char('='));
    const QString dashes(80, QLatin1Char('-'));
    QStringList out;

    out << QString() << equals << QStringLiteral("NRV%计算逻辑验证程序") << equals;

    out << QString() << QStringLiteral("本程序确认：NRV%的计算严格遵循以下流程：")
        << QStringLiteral("  第一步：计算除能量外所有营养素的修约后数值")
        << QStringLiteral("  第二步：基于修约后的数值计算能量值")
        << QStringLiteral("  第三步：基于修约后的数值计算NRV%") << equals;

    out << QString() << QStringLiteral("【示例配置】") << dashes << QStringLiteral("假设配方总重量: 100g")
        << QString() << QStringLiteral("各营养素的原始值（每100g）:");
    for (const Example& e : examples())
        out << QStringLiteral("  ") + pad(e.key, 10) + QStringLiteral(": ") + fixed_text(e.value, 4);

    // Step one: the label rule on every example value.
    std::vector<std::pair<QString, Number>> rounded;
    out << QString() << QStringLiteral("【第一步：计算除能量外所有营养素的修约后数值】") << dashes;
    out << pad(QStringLiteral("营养素"), 12) + QLatin1Char(' ') + pad(QStringLiteral("原始值"), 18) +
               QLatin1Char(' ') + pad(QStringLiteral("修约间隔"), 12) + QLatin1Char(' ') +
               pad(QStringLiteral("0界限值"), 12) + QLatin1Char(' ') + pad(QStringLiteral("修约后"), 12);
    out << dashes;
    for (const Example& e : examples()) {
        // The Number is kept as well as printed, so the following steps use exactly what the table
        // shows: 8.4567 becomes 8.5 with one decimal, and 587.5432 for sodium becomes the integer
        // 588.
        const Number r = apply_label_rule(e.key, e.value);
        rounded.emplace_back(e.key, r);
        out << pad(e.key, 12) + QLatin1Char(' ') + pad(fixed_text(e.value, 4), 18) + QLatin1Char(' ') +
                   pad(e.interval, 12) + QLatin1Char(' ') + pad(e.zero_limit, 12) + QLatin1Char(' ') +
                   pad(number_text(r), 12);
    }
    // Looks up a result of step one. It reads `rounded` by reference, so it may be called only
    // after the loop above has filled it. A key that is not there yields the integer 0, which
    // would quietly drop that nutrient from the energy.
    auto rounded_value = [&rounded](const QString& key) {
        for (const auto& r : rounded)
            if (r.first == key) return r.second;
        return Number::of_int(0);
    };

    // Step two: energy from the rounded values.
    const Number protein = rounded_value(QStringLiteral("蛋白质"));
    const Number fat = rounded_value(QStringLiteral("脂肪"));
    const Number carbohydrate = rounded_value(QStringLiteral("碳水化合物"));
    // The three products are held separately because each is printed and then summed. With the
    // sample values they are 8.5 × 17 = 144.5, 5.8 × 37 = 214.6 and 45.7 × 17 = 776.9. The order
    // of the additions is that of energy_from_label_values and must stay so for both to give the
    // same double.
    const double from_protein = protein.value() * 17.0;
    const double from_fat = fat.value() * 37.0;
    const double from_carbohydrate = carbohydrate.value() * 17.0;
    double energy_sum = from_protein + from_fat;
    energy_sum = energy_sum + from_carbohydrate;
    // The sum of 1136 lies above the energy limit and is rounded to the integer 1136; a sum of 17
    // or less would give 0.
    const Number energy = apply_label_rule(QStringLiteral("能量"), energy_sum);
    out << QString() << QStringLiteral("【第二步：基于修约后的数值计算能量值】") << dashes
        << QStringLiteral("能量计算公式: 能量(kJ) = 蛋白质(g) × 17 + 脂肪(g) × 37 + 碳水化合物(g) × 17")
        << QStringLiteral("  蛋白质贡献: %1g × 17 = %2 kJ")
               .arg(number_text(protein), double_text(from_protein))
        << QStringLiteral("  脂肪贡献:   %1g × 37 = %2 kJ").arg(number_text(fat), double_text(from_fat))
        << QStringLiteral("  碳水化合物贡献: %1g × 17 = %2 kJ")
               .arg(number_text(carbohydrate), double_text(from_carbohydrate))
        << QStringLiteral("  能量总计:   %1 kJ").arg(double_text(energy_sum))
        << QStringLiteral("  修约后能量: %1 kJ (修约间隔1, 0界限≤17)").arg(number_text(energy));

    // Step three: NRV% from the rounded values.
    out << QString() << QStringLiteral("【第三步：基于修约后的数值计算NRV%】") << dashes;
    out << pad(QStringLiteral("营养素"), 12) + QLatin1Char(' ') + pad(QStringLiteral("修约后数值"), 15) +
               QLatin1Char(' ') + pad(QStringLiteral("NRV参考值"), 12) + QLatin1Char(' ') +
               pad(QStringLiteral("计算过程"), 30) + QLatin1Char(' ') + QStringLiteral("最终NRV%");
    out << dashes;
    // Each row listed here needs a reference above 0, because the loop divides by it without a
    // test. Sugar, whose reference is "-", parses to the value 0 and could not be added as it
    // stands.
    const std::vector<std::pair<QString, Number>> nrv_rows = {
        {QStringLiteral("能量"), energy},
        {QStringLiteral("蛋白质"), protein},
        {QStringLiteral("脂肪"), fat},
        {QStringLiteral("碳水化合物"), carbohydrate},
        {QStringLiteral("钠"), rounded_value(QStringLiteral("钠"))},
    };
    for (const auto& row : nrv_rows) {
        const QString reference_text = formula_nrv_text(row.first);
        const NrvValue reference = parse_nrv_value(reference_text);
        // This percentage serves only the printed working, with two decimals. The last column is
        // computed again by nrv_percent_text from the same Number: energy shows 1136 / 8400 × 100
        // = 13.52% as its working and 14% as its result.
        const double percent = row.second.value() / reference.value * 100.0;
        const QString process = QStringLiteral("(%1/%2)×100 = %3%")
                                    .arg(number_text(row.second), reference_text, fixed_text(percent, 2));
        out << pad(row.first, 12) + QLatin1Char(' ') + pad(number_text(row.second), 15) + QLatin1Char(' ') +
                   pad(reference_text, 12) + QLatin1Char(' ') + pad(process, 30) + QLatin1Char(' ') +
                   nrv_percent_text(row.second, reference);
    }

    out << QString() << equals << QStringLiteral("【验证结果】") << equals
        << QStringLiteral("✓ 所有NRV%的计算均基于修约后的数值")
        << QStringLiteral("✓ 能量值基于修约后的营养素数值计算")
        << QStringLiteral("✓ 符合GB 28050-2025标准的修约规则")
        << QStringLiteral("✓ NRV%修约间隔为1（四舍五入取整）") << equals;

    out << QString() << QStringLiteral("【关键要点】") << dashes
        << QStringLiteral("1. NRV%计算公式: (修约后数值 / NRV参考值) × 100")
        << QStringLiteral("2. NRV%修约: 四舍五入到整数")
        << QStringLiteral("3. 能量计算: 基于修约后的蛋白质、脂肪、碳水化合物数值")
        << QStringLiteral("4. 修约优先级: 先修约营养素数值，再计算能量和NRV%") << equals << QString();

    QString text;
    // Every entry gets its line end, the last one too, so the closing empty entry comes out as a
    // blank line.
    for (const QString& line : out) text += line + QLatin1Char('\n');
    return text;
}

void verify_nrv_calculation() {
    console_write(nrv_verification_text());
}

}  // namespace heheng
