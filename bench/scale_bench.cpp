// The interactive steps at 100,000 and at 1,000,000 foods (94 MB), and the
// change-impact report at 2,000 and 20,000 formulas using the food: the
// growth from the smaller size to the larger one should be linear.
//   BM_ScaleSortColumn/<column>/<foods>  a click on a column heading
//   BM_ScaleReloadUnchanged/<foods>      the re-read at each return to the
//                                        formula tab, the file unchanged
//   BM_ScaleFoodEdit/<foods>             one food modified and written
//   BM_ScaleFirstFoodEdit/<foods>        the same, as the first write after
//                                        a load
//   BM_ScaleChangeImpact/<formulas>      the change-impact report
// Budgets at the larger size: 150 ms, 50 ms, 200 ms (either edit) and 300 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ingredient_table_generator.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

using namespace heheng;

namespace {

// Generated files, made once per size.
const QByteArray& table_bytes(int foods) {
    static std::map<int, QByteArray> made;
    auto it = made.find(foods);
    if (it == made.end()) it = made.emplace(foods, generate_ingredient_file(foods)).first;
    return it->second;
}

const IngredientTable& table_of(int foods) {
    static std::map<int, IngredientTable> made;
    auto it = made.find(foods);
    if (it == made.end()) {
        auto t = parse_ingredient_file(table_bytes(foods), nullptr);
        if (!t) std::abort();
        it = made.emplace(foods, std::move(*t)).first;
    }
    return it->second;
}

QString write_table(const QTemporaryDir& dir, int foods) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("swyycf.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(table_bytes(foods)) != table_bytes(foods).size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void BM_ScaleSortColumn(benchmark::State& state) {
    time_column_sort(state, table_of(static_cast<int>(state.range(1))), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ScaleSortColumn)
    ->Args({0, 100000})
    ->Args({0, 1000000})
    ->Args({4, 100000})
    ->Args({4, 1000000})
    ->Unit(benchmark::kMillisecond);

// The yardstick of the sort: a plain stable sort of (key, row) pairs, the
// keys the names' first eight bytes.
void BM_ScalePlainPairSort(benchmark::State& state) {
    const IngredientTable& table = table_of(static_cast<int>(state.range(0)));
    std::vector<std::pair<std::uint64_t, int>> pairs(table.rows.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t r = 0; r < pairs.size(); ++r) {
            const std::string_view b = table.rows.bytes(r, 0);
            std::uint64_t k = 0;
            for (size_t i = 0; i < 8; ++i)
                k = k << 8 | (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
            pairs[r] = {k, static_cast<int>(r)};
        }
        state.ResumeTiming();
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(BM_ScalePlainPairSort)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ScaleReloadUnchanged(benchmark::State& state) {
    QTemporaryDir dir;
    IngredientRepository repository(write_table(dir, static_cast<int>(state.range(0))));
    repository.load();
    for (auto _ : state) benchmark::DoNotOptimize(repository.reload());
}
BENCHMARK(BM_ScaleReloadUnchanged)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The modify dialog's change of the first food, to a protein that differs
// at every write, through the repository (lock, look at the file, per-write
// copy, write).
void BM_ScaleFoodEdit(benchmark::State& state) {
    QTemporaryDir dir;
    IngredientRepository repository(write_table(dir, static_cast<int>(state.range(0))));
    repository.load();
    int n = 0;
    for (auto _ : state) {
        FieldMap values;
        values.set(QStringLiteral("蛋白质(g)"), Field(QString::number(++n % 50)));
        const IngredientChange change = IngredientChange::modification(
            repository.table().text(0, COLUMNS()[0]), {}, values, QStringLiteral("bench"));
        QString error;
        if (!repository.apply(change, &error)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ScaleFoodEdit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same change as the first edit after a load: each repetition loads the
// file afresh (not timed), so that the write has no image of the bytes yet
// and writes the whole table.
void BM_ScaleFirstFoodEdit(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = write_table(dir, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto repository = std::make_unique<IngredientRepository>(path);
        repository->load();
        FieldMap values;
        values.set(QStringLiteral("蛋白质(g)"), Field(QString::number(++n % 50)));
        const IngredientChange change = IngredientChange::modification(
            repository->table().text(0, COLUMNS()[0]), {}, values, QStringLiteral("bench"));
        state.ResumeTiming();
        QString error;
        if (!repository->apply(change, &error)) state.SkipWithError("write failed");
        state.PauseTiming();
        repository.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScaleFirstFoodEdit)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

struct ImpactFixture {
    FormulaStore store;
    QString food;
    FieldMap changed;
};

// `formulas` stored formulas of 30 lines over the 1,000,000-food table, all
// of them using its first food.
const ImpactFixture& impact_fixture(int formulas) {
    static std::map<int, ImpactFixture> made;
    auto it = made.find(formulas);
    if (it != made.end()) return it->second;
    const IngredientTable& table = table_of(1000000);
    ImpactFixture x;
    const QString name_column = COLUMNS().at(0);
    x.food = table.text(0, name_column);
    for (int f = 0; f < formulas; ++f)
        x.store.put(QStringLiteral("配方%1").arg(f), impact_formula(table, f, 33013));
    x.changed = table.columns_text_copy(0);
    x.changed.set(QStringLiteral("脂肪(g)"), QStringLiteral("12.5"));
    return made.emplace(formulas, std::move(x)).first->second;
}

void BM_ScaleChangeImpact(benchmark::State& state) {
    const ImpactFixture& f = impact_fixture(static_cast<int>(state.range(0)));
    const IngredientTable& table = table_of(1000000);
    for (auto _ : state) {
        auto impacts = ingredient_change_impact(f.store, nullptr, f.food, f.changed, first_row_lookup(table));
        benchmark::DoNotOptimize(impacts);
    }
}
BENCHMARK(BM_ScaleChangeImpact)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The name index that the change-impact report builds over the table first.
void BM_ScaleLookupIndex(benchmark::State& state) {
    const IngredientTable& table = table_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(first_row_lookup(table));
}
BENCHMARK(BM_ScaleLookupIndex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
