/*
 * Exercises the log tab inside the main window: what it shows after start-up, how it is brought to
 * the front, who may clear it and how it is exported. The buttons act on modification_log.txt in
 * the test directory, and the checks compare that file with the text box and the dialogs. Times
 * are compared exactly, which works only while the fixture's clock stands at 2025-03-01 09:30:15.
 */
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/clock.h"
#include "ingredients/modification_log.h"
#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

TEST_F(MainWindowTest, LogTabShowsTheFileFromItsBuildAndOnRequest) {
    open_window();
    // The tab was built before the log was created at start-up.
    EXPECT_EQ(find<QPlainTextEdit>(QStringLiteral("log_text"))->toPlainText(),
              QStringLiteral("暂无日志记录"));
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()));
    // Move to another page first, so that finding the log page in front afterwards is due to the
    // button alone.
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("view_log_button")), Qt::LeftButton);
    EXPECT_EQ(find<QTabWidget>(QStringLiteral("notebook"))->currentWidget(),
              find<QWidget>(QStringLiteral("log_page")));
    // The same click also reads the file again: the text box held the "no records" text until now,
    // although the log already existed on disk.
    EXPECT_TRUE(find<QPlainTextEdit>(QStringLiteral("log_text"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("=== 食材数据修改日志 ===\n创建时间: 2025-03-01 09:30:15\n")));
}

TEST_F(MainWindowTest, ClearLogIsForAdministratorsOnly) {
    write_file(QStringLiteral("modification_log.txt"), "old records\r\n");
    // The plain user goes first, so the administrator's turn starts from the old records that the
    // refused attempt must have left in place.
    for (const QString& role : {QStringLiteral("user"), QStringLiteral("admin")}) {
        dialogs_->clear();
        open_window(QStringLiteral("u"), role);
        // Queued before the click, because the question is answered while the click is still being
        // handled. The plain user has a yes waiting too, and the log must survive even so.
        dialogs_->answers.push_back(true);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("clear_log_button")), Qt::LeftButton);
        if (role == QStringLiteral("user")) {
            EXPECT_EQ(dialogs_->last().kind, Kind::Error);
            EXPECT_EQ(dialogs_->last().title, QStringLiteral("权限不足"));
            EXPECT_EQ(dialogs_->last().text, QStringLiteral("此操作仅限管理员"));
            EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), QByteArray("old records\r\n"));
            continue;
        }
        ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
        EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].text,
                  QStringLiteral("确定要清空所有修改日志吗？此操作不可恢复！"));
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("日志已清空"));
        // A cleared log is not an empty file. It holds a heading, the time of clearing, a rule of
        // 70 equals signs and a blank line, with CRLF line ends.
        EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")),
                  QByteArray("=== 食材数据修改日志 ===\r\n清空时间: 2025-03-01 09:30:15\r\n") +
                      QByteArray(70, '=') + "\r\n\r\n");
        EXPECT_EQ(find<QTabWidget>(QStringLiteral("notebook"))->currentWidget(),
                  find<QWidget>(QStringLiteral("log_page")));
        EXPECT_TRUE(find<QPlainTextEdit>(QStringLiteral("log_text"))
                        ->toPlainText()
                        .contains(QStringLiteral("清空时间: ")));
    }
}

TEST_F(MainWindowTest, ExportLogAsksForATextFileAndReportsAMissingLog) {
    open_window();
    const QString target = path(QStringLiteral("exported.txt"));
    // Stands for the file name picked in the save dialog, so it has to be queued before the export
    // starts.
    dialogs_->files.push_back(target);
    log_tab().export_log();
    EXPECT_EQ(dialogs_->of_kind(Kind::SaveFile)[0].title, QStringLiteral("导出日志"));
    EXPECT_EQ(dialogs_->last_filters,
              (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")}));
    EXPECT_EQ(dialogs_->last_default_suffix, QStringLiteral("txt"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("日志已导出至:\n") + target);
    // Only the first ten bytes are compared, enough to show that the start of the log's heading
    // reached the exported file.
    EXPECT_EQ(read_file(QStringLiteral("exported.txt")).left(10), log_creation_header(now_local()).left(10));

    // The target from the first export is still there, so what makes the second one fail is the
    // missing log itself. The failure must end in an error dialog, not in the success message.
    QFile::remove(path(QStringLiteral("modification_log.txt")));
    dialogs_->files.push_back(target);
    log_tab().export_log();
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("导出日志失败: ")));
}
