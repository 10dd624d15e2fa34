// The ingredient picker's filter over 100,000 ingredients (budget 15 ms per
// run), and formulas.txt with 2,000 formulas of 30 lines: load, write and
// freeing a loaded store (budgets 100, 150 and 5 ms).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <climits>
#include <memory>
#include <string>
#ifdef HEHENG_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#endif
#ifdef HEHENG_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include "common/json_arena.h"
#include "common/json_document.h"
#include "common/json_text.h"
#include "common/text_file.h"
#include "formula/nutrients.h"
#include "formula/picker_name_index.h"
#include "formula/workbench_rules.h"
#include "formula_store_generator.h"
#include "ingredient_table_generator.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

using namespace heheng;

namespace {

const QString kSyllables[] = {QStringLiteral("小"),  QStringLiteral("麦"), QStringLiteral("米"),
                              QStringLiteral("豆"),  QStringLiteral("油"), QStringLiteral("粉"),
                              QStringLiteral("糖"),  QStringLiteral("奶"), QStringLiteral("Oat"),
                              QStringLiteral("Rice")};

FieldMap bench_record(int i) {
    return bench_ingredient_record(
        i, kSyllables[i % 10] + kSyllables[(i / 10) % 10] + kSyllables[(i / 100) % 10] + QString::number(i));
}

// The generated 100,000-record ingredient file of the ingredient benchmarks.
const IngredientTable& big_table() {
    static const IngredientTable table = [] {
        QString error;
        auto t = parse_ingredient_file(generate_ingredient_file(100000), &error);
        return t ? std::move(*t) : IngredientTable::empty_with_columns();
    }();
    return table;
}

// The picker's own path: the name index, rebuilt only when the table changed.
void BM_PickerIndexFilter(benchmark::State& state, const char* search) {
    PickerNameIndex index;
    index.rebuild(big_table());
    const QString text = QString::fromUtf8(search);
    size_t rows = 0;
    for (auto _ : state) {
        auto r = index.filter(text);
        rows = r.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_PickerIndexFilter, literal, "米")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerIndexFilter, literal_two, "牛肉")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerIndexFilter, regex, "米.豆|^鱼")->Unit(benchmark::kMillisecond);

void BM_PickerIndexRebuild(benchmark::State& state) {
    PickerNameIndex index;
    for (auto _ : state) index.rebuild(big_table());
}
BENCHMARK(BM_PickerIndexRebuild)->Unit(benchmark::kMillisecond);

// HEHENG_BENCH_DUMP names a folder that receives the generated formulas.txt
// for bench/compare.py.
const bool formulas_dumped = [] {
    const QString dir = qEnvironmentVariable("HEHENG_BENCH_DUMP");
    if (dir.isEmpty()) return false;
    FormulaStore store = big_formula_store();
    return !save_formulas(QDir(dir).filePath(QStringLiteral("formulas.txt")), store).has_value();
}();

void BM_FormulasWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("formulas.txt"));
    FormulaStore store = big_formula_store();
    for (auto _ : state) benchmark::DoNotOptimize(save_formulas(path, store));
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_FormulasWrite)->Unit(benchmark::kMillisecond);

void BM_FormulasLoad(benchmark::State& state) {
    const BigFormulaFile stored;
    const QString& path = stored.path();
    for (auto _ : state) {
        FormulaStore loaded = load_formulas(read_file_contents(path));
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_FormulasLoad)->Unit(benchmark::kMillisecond);

// The load of BM_FormulasLoad with the store's reader in one pass on one
// thread (the file read as the load reads it): the reader's own speed,
// which is what a loaded machine leaves of the parts on threads.
void BM_FormulasLoadOnePass(benchmark::State& state) {
    const BigFormulaFile stored;
    const QString& path = stored.path();
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = read_file_bytes(path, nullptr);
        JsonArena arena;
        QString error;
        const std::optional<JsonValue> value = json_read_into(
            bytes->constData(), bytes->constData() + bytes->size(), &arena, INT_MAX, &error, 1);
        if (!value) {
            state.SkipWithError("not read");
            break;
        }
        JsonDocument object;
        object.adopt(std::move(arena), *value);
        FormulaStore loaded = FormulaStore::from_json(std::move(object));
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_FormulasLoadOnePass)->Unit(benchmark::kMillisecond);

// The same file read and parsed by the general JSON readers, each checking
// UTF-8 as the store's reader does: RapidJSON into its document, simdjson
// into its DOM. The yardsticks of BM_FormulasLoad.
#ifdef HEHENG_BENCH_RAPIDJSON
void BM_FormulasParseRapidJson(benchmark::State& state) {
    const BigFormulaFile stored;
    const QString& path = stored.path();
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = read_file_bytes(path, nullptr);
        rapidjson::Document document;
        document.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(
            bytes->constData(), static_cast<size_t>(bytes->size()));
        if (document.HasParseError()) state.SkipWithError("not read");
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_FormulasParseRapidJson)->Unit(benchmark::kMillisecond);
#endif

#ifdef HEHENG_BENCH_SIMDJSON
void BM_FormulasParseSimdjson(benchmark::State& state) {
    const BigFormulaFile stored;
    const QString& path = stored.path();
    const std::string file = QFile::encodeName(path).toStdString();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(file).get(text)) state.SkipWithError("not read");
        simdjson::dom::element root;
        if (parser.parse(text).get(root)) state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_FormulasParseSimdjson)->Unit(benchmark::kMillisecond);

#endif

// Freeing a loaded store of 2,000 formulas of 30 lines, as a reload does for
// the previous store (budget 5 ms); the load before each iteration is not
// timed.
void BM_FormulasFree(benchmark::State& state) {
    const BigFormulaFile stored;
    const QString& path = stored.path();
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<FormulaStore>(load_formulas(read_file_contents(path)));
        state.ResumeTiming();
        loaded.reset();
    }
}
// A fixed count: freeing takes far less than the untimed load before it.
BENCHMARK(BM_FormulasFree)->Iterations(20)->Unit(benchmark::kMillisecond);

// Loading stores of 2,000 to 20,000 formulas of 30 lines (19 to 192 MB), for
// the growth of the load with the store's size; freeing each loaded store is
// timed too, as in BM_FormulasLoad.
void BM_FormulasLoadScale(benchmark::State& state) {
    const BigFormulaFile stored(static_cast<int>(state.range(0)));
    const QString& path = stored.path();
    for (auto _ : state) {
        FormulaStore loaded = load_formulas(read_file_contents(path));
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FormulasLoadScale)
    ->Arg(2000)
    ->Arg(6000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BigFormulaFile::BigFormulaFile(int formulas)
    : path_(QDir(dir_.path()).filePath(QStringLiteral("formulas.txt"))) {
    FormulaStore store = big_formula_store(formulas);
    if (save_formulas(path_, store)) std::abort();
}

FormulaStore big_formula_store(int formulas) {
    FormulaStore store;
    std::vector<FormulaLine> lines;
    for (int i = 0; i < 30; ++i) {
        FormulaLine line;
        line.raw = bench_record(i);
        line.name = field_text(*line.raw.find(QStringLiteral("食物名称")));
        const double amount = 10.0 + i * 2.5;
        line.amount = Number::of_double(amount);
        line.result = calculate_nutrients(line.raw, amount);
        lines.push_back(std::move(line));
    }
    for (int f = 0; f < formulas; ++f) {
        RecordInput in;
        in.name = QStringLiteral("配方%1").arg(f);
        in.lines = saved_lines(lines);
        in.output_weight_text = QStringLiteral("1000");
        in.current_user = QStringLiteral("admin");
        in.now = QStringLiteral("2025-03-01 09:30:15");
        store.put(in.name, build_saved_record(in, QStringLiteral("用量(g)"), true));
    }
    return store;
}
