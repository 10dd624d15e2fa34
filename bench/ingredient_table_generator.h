#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "common/json_document.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

// A realistic swyycf.txt of `records` ingredients: the eleven columns, Chinese
// food names of varying length, origins, sources and categories, nutrient
// amounts with 0 to 4 decimals, a few missing fields and a few fields that
// need quotes (a tab, a double quote or a line break). CR LF line ends, as the
// program writes them. The same seed gives the same bytes on every platform.
QByteArray generate_ingredient_file(int records, std::uint32_t seed = 20250301u);

// One ingredient record with plausible nutrient texts that vary with i, for
// benchmarks that build formulas; `name` is its food name.
FieldMap bench_ingredient_record(int i, const QString& name);

// A size that an environment variable gives (a positive integer), else
// `fallback`: HEHENG_BENCH_FOODS and HEHENG_BENCH_FORMULAS.
int bench_size(const char* variable, int fallback);

// swyycf.txt read from disk and parsed, as loading does it.
std::optional<IngredientTable> load_table_file(const QString& path, QString* error);
// The table serialized and written to disk in one step, as every writer does it.
bool write_table_file(const QString& path, const IngredientTable& table, QString* error);

// Times the view model's sort of the table by `column` (a click on its
// heading), ascending and descending in turn, each from the table's order.
void time_column_sort(benchmark::State& state, const IngredientTable& table, int column);

// Formula `f` of the change-impact benchmarks, named 配方f: 30 lines, the
// first of the table's first food (the one the benchmarks change), the others
// spread over the table `stride` rows apart.
JsonDocument impact_formula(const IngredientTable& table, int f, size_t stride);
