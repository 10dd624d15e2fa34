// Nutrient calculation of one line, and the nutrition table of formulas of
// 10, 100 and 1000 lines (budget: 1000 lines within 1 ms).
#include <benchmark/benchmark.h>

#include "ingredient_table_generator.h"

#include <QString>
#include <vector>

#include "formula/label_data.h"
#include "formula/nutrients.h"
#include "formula/nutrition_claims.h"
#include "formula/nutrition_figures.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

namespace {

FieldMap bench_record(int i) {
    return bench_ingredient_record(i, QStringLiteral("食材%1").arg(i));
}

// Builds the same lines on every call with the same count, since each field derives from the index
// alone, so timings of different benchmarks at one size rest on equal input. The count must not be
// negative: the cast in reserve would turn it into a huge size.
std::vector<FormulaLine> bench_lines(int count) {
    std::vector<FormulaLine> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        FormulaLine line;
        line.raw = bench_record(i);
        line.name = QStringLiteral("食材%1").arg(i);
        const double amount = 10.0 + (i % 50) * 2.5;
        line.amount = Number::of_double(amount);
        // Uses the same double that went into line.amount, and needs line.raw filled first, so
        // that the stored result agrees with the line's own record and amount.
        line.result = calculate_nutrients(line.raw, amount);
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_CalculateNutrients(benchmark::State& state) {
    // Built before the loop, so that making the record is not timed.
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
// The range argument becomes the line count. Times print in microseconds, so the budget for 1000
// lines reads as 1000.
BENCHMARK(BM_NutritionTable)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The table rounded once, which reads the lines' ingredient copies.
void BM_NutritionTableOnce(benchmark::State& state) {
    const std::vector<FormulaLine> lines = bench_lines(static_cast<int>(state.range(0)));
    const QString output = QStringLiteral("500");
    for (auto _ : state) {
        // Apart from the rounding stage, the call and its input match BM_NutritionTable, so the
        // two can be compared at 10 and 1000 lines.
        std::vector<NutritionRow> rows = compute_nutrition_table(lines, output, RoundingStage::Once);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_NutritionTableOnce)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the rounding per line hides, beside each row of the workbench's table.
void BM_CalculatedValues(benchmark::State& state) {
    const std::vector<FormulaLine> lines = bench_lines(static_cast<int>(state.range(0)));
    const QString output = QStringLiteral("500");
    for (auto _ : state) {
        // line_amounts runs inside the loop, so its cost is part of the measured time.
        std::vector<CalculatedValue> values = calculated_values(lines, line_amounts(lines), output, {});
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_CalculatedValues)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every content claim of a product.
void BM_ContentClaims(benchmark::State& state) {
    // The figures are computed once from 30 lines, with amounts from 10.0 to 82.5; only the claims
    // are timed.
    const NutritionFigures figures = nutrition_figures(bench_lines(30), QStringLiteral("500"));
    for (auto _ : state) {
        ClaimReport report = content_claims(figures, ProductState{});
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ContentClaims)->Unit(benchmark::kMicrosecond);

// The missing-data scan that runs with every redraw of the nutrition table.
void BM_MissingLabelData(benchmark::State& state) {
    const std::vector<FormulaLine> lines = bench_lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The vector is created and destroyed in each pass, so its allocation and release count
        // too.
        std::vector<MissingNutrient> missing = missing_label_data(lines);
        benchmark::DoNotOptimize(missing);
    }
}
BENCHMARK(BM_MissingLabelData)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
