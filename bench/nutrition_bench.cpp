// Nutrient calculation of one line, and the nutrition table of formulas of
// 10, 100 and 1000 lines (budget: 1000 lines within 1 ms).
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "formula/nutrients.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_table.h"

namespace {

FieldMap bench_record(int i) {
    FieldMap record;
    record.set(QStringLiteral("食物名称"), QStringLiteral("食材%1").arg(i));
    record.set(QStringLiteral("食物产地"), QStringLiteral("中国"));
    record.set(QStringLiteral("数据来源"), QStringLiteral("基准"));
    record.set(QStringLiteral("食物分类"), QStringLiteral("谷类"));
    record.set(QStringLiteral("能量(kJ)"), QStringLiteral("1500"));
    record.set(QStringLiteral("蛋白质(g)"), QString::number(5 + i % 17) + QStringLiteral(".4"));
    record.set(QStringLiteral("脂肪(g)"), QString::number(1 + i % 23) + QStringLiteral(".7"));
    record.set(QStringLiteral("饱和脂肪(g)"), QString::number(i % 9) + QStringLiteral(".3"));
    record.set(QStringLiteral("碳水化合物(g)"), QString::number(10 + i % 61) + QStringLiteral(".5"));
    record.set(QStringLiteral("糖(g)"), QString::number(i % 13) + QStringLiteral(".8"));
    record.set(QStringLiteral("钠(mg)"), QString::number(3 + i % 400));
    return record;
}

std::vector<FormulaLine> bench_lines(int count) {
    std::vector<FormulaLine> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        FormulaLine line;
        line.raw = bench_record(i);
        line.name = QStringLiteral("食材%1").arg(i);
        const double amount = 10.0 + (i % 50) * 2.5;
        line.amount = Number::of_double(amount);
        line.result = calculate_nutrients(line.raw, amount);
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_CalculateNutrients(benchmark::State& state) {
    const FieldMap record = bench_record(7);
    double amount = 123.4;
    for (auto _ : state) {
        NutrientValues v = calculate_nutrients(record, amount);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_CalculateNutrients);

void BM_NutritionTable(benchmark::State& state) {
    const std::vector<FormulaLine> lines = bench_lines(static_cast<int>(state.range(0)));
    const QString output = QStringLiteral("500");
    for (auto _ : state) {
        std::vector<NutritionRow> rows = compute_nutrition_table(lines, output);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_NutritionTable)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
