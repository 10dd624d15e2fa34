/*
 * Drives a complete main window and checks what a user meets at start-up, on small screens, with
 * the keyboard shortcuts and on closing. Message boxes are recorded in dialogs_ instead of waiting
 * for a user, so a test can check that a message came and also that none did. Some start-up work
 * runs later on the event loop, so the tests let it pass with settle() and clear the recorded
 * dialogs before they act. Screen size and Caps Lock state come from replaceable providers, which
 * keeps the results independent of the machine.
 */
#include <QLabel>
#include <QTabWidget>

#include "common/console.h"
#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

TEST_F(MainWindowTest, OpensOnTheFormulaTabWithTitleHintAndFourTabs) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    // Built but not yet run: the view stays empty until the silent refresh
    // 100 ms later, which shows no message.
    app_ = std::make_unique<MainWindow>(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 0);
    MainWindow& app = *app_;
    app.show();
    EXPECT_EQ(app.windowTitle(), QStringLiteral("禾衡 - 食品营养成分辅助计算软件 V2.0.0"));
    EXPECT_TRUE(app.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(find<QLabel>(QStringLiteral("title_label"))->text(),
              QStringLiteral("🥗 禾衡 - 食品营养成分辅助计算软件 V2.0.0"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("hint_label"))->text(),
              QStringLiteral("💡 快捷键: F5刷新 | Ctrl+S保存 | Ctrl+N添加食材 | Delete删除 | 双击行修改"));
    QTabWidget* nb = find<QTabWidget>(QStringLiteral("notebook"));
    ASSERT_EQ(nb->count(), 4);
    EXPECT_EQ(nb->tabText(0), QStringLiteral("📊 食材数据管理"));
    EXPECT_EQ(nb->tabText(1), QStringLiteral("📝 配方制作"));
    EXPECT_EQ(nb->tabText(2), QStringLiteral("📋 修改日志"));
    EXPECT_EQ(nb->tabText(3), QStringLiteral("👤 用户管理"));
    EXPECT_EQ(nb->currentWidget(), find<QWidget>(QStringLiteral("formula_page")));
    // The folder must be there already, before settle() gives the delayed start-up work time to
    // run.
    EXPECT_TRUE(QDir(path(QStringLiteral("backups"))).exists());

    // 300 ms leaves ample room for the refresh due after 100 ms; the four foods of the sample file
    // then fill the view.
    settle(300);
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
    EXPECT_TRUE(dialogs_->shown.empty());
}

struct ScreenCase {
    int w, h;
    bool warned;
};

class ScreenCheckTest : public MainWindowTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCheckTest, WarnsBelow1366x768) {
    const ScreenCase c = GetParam();
    // The provider must be in place before open_window(), because the check is part of start-up.
    // The lambda holds its own copy of the case, so it does not depend on this function's local
    // variable.
    MainWindow::set_screen_size_provider([c] { return QSize(c.w, c.h); });
    open_window();
    // The cases without a warning prove something only if the check has had time to run, hence the
    // long wait.
    settle(700);
    auto warnings = dialogs_->of_kind(Kind::Warning);
    if (!c.warned) {
        EXPECT_TRUE(warnings.empty());
        EXPECT_FALSE(console.join(QLatin1Char('\n')).contains(QStringLiteral("分辨率")));
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].title, QStringLiteral("屏幕分辨率提示"));
    EXPECT_EQ(warnings[0].text,
              QStringLiteral("当前屏幕分辨率：%1 x %2\n推荐分辨率：1366 x 768 或更高\n\n"
                             "⚠️ "
                             "检测到您的屏幕尺寸低于推荐标准，可能会影响部分界面的显示效果。\n\n"
                             "💡 建议方案：\n1. 尝试调整显示器的分辨率设置（在系统显示设置中）\n"
                             "2. 如硬件支持，升级到更高分辨率的显示器\n3. 调整窗口大小以适应当前屏幕")
                  .arg(c.w)
                  .arg(c.h));
    EXPECT_TRUE(console.contains(
        QStringLiteral("[分辨率检测] 当前分辨率: %1x%2，低于推荐标准 1366x768").arg(c.w).arg(c.h)));
}

// The limit itself is accepted and each side counts alone: 1366x768 stays silent, while one pixel
// less in width (1365x768) or in height (1366x767) warns.
INSTANTIATE_TEST_SUITE_P(Thresholds, ScreenCheckTest,
                         ::testing::Values(ScreenCase{1366, 768, false}, ScreenCase{1365, 768, true},
                                           ScreenCase{1366, 767, true}, ScreenCase{1920, 1080, false}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so a case reads w1365x768.
                             return "w" + std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(MainWindowTest, ShortcutsRefreshAndSaveOnlyWithLowerCaseKeys) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    dialogs_->clear();

    // Unlike the silent refresh at start-up, the one asked for by key reports its success.
    QTest::keyClick(&app, Qt::Key_F5);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已刷新!"));

    dialogs_->clear();
    QTest::keyClick(&app, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogs_->shown.empty());
    // With Caps Lock on, Ctrl+S and Ctrl+N do nothing either.
    CapsLockLetterFilter::set_caps_lock_provider([](const QKeyEvent&) { return true; });
    QTest::keyClick(&app, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&app, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(dialogs_->shown.empty());
    // The override was set through a static call, so it is taken out here; the same Ctrl+N then
    // works, which shows that Caps Lock alone had blocked it.
    CapsLockLetterFilter::set_caps_lock_provider(nullptr);
    QTest::keyClick(&app, Qt::Key_N, Qt::ControlModifier);
    ASSERT_FALSE(dialogs_->shown.empty());
    EXPECT_EQ(dialogs_->shown.front().text, QStringLiteral("当前配方名称为空，需要先创建新配方"));
    dialogs_->clear();

    // With the file gone, the bytes compared below can come only from this save, which must write
    // the loaded table back unchanged to the byte.
    QFile::remove(path(QStringLiteral("swyycf.txt")));
    QTest::keyClick(&app, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
}

TEST_F(MainWindowTest, ClosingPrintsItsLineAndAsksNothing) {
    MainWindow& app = open_window();
    settle(100);
    dialogs_->clear();
    app.close();
    EXPECT_TRUE(console.contains(QStringLiteral("[主程序] 正在关闭程序...")));
    EXPECT_TRUE(dialogs_->shown.empty());
}
