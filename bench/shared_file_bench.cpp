// The cost of writing the ingredient table when several copies of the
// program may share its folder: the lock beside the file, the look at the
// file's size, time and digest, and the backup copy made from the bytes so
// read. Budget: at most 5 ms per write at 100,000 foods beyond what the
// write itself costs (BM_SharedWriteAsBefore against BM_SharedWriteUnderLock).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "common/backups.h"
#include "common/content_digest.h"
#include "common/shared_file_lock.h"
#include "ingredient_table_generator.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_repository.h"

using namespace heheng;

namespace {

constexpr int kRecords = 100000;

const QByteArray& table_file() {
    static const QByteArray bytes = generate_ingredient_file(kRecords);
    return bytes;
}

QString fresh_table(QTemporaryDir& dir) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("swyycf.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(table_file()) != table_file().size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// The modify dialog's change of the first food, to a protein that differs
// at every call.
IngredientChange modification(const IngredientTable& table, int n) {
    FieldMap values;
    values.set(QStringLiteral("蛋白质(g)"), Field(QString::number(n % 50)));
    return IngredientChange::modification(table.text(0, COLUMNS()[0]), {}, values, QStringLiteral("bench"));
}

}  // namespace

// The digest of the file's 10 MB, taken at every read and write.
void BM_SharedContentDigest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ContentDigest::of(table_file()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * table_file().size());
}
BENCHMARK(BM_SharedContentDigest)->Unit(benchmark::kMillisecond);

// Taking and giving back the lock file when no other copy holds it.
void BM_SharedFileLock(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("swyycf.txt"));
    for (auto _ : state) {
        SharedFileLock lock(path);
        QString error;
        if (!lock.acquire(&error)) state.SkipWithError("lock not had");
    }
}
BENCHMARK(BM_SharedFileLock)->Unit(benchmark::kMillisecond);

// One write as the program made it before: the per-write copy (which reads
// the file), then the table's change written whole.
void BM_SharedWriteAsBefore(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = fresh_table(dir);
    IngredientRepository repository(path);
    repository.load();
    IngredientTable table = repository.table();
    int n = 0;
    for (auto _ : state) {
        std::vector<IngredientLogEntry> log;
        modification(table, ++n).apply(&table, &log);
        backup_file(path);
        QString error;
        if (!write_table_file(path, table, &error)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SharedWriteAsBefore)->Unit(benchmark::kMillisecond);

// The same change through the repository: under the lock, after the look at
// the file, with the copy made from the bytes read there.
void BM_SharedWriteUnderLock(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = fresh_table(dir);
    IngredientRepository repository(path);
    repository.load();
    int n = 0;
    for (auto _ : state) {
        QString error;
        if (!repository.apply(modification(repository.table(), ++n), &error))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SharedWriteUnderLock)->Unit(benchmark::kMillisecond);

// A write after another copy wrote the file: its table is read and the
// change applied to it (the cost that only shared work pays).
void BM_SharedWriteAfterAnotherCopy(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = fresh_table(dir);
    IngredientRepository mine(path);
    IngredientRepository other(path);
    mine.load();
    other.load();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        if (!other.apply(IngredientChange::deletion({QStringLiteral("无此食材")}, QString()), &error))
            state.SkipWithError("write failed");
        // The other copy's write, of other bytes: a food of its own.
        FieldMap food;
        food.set(COLUMNS()[0], Field(QStringLiteral("其他副本的食材") + QString::number(n)));
        if (!other.apply(IngredientChange::addition(food, QString()), &error))
            state.SkipWithError("write failed");
        state.ResumeTiming();
        if (!mine.apply(modification(mine.table(), ++n), &error)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SharedWriteAfterAnotherCopy)->Unit(benchmark::kMillisecond);
