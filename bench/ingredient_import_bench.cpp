// The spreadsheet import of 20,000 ingredient rows: reading the workbook,
// testing the rows, appending, the backup, writing swyycf.txt and reading it
// back (budget: 2 s); and the same sheet refused whole as duplicates, which
// writes the failure workbook instead.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/backups.h"
#include "common/xlsx_reader.h"
#include "common/xlsx_writer.h"
#include "ingredient_table_generator.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_importer.h"
#include "ingredients/ingredient_sheets.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

namespace {

constexpr int kRows = 20000;

// Cells follow the column order of COLUMNS(), which the header row uses too. The index in the name
// makes each row's name unique within the sheet. For i = 23 the amounts are energy 1023, protein
// 11.4, fat 1.7, saturated fat 0.5, carbohydrate 33.5, sugar 2.8 and sodium 26.
CellRow bench_row(int i) {
    auto n = [](double d) { return CellValue::from_number(d); };
    return {CellValue::from_text(QStringLiteral("导入食材%1").arg(i)),
            CellValue::from_text(QStringLiteral("中国")),
            CellValue::from_text(QStringLiteral("基准")),
            CellValue::from_text(QStringLiteral("谷类")),
            n(1000 + i % 700),
            n(5 + i % 17 + 0.4),
            n(1 + i % 23 + 0.7),
            n(i % 9 * 0.1),
            n(10 + i % 41 + 0.5),
            n(i % 7 + 0.8),
            n(3 + i % 400)};
}

// A temporary folder with the import workbook and a small ingredient file.
struct ImportFixture {
    // Owns the folder of both paths below and deletes it with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString sheet_path;
    QString table_path;
    QByteArray table_bytes;

    ImportFixture() {
        XlsxWorkbook wb;
        XlsxSheet& s = wb.add_sheet(QStringLiteral("Sheet1"));
        CellRow header;
        for (const QString& c : COLUMNS()) header.push_back(CellValue::from_text(c));
        s.append_row(header);
        for (int i = 0; i < kRows; ++i) s.append_row(bench_row(i));
        sheet_path = dir.filePath(QStringLiteral("导入.xlsx"));
        SheetError error;
        write_xlsx(sheet_path, wb, &error);

        IngredientTable table = IngredientTable::empty_with_columns();
        // The prefix differs from the one in bench_row, so no imported name equals a name already
        // in the table.
        for (int i = 0; i < 1000; ++i)
            table.append(FieldMap({{COLUMNS()[0], QStringLiteral("已有食材%1").arg(i)},
                                   {COLUMNS()[1], QStringLiteral("中国")}}));
        // Kept in memory so that reset_table can put back the 1,000-record file without
        // serializing again.
        table_bytes = serialize_ingredient_file(table);
        table_path = dir.filePath(QStringLiteral("swyycf.txt"));
    }

    // Opening for writing only truncates the file, so nothing stays of the longer one an import
    // left behind. The QFile closes at the end of the scope, which flushes the bytes before the
    // next load.
    void reset_table() const {
        QFile f(table_path);
        f.open(QIODevice::WriteOnly);
        f.write(table_bytes);
    }
};

ImportFixture& fixture() {
    // Built on the first call, which both benchmarks make before their loop, so writing the
    // workbook is not timed.
    static ImportFixture f;
    return f;
}

// One import as the command runs it, without the widgets.
void import_once(const ImportFixture& f, IngredientTable* table, benchmark::State& state) {
    SheetError error;
    auto sheet = read_xlsx_first_sheet(f.sheet_path, &error);
    if (!sheet) {
        state.SkipWithError("workbook unreadable");
        return;
    }
    const ImportHeader header = read_import_header(sheet->rows);
    IngredientImporter importer(sheet->rows, header, *table);
    importer.process(importer.row_count());
    const ImportOutcome outcome = importer.take_outcome();
    if (!outcome.records.empty()) {
        std::vector<IngredientLogEntry> log;
        IngredientChange::import(outcome.records).apply(table, &log);
        // The backup has to come before the write, while the file on disk still holds the records
        // from before this import.
        backup_file(f.table_path);
        QString write_error;
        write_table_file(f.table_path, *table, &write_error);
        *table = load_table_file(f.table_path, &write_error).value_or(IngredientTable());
    }
    // Does not depend on the branch above: a sheet with both accepted and refused rows goes
    // through both.
    if (outcome.refused_count() > 0) {
        const QString path = import_failure_file_path(f.dir.filePath(QStringLiteral("Documents")), &error);
        write_xlsx(path, import_failure_workbook(outcome), &error);
    }
    state.counters["imported"] = static_cast<double>(outcome.records.size());
    state.counters["refused"] = outcome.refused_count();
}

void BM_ImportNewRows(benchmark::State& state) {
    const ImportFixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs the small table back; otherwise the second one would find the rows of
        // the first already there and measure refusals instead of an import.
        f.reset_table();
        QString error;
        IngredientTable table = *load_table_file(f.table_path, &error);
        state.ResumeTiming();
        import_once(f, &table, state);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ImportNewRows)->Unit(benchmark::kMillisecond);

void BM_ImportAllDuplicates(benchmark::State& state) {
    const ImportFixture& f = fixture();
    f.reset_table();
    QString error;
    IngredientTable base = *load_table_file(f.table_path, &error);
    import_once(f, &base, state);  // the table now holds every row of the sheet
    for (auto _ : state) {
        // A fresh copy per pass, because import_once may change the table it is given; the copying
        // is part of the measured time.
        IngredientTable table = base;
        import_once(f, &table, state);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ImportAllDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
