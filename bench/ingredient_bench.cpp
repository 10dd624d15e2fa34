// Benchmarks of the ingredient table: loading (parsing) and writing
// (serializing) a generated swyycf.txt of 100,000 records, the memory the
// loaded table takes, and, when HEHENG_BENCH_TABLE names a file, loading that
// file. Budgets: load or write within 150 ms, under 150 MB for the table.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "bench_memory.h"
#include "ingredient_table_generator.h"
#include "ingredients/ingredient_query.h"
#include "ingredients/ingredient_table.h"
#include "ingredients/ui/ingredient_table_model.h"

using namespace heheng;

namespace {

// HEHENG_BENCH_FOODS gives another size (bench/compare.py --foods).
const int kRecords = bench_size("HEHENG_BENCH_FOODS", 100000);

// The generated file, made once.
const QByteArray& generated_file() {
    static const QByteArray bytes = generate_ingredient_file(kRecords);
    return bytes;
}

// HEHENG_BENCH_DUMP names a folder that receives the generated swyycf.txt,
// so that bench/compare.py can hand the same bytes to pandas.
const bool generated_file_dumped = [] {
    const QString dir = qEnvironmentVariable("HEHENG_BENCH_DUMP");
    if (dir.isEmpty()) return false;
    QFile f(QDir(dir).filePath(QStringLiteral("swyycf.txt")));
    return f.open(QIODevice::WriteOnly) && f.write(generated_file()) == generated_file().size();
}();

const IngredientTable& generated_table() {
    static const IngredientTable table = [] {
        QString error;
        auto t = parse_ingredient_file(generated_file(), &error);
        if (!t) {
            std::fprintf(stderr, "generated file does not parse: %s\n", qPrintable(error));
            std::abort();
        }
        return *t;
    }();
    return table;
}

QTemporaryDir& scratch_dir() {
    static QTemporaryDir dir;
    return dir;
}

QString scratch_path(const QString& name) {
    return QDir(scratch_dir().path()).filePath(name);
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void set_table_counters(benchmark::State& state, const IngredientTable& table, qsizetype bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["records"] = static_cast<double>(table.rows.size());
    state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The bytes the table's column storage has allocated (cell vectors and text
// buffers at their capacity), without the allocator's own overhead.
size_t storage_bytes(const IngredientTable& table) {
    size_t sum = 0;
    for (const auto& c : table.rows.columns_storage())
        sum += c.cells.capacity() * sizeof(c.cells[0]) + c.bytes.capacity();
    return sum;
}

// ---- memory --------------------------------------------------------------

// Resident memory that the loaded table holds, and the peak while loading
// the file from disk (file bytes and decoded text included). Linux only; the
// counters are -1 elsewhere. Registered first, so that it runs before the
// other benchmarks have grown the heap; run it alone for the cleanest figure.
void BM_IngredientLoadMemory(benchmark::State& state) {
    const QString path = scratch_path(QStringLiteral("swyycf_memory.txt"));
    write_bytes(path, generated_file());
    double held = 0, live = 0, peak = 0, before = 0, storage = 0;
    for (auto _ : state) {
        release_free_memory();
        before = status_mb("VmRSS");
        reset_peak_memory();
        QString error;
        std::optional<IngredientTable> table = load_table_file(path, &error);
        if (!table) state.SkipWithError("load failed");
        held = status_mb("VmRSS") - before;
        peak = status_mb("VmHWM");
        release_free_memory();
        live = status_mb("VmRSS") - before;
        if (table) storage = static_cast<double>(storage_bytes(*table)) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(table);
    }
    state.counters["storage_MB"] = storage;
    state.counters["rss_before_MB"] = before;
    state.counters["table_MB"] = held;
    state.counters["table_live_MB"] = live;
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_IngredientLoadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- load and write ----------------------------------------------------

// The timings of loading leave out freeing the previous table, which the
// program pays once per reload; BM_IngredientFree measures it.
void BM_IngredientParse(benchmark::State& state) {
    const QByteArray& bytes = generated_file();
    std::size_t rows = 0;
    for (auto _ : state) {
        QString error;
        auto table = parse_ingredient_file(bytes, &error);
        rows = table ? table->rows.size() : 0;
        benchmark::DoNotOptimize(table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    if (rows != static_cast<std::size_t>(kRecords)) state.SkipWithError("wrong record count");
    set_table_counters(state, generated_table(), bytes.size());
}
BENCHMARK(BM_IngredientParse)->Unit(benchmark::kMillisecond);

// Reading the file from disk and parsing it, as loading does.
void BM_IngredientLoadFile(benchmark::State& state) {
    const QString path = scratch_path(QStringLiteral("swyycf.txt"));
    write_bytes(path, generated_file());
    for (auto _ : state) {
        QString error;
        auto table = load_table_file(path, &error);
        if (!table) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    set_table_counters(state, generated_table(), generated_file().size());
}
BENCHMARK(BM_IngredientLoadFile)->Unit(benchmark::kMillisecond);

// Freeing a loaded table, as a reload does with the previous one.
void BM_IngredientFree(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<IngredientTable>();
        if (auto parsed = parse_ingredient_file(generated_file(), nullptr)) *table = std::move(*parsed);
        state.ResumeTiming();
        table.reset();
    }
}
// A fixed count: freeing takes far less than the untimed load before it, so
// the library would otherwise run it for a very long time.
BENCHMARK(BM_IngredientFree)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_IngredientSerialize(benchmark::State& state) {
    const IngredientTable& table = generated_table();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes = serialize_ingredient_file(table);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    set_table_counters(state, table, size);
}
BENCHMARK(BM_IngredientSerialize)->Unit(benchmark::kMillisecond);

// Serializing and replacing the file through a temporary file, as every
// writer does.
void BM_IngredientWriteFile(benchmark::State& state) {
    const IngredientTable& table = generated_table();
    const QString path = scratch_path(QStringLiteral("swyycf_written.txt"));
    for (auto _ : state) {
        QString error;
        if (!write_table_file(path, table, &error)) state.SkipWithError("write failed");
    }
    set_table_counters(state, table, generated_file().size());
}
BENCHMARK(BM_IngredientWriteFile)->Unit(benchmark::kMillisecond);

// ---- growth --------------------------------------------------------------

// Parsing generated tables of 100,000 to 1,000,000 records: the time, the
// bytes the column storage allocated, and the resident memory the table
// holds (heap pages freed during the load given back first), per record.
void BM_IngredientParseScale(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const QByteArray bytes = generate_ingredient_file(records);
    size_t storage = 0;
    double resident = -1;
    for (auto _ : state) {
        state.PauseTiming();
        release_free_memory();
        const double before = status_mb("VmRSS");
        state.ResumeTiming();
        auto table = parse_ingredient_file(bytes, nullptr);
        state.PauseTiming();
        if (!table || table->rows.size() != static_cast<size_t>(records)) {
            state.SkipWithError("load failed");
            return;
        }
        storage = storage_bytes(*table);
        release_free_memory();
        resident = (status_mb("VmRSS") - before) * 1024.0 * 1024.0;
        table.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.counters["storage_MB"] = static_cast<double>(storage) / (1024.0 * 1024.0);
    state.counters["storage_B_per_row"] = static_cast<double>(storage) / records;
    state.counters["rss_B_per_row"] = resident / records;
}
BENCHMARK(BM_IngredientParseScale)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---- a real table: HEHENG_BENCH_TABLE=<path of a swyycf.txt> -------------

void BM_IngredientLoadNamedFile(benchmark::State& state, const QString& path) {
    qsizetype size = QFile(path).size();
    IngredientTable last;
    for (auto _ : state) {
        QString error;
        auto table = load_table_file(path, &error);
        if (!table) {
            state.SkipWithError(("cannot load: " + error.toStdString()).c_str());
            return;
        }
        last = std::move(*table);
    }
    set_table_counters(state, last, size);
}

const bool named_file_registered = [] {
    const QString path = qEnvironmentVariable("HEHENG_BENCH_TABLE");
    if (path.isEmpty()) return false;
    benchmark::RegisterBenchmark("BM_IngredientLoadNamedFile", BM_IngredientLoadNamedFile, path)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

// ---- sorting and view filling ----------------------------------------------
// The shared column sort over the 100,000-row view model (budget 60 ms) and
// filling the model that the view reads lazily (budget 30 ms).

void BM_IngredientSortColumn(benchmark::State& state) {
    time_column_sort(state, generated_table(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_IngredientSortColumn)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The query of the ingredient tab (name contains 米) and showing its rows.
void BM_IngredientQuery(benchmark::State& state) {
    const IngredientTable& table = generated_table();
    IngredientTableModel model(&table);
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<int> r =
            query_rows(table, QStringLiteral("米"), QString(), query_all_text(), query_all_text());
        rows = r.size();
        model.set_display(std::move(r));
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_IngredientQuery)->Unit(benchmark::kMillisecond);

void BM_IngredientFillView(benchmark::State& state) {
    const IngredientTable& table = generated_table();
    IngredientTableModel model(&table);
    for (auto _ : state) {
        model.show_all();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_IngredientFillView)->Unit(benchmark::kMillisecond);

}  // namespace
