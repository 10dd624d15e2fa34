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
        for (int f = 0; f < 2000; ++f) {
            ordered_json lines = ordered_json::array();
            for (int i = 0; i < 30; ++i) {
                // Line 0 is the modified food; the others spread over the table.
                const size_t row = i == 0 ? 0 : static_cast<size_t>((f * 37 + i * 3301) % 100000);
                ordered_json line = ordered_json::object();
                line["食物名称"] = x.table.text(row, name_column).toStdString();
                line["用量"] = 10.0 + i * 2.5;
                lines.push_back(line);
            }
            ordered_json record = ordered_json::object();
            record["name"] = QStringLiteral("配方%1").arg(f).toStdString();
            record["ingredients"] = lines;
            record["total_input_weight"] = 30 * 10.0 + 2.5 * 435;
            record["total_output_weight"] = 1000.0;
            x.store.put(QStringLiteral("配方%1").arg(f), from_ordered_json(record));
        }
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
