/*
 * Drives the functions that create, append to, clear, read and export the modification log, and
 * compares their results byte for byte. The fixture gives a test its own folder through path(),
 * helpers to read and write files there, and the console messages collected so far. Records carry
 * the time of the fixed clock, which reads 09:30:15 until a test moves it with set_time(), so the
 * time has to be set before the log call that stamps it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/clock.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/modification_log.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

Field T(const char* text) {
    return Field(QString::fromUtf8(text));
}

// Keeps the date constant and moves just the time of day; the clock stays there for the calls that
// follow until it is set again.
void set_time(int h, int m, int s) {
    set_fixed_now(QDateTime(QDate(2025, 3, 1), QTime(h, m, s)));
}

QStringList utf8_list(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

class ModificationLogTest : public AppDirTest {
protected:
    QString log() const { return path(QStringLiteral("modification_log.txt")); }
};

// A session: the log created at start, an add with every nutrient empty, two
// modifications, and the deletion of a record from a table whose columns
// stand in another order.
TEST_F(ModificationLogTest, SessionMatchesTheGoldenFile) {
    ASSERT_TRUE(ensure_log_file_exists(log()));

    set_time(9, 31, 0);
    // The eleven texts stand in column order with the name first; the result is keyed by column
    // name, while the old values passed below are matched by position.
    const FieldMap added =
        build_new_record(utf8_list({"全脂牛奶", "内蒙古", "企业检测", "乳类", "", "", "", "", "", "", ""}));
    ASSERT_TRUE(log_modification(log(), QStringLiteral("全脂牛奶"), QStringLiteral("admin"),
                                 std::vector<Field>(11, Field(QString())), added));

    set_time(9, 32, 5);
    const std::vector<Field> shown = {T("全脂牛奶"), T("内蒙古"), T("企业检测"), T("乳类"),
                                      T("272"),      T("3.0"),    T("3.2"),      T("2.0"),
                                      T("4.8"),      T("5"),      T("40")};
    // Ten texts, since the food name is not editable. Apart from the blanks around 乳类, they differ
    // from the values shown in one place: sugar goes from 5 to 6.
    ModifyCheck check = check_modify_fields(
        utf8_list({"内蒙古", "企业检测", " 乳类 ", "272", "3.0", "3.2", "2.0", "4.8", "6", "40"}));
    ASSERT_EQ(check.kind, ModifyCheck::Kind::Ok);
    ASSERT_TRUE(log_modification(log(), QStringLiteral("全脂牛奶"), QString(), shown, check.new_values));

    // A missing old value shows as "nan"; an unchanged "nan" choice field and
    // a cleared nutrient that was "0" are no changes.
    const std::vector<Field> shown2 = {
        T("脱脂奶粉"), T("nan"), T("中国食物成分表"), T("乳类"), Field(), T("36.0"),
        T("1.0"),      T("0"),   T("52.0"),           T("52.0"), T("480")};
    check = check_modify_fields(
        utf8_list({"nan", "中国食物成分表", "乳类", "", "36.0", "1.0", "", "52.0", "52.0", "480"}));
    ASSERT_EQ(check.kind, ModifyCheck::Kind::Ok);
    ASSERT_TRUE(log_modification(log(), QStringLiteral("脱脂奶粉"), QStringLiteral("admin"), shown2,
                                 check.new_values));

    set_time(9, 33, 10);
    IngredientTable table;
    // 备注 is not one of the eleven columns of a record, and sodium comes first, so taking cells by
    // position would put values under wrong names. The last two cells, origin and saturated fat,
    // are missing values.
    table.columns = utf8_list({"钠(mg)", "食物名称", "备注", "糖(g)", "能量(kJ)", "食物分类", "数据来源",
                               "蛋白质(g)", "碳水化合物(g)", "脂肪(g)", "食物产地", "饱和脂肪(g)"});
    table.rows = {{T("480"), T("脱脂奶粉"), T("x"), T("52.0"), T("1506"), T("乳类"), T("中国食物成分表"),
                   T("36.0"), T("52.0"), T("1.0"), Field(), Field()}};
    const DeletionResult deleted = delete_by_names(&table, {QStringLiteral("脱脂奶粉")});
    ASSERT_EQ(deleted.deleted.size(), 1u);
    // The name and the record both come from what delete_by_names() returned, because the row is
    // no longer in the table at this point.
    ASSERT_TRUE(log_deletion(log(), deleted.deleted[0].first, QString(), deleted.deleted[0].second));

    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")),
              test_data(QStringLiteral("modification_log_session.txt")));
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(ModificationLogTest, AFirstStartCreatesTheLogWithItsHeader) {
    ASSERT_TRUE(ensure_log_file_exists(log()));
    // The header is a title, the time, a rule of 70 equals signs and an empty line, with CRLF
    // endings on whatever platform the test runs.
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")),
              QStringLiteral("=== 食材数据修改日志 ===\r\n创建时间: 2025-03-01 09:30:15\r\n%1\r\n\r\n")
                  .arg(QString(70, QLatin1Char('=')))
                  .toUtf8());
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(ModificationLogTest, AnExistingLogIsLeftAlone) {
    // An empty file counts as an existing log: it stays at zero bytes and gets no header. In the
    // second call the parent folder does not exist; it is not created, and the failure is reported
    // on the console.
    write_file(QStringLiteral("modification_log.txt"), QByteArray());
    ASSERT_TRUE(ensure_log_file_exists(log()));
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), QByteArray());
    EXPECT_FALSE(ensure_log_file_exists(path(QStringLiteral("no_dir/modification_log.txt"))));
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("创建日志文件失败: "))) << console[0].toStdString();
}

TEST_F(ModificationLogTest, ARemovedLogIsStartedWithoutHeader) {
    FieldMap values({{QStringLiteral("糖(g)"), T("6")}});
    // With an empty list of old values the old side reads as nan. The record begins with its own
    // line break and rule, so it needs no header before it.
    ASSERT_TRUE(log_modification(log(), QStringLiteral("糖"), QStringLiteral("u"), {}, values));
    const QByteArray expected = QStringLiteral(
                                    "\r\n%1\r\n时间: 2025-03-01 09:30:15\r\n操作人: u\r\n食材名称: 糖\r\n"
                                    "修改内容:\r\n  糖(g): nan -> 6\r\n")
                                    .arg(QString(70, QLatin1Char('=')))
                                    .toUtf8();
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), expected);
}

TEST_F(ModificationLogTest, LineBreaksInsideValuesBecomeCrLf) {
    FieldMap values({{QStringLiteral("食物产地"), T("a\nb\r\nc")}});
    // Old values are found by column position: "x" belongs to the name and "old" to the origin,
    // the second column. The lone \n gains a \r, while the existing \r\n must not turn into
    // \r\r\n.
    ASSERT_TRUE(
        log_modification(log(), QStringLiteral("n"), QStringLiteral("u"), {T("x"), T("old")}, values));
    EXPECT_TRUE(
        read_file(QStringLiteral("modification_log.txt")).endsWith("  食物产地: old -> a\r\nb\r\nc\r\n"));
}

TEST_F(ModificationLogTest, FailedAppendsGoToTheConsole) {
    const QString bad = path(QStringLiteral("missing_dir/modification_log.txt"));
    EXPECT_FALSE(log_modification(bad, QStringLiteral("n"), QStringLiteral("u"), {}, FieldMap()));
    EXPECT_FALSE(log_deletion(bad, QStringLiteral("n"), QStringLiteral("u"), FieldMap()));
    ASSERT_EQ(console.size(), 2);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("记录修改日志失败: "))) << console[0].toStdString();
    EXPECT_TRUE(console[1].startsWith(QStringLiteral("记录删除日志失败: "))) << console[1].toStdString();
    // The message has to go on after its prefix, so that the console also tells the reason.
    EXPECT_GT(console[0].size(), QStringLiteral("记录修改日志失败: ").size());
}

TEST_F(ModificationLogTest, ClearingLeavesOnlyTheHeader) {
    // Leaves a record in the log, so that the comparison below proves clearing replaces the
    // contents. The new header says 清空时间 where a first start says 创建时间.
    ASSERT_TRUE(log_modification(log(), QStringLiteral("n"), QStringLiteral("u"), {}, FieldMap()));
    set_time(10, 0, 1);
    QString error;
    ASSERT_TRUE(clear_log(log(), &error)) << error.toStdString();
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")),
              QStringLiteral("=== 食材数据修改日志 ===\r\n清空时间: 2025-03-01 10:00:01\r\n%1\r\n\r\n")
                  .arg(QString(70, QLatin1Char('=')))
                  .toUtf8());
    EXPECT_FALSE(clear_log(path(QStringLiteral("missing_dir/log.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ModificationLogTest, ReadingForDisplay) {
    EXPECT_EQ(read_log_for_display(log()), QStringLiteral("暂无日志记录"));
    // CRLF, a lone CR and a lone LF each become one \n for display.
    write_file(QStringLiteral("modification_log.txt"), "a\r\nb\rc\n");
    EXPECT_EQ(read_log_for_display(log()), QStringLiteral("a\nb\nc\n"));
    // Neither byte can occur in UTF-8. The failure comes back as the displayed text, as there is
    // no error argument.
    write_file(QStringLiteral("modification_log.txt"), "\xff\xfe");
    EXPECT_EQ(read_log_for_display(log()),
              QStringLiteral("读取日志失败: 'utf-8' codec can't decode the file: invalid UTF-8 data"));
}

TEST_F(ModificationLogTest, Exporting) {
    const QString target = path(QStringLiteral("out/exported.txt"));
    QDir().mkpath(path(QStringLiteral("out")));
    QString error;
    // With no log to export, the call must fail before it creates the target.
    EXPECT_FALSE(export_log(log(), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));

    write_file(QStringLiteral("modification_log.txt"), "日志\r\nzwei\r\n");
    // The target already exists, so a successful export has to replace its contents and not append
    // to them.
    write_file(QStringLiteral("out/exported.txt"), "old contents");
    // Export writes the platform's line endings: the log's CRLF stays on Windows and becomes \n
    // elsewhere.
    ASSERT_TRUE(export_log(log(), target, &error)) << error.toStdString();
#ifdef Q_OS_WIN
    EXPECT_EQ(read_file(QStringLiteral("out/exported.txt")), QByteArray("日志\r\nzwei\r\n"));
#else
    EXPECT_EQ(read_file(QStringLiteral("out/exported.txt")), QByteArray("日志\nzwei\n"));
#endif
}

}  // namespace
