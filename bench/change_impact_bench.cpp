// The change-impact report of a modified ingredient used by 2,000 stored
// formulas of 30 lines over 100,000 ingredients (budget 200 ms), as the
// modify dialog computes it: index the table, then both labels of every
// formula that uses the food.
#include <benchmark/benchmark.h>

#include <QString>

#include "ingredient_table_generator.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

using namespace heheng;

namespace {

struct ImpactFixture {
    IngredientTable table;
    FormulaStore store;
    QString food;
    FieldMap changed;
};

const ImpactFixture& fixture() {
    static const ImpactFixture f = [] {
        ImpactFixture x;
        QString error;
        auto t = parse_ingredient_file(generate_ingredient_file(100000), &error);
        x.table = t ? std::move(*t) : IngredientTable::empty_with_columns();
        const QString name_column = COLUMNS().at(0);
        x.food = x.table.text(0, name_column);
        // Line 0 of each formula is the modified food; the others spread
        // over the table.
        for (int f = 0; f < 2000; ++f)
            x.store.put(QStringLiteral("配方%1").arg(f), impact_formula(x.table, f, 3301));
        x.changed = x.table.columns_text_copy(0);
        x.changed.set(QStringLiteral("脂肪(g)"), QStringLiteral("12.5"));
        return x;
    }();
    return f;
}

void BM_ChangeImpact2000Formulas(benchmark::State& state) {
    const ImpactFixture& f = fixture();
    for (auto _ : state) {
        auto impacts =
            ingredient_change_impact(f.store, nullptr, f.food, f.changed, first_row_lookup(f.table));
        benchmark::DoNotOptimize(impacts);
    }
}
BENCHMARK(BM_ChangeImpact2000Formulas)->Unit(benchmark::kMillisecond);

}  // namespace
