#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <memory>
#include <vector>

#include "common/json_text.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_record.h"
#include "library/formula_store.h"
#include "support/core/app_dir_fixture.h"
#include "users/user_directory.h"

using namespace heheng;

// Several copies of the program's core on one folder, as processes that
// make random commands at once, one of them killed while it holds the lock
// of the ingredient table: afterwards the files hold every written change
// and the log tells exactly what the table file holds.

namespace {

using Food = QMap<QString, QString>;  // column -> text
using Foods = QMap<QString, Food>;    // food name -> fields

QString worker_program() {
    QString name = QStringLiteral("heheng_shared_worker");
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

Foods foods_of(const QByteArray& file) {
    QString error;
    const std::optional<IngredientTable> table = parse_ingredient_file(file, &error);
    EXPECT_TRUE(table) << error.toStdString();
    Foods foods;
    if (!table) return foods;
    for (size_t r = 0; r < table->rows.size(); ++r) {
        Food food;
        for (const QString& column : COLUMNS()) food[column] = table->text(r, column);
        EXPECT_FALSE(foods.contains(food[COLUMNS()[0]])) << "one record per name";
        foods[food[COLUMNS()[0]]] = food;
    }
    return foods;
}

// Applies the records of the log, in their order, to `foods`; every old
// value a record names must be what the foods hold then.
void replay_log(const QString& log, Foods* foods) {
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    const QString separator(70, QLatin1Char('='));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != separator) continue;
        const QString name = lines.value(i + 3).mid(QStringLiteral("食材名称: ").size());
        SCOPED_TRACE(name.toStdString());
        if (lines.value(i + 4) == QStringLiteral("操作类型: 删除")) {
            EXPECT_TRUE(foods->contains(name)) << "deleted what the table did not hold";
            foods->remove(name);
            continue;
        }
        EXPECT_EQ(lines.value(i + 4), QStringLiteral("修改内容:"));
        const bool added = !foods->contains(name);
        Food& food = (*foods)[name];
        for (qsizetype k = i + 5; k < lines.size() && lines[k].startsWith(QStringLiteral("  ")); ++k) {
            const QString change = lines[k].mid(2);
            const qsizetype colon = change.indexOf(QStringLiteral(": "));
            const qsizetype arrow = change.indexOf(QStringLiteral(" -> "), colon);
            const QString column = change.left(colon);
            const QString old_value = change.mid(colon + 2, arrow - colon - 2);
            EXPECT_EQ(old_value, added ? QString() : food.value(column)) << column.toStdString();
            food[column] = change.mid(arrow + 4);
        }
    }
}

}  // namespace

class SharedFolderStressTest : public AppDirTest {};

TEST_F(SharedFolderStressTest, CopiesAtWorkTogetherLoseNoChangeAndOneKilledHolderStopsNone) {
    ASSERT_TRUE(QFileInfo::exists(worker_program())) << worker_program().toStdString();
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    const QByteArray log_head = "=== 食材数据修改日志 ===\r\n";
    write_file(QStringLiteral("modification_log.txt"), log_head);

    // The holder takes the table's lock and is killed while it holds it;
    // the others wait for that lock first and go on once they find it stale.
    QProcess holder;
    holder.start(worker_program(), {dir_->path(), QStringLiteral("hold")});
    ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("swyycf.txt.lock"))));

    const int workers = 4;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int w = 1; w <= workers; ++w) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(worker_program(), {dir_->path(), QString::number(w), QString::number(1000 + w),
                                                 QStringLiteral("30")});
        ASSERT_TRUE(running.back()->waitForStarted(60000));
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(60000));

    QSet<QString> expected_accounts;
    // Imports are not logged: the foods they brought, with their values.
    Foods imported;
    QMap<QString, double> expected_formulas;
    int written = 0;
    for (auto& process : running) {
        ASSERT_TRUE(process->waitForFinished(300000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // The workers write their lines with the platform's line ends.
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput())
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // A command is refused only for another copy's change of the
            // same food, never for a lock that was not had.
            if (line.startsWith(QStringLiteral("refused "))) {
                EXPECT_TRUE(line.contains(QStringLiteral("已被其他用户")))
                    << line.toUtf8().toHex().toStdString();
            }
            if (line.startsWith(QStringLiteral("ok "))) ++written;
            const QStringList parts = line.split(QLatin1Char(' '));
            if (line.startsWith(QStringLiteral("imported\t"))) {
                const QStringList fields = line.split(QLatin1Char('\t')).mid(1);
                Food food;
                for (qsizetype c = 0; c < COLUMNS().size(); ++c) food[COLUMNS()[c]] = fields.value(c);
                imported[fields.value(0)] = food;
            }
            if (parts.value(0) == QStringLiteral("formula"))
                expected_formulas[parts[1]] = parts[2].toDouble();
            if (parts.value(0) == QStringLiteral("account")) expected_accounts.insert(parts[1]);
        }
    }
    EXPECT_GT(written, workers * 10);
    EXPECT_TRUE(
        QDir(dir_->path()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden).isEmpty());

    // The table file is the sample table with the log's records applied.
    // An imported food is in the table before any record of it.
    Foods replayed = foods_of(sample_ingredient_file());
    replayed.insert(imported);
    replay_log(QString::fromUtf8(read_file(QStringLiteral("modification_log.txt"))), &replayed);
    EXPECT_TRUE(replayed == foods_of(read_file(QStringLiteral("swyycf.txt"))));

    // Every copy's formulas and accounts, as each last wrote them.
    const FormulaStore store = load_formulas(read_file_contents(path(QStringLiteral("formulas.txt"))));
    QMap<QString, double> stored;
    for (const QString& name : store.names())
        stored[name] = stored_lines(*store.get(name)).front().amount.value();
    EXPECT_EQ(stored, expected_formulas);
    QSet<QString> accounts;
    for (const UserSummary& user : UserDirectory().get_all_users(Role::Admin)) accounts.insert(user.username);
    EXPECT_EQ(accounts, expected_accounts);
}
