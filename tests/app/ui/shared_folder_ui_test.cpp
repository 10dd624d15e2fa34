/*
 * Tests one main window while a second copy of the program works in the same folder. The second
 * copy is played by separate repository, library and user objects over the same files, so its
 * changes reach the window through the disk, either by the file watcher or by a look when the
 * window regains focus. A test normally calls open() first, brings the window into some state,
 * lets the other copy write, and then checks dialogs, files and views. The cases cover conflicts
 * on saving, views that follow foreign changes, the notice about a stored formula, and waiting for
 * a held lock.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "common/shared_file_lock.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/typing.h"
#include "library/formula_record.h"
#include "library/formula_store.h"
#include "support/main_window_fixture.h"
#include "users/user_directory.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The conflict dialog offers these three in this order, so the answers 0, 1 and 2 in the case
// tables below mean keep mine, take theirs and cancel.
const QString kKeepMine = QStringLiteral("保留我的修改");
const QString kTakeTheirs = QStringLiteral("采用对方的版本");
const QString kCancel = QStringLiteral("取消");

// The sample table with one text of one food's line replaced.
QByteArray sample_with(const QByteArray& food_line_start, const QByteArray& from, const QByteArray& to) {
    QByteArray bytes = sample_ingredient_file();
    // The field is looked for from the food's name onwards, so an equal number in an earlier line
    // stays as it is. With 小麦粉, 12.4 and 13.0, the first 12.4 after that name becomes 13.0. Both
    // texts must occur in the sample.
    const qsizetype at = bytes.indexOf(food_line_start);
    const qsizetype field = bytes.indexOf(from, at);
    return bytes.replace(field, from.size(), to);
}

}  // namespace

// One main window (this copy) and another copy's table, store and user
// store over the same folder.
class SharedFolderUiTest : public MainWindowTest {
protected:
    // The table has to be on disk before open(), since both the window and the second repository
    // read it there.
    void SetUp() override {
        MainWindowTest::SetUp();
        write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    }
    void TearDown() override {
        // Lock times are set outside the fixture object and would outlive the test, so the
        // defaults go back here; otherwise a later test would inherit the very long or very short
        // waits used below.
        set_lock_times(LockTimes{});
        MainWindowTest::TearDown();
    }

    // Lets the window finish its start-up before the other copy loads the same files, so both
    // sides begin from the same table and the next they_set() is their only difference. Start-up
    // messages are cleared at the end, so tests can count dialogs from zero.
    MainWindow& open() {
        MainWindow& app = open_window();
        settle(200);
        theirs = std::make_unique<IngredientRepository>(path(QStringLiteral("swyycf.txt")),
                                                        path(QStringLiteral("modification_log.txt")));
        EXPECT_TRUE(theirs->load().isEmpty());
        their_formulas = std::make_unique<FormulaLibrary>(path(QStringLiteral("formulas.txt")));
        their_formulas->load();
        dialogs_->clear();
        return app;
    }
    void show_tab(const QString& page) {
        find<QTabWidget>(QStringLiteral("notebook"))->setCurrentWidget(find<QWidget>(page));
    }
    // The other copy changes one field of a food.
    void they_set(const QString& food, const QString& column, const QString& text) {
        const IngredientTable& table = theirs->table();
        const long row = table.find_first(food);
        // A failed ASSERT leaves only this helper and the calling test goes on, so later failures
        // in the same test may just follow from this one.
        ASSERT_GE(row, 0);
        // The change carries the food's whole row as the other copy knows it, in COLUMNS() order,
        // beside the single new value. The row is gathered before apply() alters the table.
        std::vector<Field> old_values;
        for (const QString& c : COLUMNS()) old_values.emplace_back(table.text(static_cast<size_t>(row), c));
        FieldMap values;
        values.set(column, Field(text));
        QString error;
        ASSERT_TRUE(theirs->apply(IngredientChange::modification(food, std::move(old_values),
                                                                 std::move(values), QStringLiteral("李四")),
                                  &error))
            << error.toStdString();
    }
    // The other copy stores its version of a formula: this copy's record
    // with another output weight, by 李四 at 10:00.
    void they_change_formula(const QString& name, int output_weight) {
        // Loading first picks up what this copy has saved since open(). The formula must already
        // be stored, because the record found is dereferenced at once.
        their_formulas->load();
        JsonDocument record(*their_formulas->store().get(name));
        // Stored as an integer, which is why the conflict text further down shows 90 for this
        // weight but 80.0 for the draft's own.
        record.root()["total_output_weight"] = output_weight;
        record.root()["updated_user"] = QStringLiteral("李四");
        record.root()["updated_time"] = QStringLiteral("2025-03-01 10:00:00");
        // change() hands back a value only when it fails, so an empty result means the record was
        // written.
        ASSERT_FALSE(
            their_formulas->change({name}, [&](FormulaStore& s) { s.put(name, record); }).has_value());
    }
    // The window becomes the active one again.
    void regain_focus() {
        // Qt reports an activation only when the active window really changes. Setting none first
        // makes the second call count even if the window was active already, and processEvents()
        // lets the reaction finish before the caller checks anything.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(app_.get());
        QApplication::processEvents();
    }
    // Clicks the rows with this name in the ingredient view.
    void select(const QString& name) {
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        // Rows are looked up in what the view shows now, and the first match is the one clicked. A
        // food hidden by a query therefore fails the assertion below.
        const int r = static_cast<int>(column_texts(view, 0).indexOf(name));
        ASSERT_GE(r, 0);
        // visualRect() gives viewport coordinates, so the click must go to the viewport and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(r, 0)).center());
    }
    QString shown_field(const QString& food, int column) {
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        const int r = static_cast<int>(column_texts(view, 0).indexOf(food));
        // A food missing from the view gives an empty text, the same as an empty cell, so waiting
        // for a non-empty value also waits for the row to appear.
        return r < 0 ? QString() : view->model()->index(r, column).data().toString();
    }
    // Waits (events processed) until the view shows `value` for the food,
    // then checks it: a wait that ends without it fails the test.
    void expect_shown_soon(const QString& food, int column, const QString& value) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown_field(food, column) == value; }));
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(shown_field(food, column).toStdString(), value.toStdString());
    }
    void click(const QString& button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // A formula "FA" of 100 g 小麦粉 stored by this copy and being edited.
    void save_formula_fa() {
        // The line's values are taken from row 0 of the table, which has to be the row of the food
        // named below. Totals are updated before saving because the stored record carries them
        // along with the lines.
        const IngredientTable& table = repository().table();
        draft().start_new(QStringLiteral("FA"));
        draft().add_or_replace(QStringLiteral("小麦粉"), table.columns_text_copy(0), 100);
        draft().update_totals();
        ASSERT_TRUE(commands().save_current_formula());
        dialogs_->clear();
    }
    QWidget* notice() { return find<QWidget>(QStringLiteral("stored_formula_notice")); }
    QString notice_text() { return find<QLabel>(QStringLiteral("stored_formula_notice_text"))->text(); }

    // Both are empty until open() creates them, so the helpers that act for the other copy may be
    // called only after it.
    std::unique_ptr<IngredientRepository> theirs;
    std::unique_ptr<FormulaLibrary> their_formulas;
};

struct FoodConflictCase {
    const char* name;
    int answer;           // the button clicked
    bool refreshed;       // the window read the other copy's change while the dialog was open
    const char* protein;  // 小麦粉's protein in the file and the view afterwards
    bool dialog_open;     // the modify dialog stays open after the answer
    int my_log_records;   // records of this copy's user in the log
};

class FoodConflictTest : public SharedFolderUiTest, public ::testing::WithParamInterface<FoodConflictCase> {};

// The modify dialog opens on a protein of 12.4, the user types 13.0, and the other copy stores
// 11.1 before the save. The save must notice that the file no longer holds the value the dialog
// started from, and ask.
TEST_P(FoodConflictTest, TheModifyDialogAsksWithBothVersionsAndFollowsTheAnswer) {
    const FoodConflictCase c = GetParam();
    open();
    show_tab(QStringLiteral("ingredients_page"));
    select(QStringLiteral("小麦粉"));
    bool still_open = false;
    // Queued before the button is clicked, because the click opens the dialog and this handler
    // plays the user inside it.
    dialogs_->handlers.push_back([&](QDialog* d) {
        auto* protein = d->findChild<QLineEdit*>(QStringLiteral("蛋白质(g)"));
        protein->setFocus();
        // Selects the old 12.4, so that typing replaces it instead of adding to it.
        QTest::keyClick(protein, Qt::Key_A, Qt::ControlModifier);
        type_text(protein, QStringLiteral("13.0"));
        they_set(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1"));
        if (c.refreshed) {
            // Nothing is read while the dialog is open; the table read
            // again all the same (a refresh) leaves the dialog's food as
            // it was opened on.
            regain_focus();
            EXPECT_EQ(shown_field(QStringLiteral("小麦粉"), 5), QStringLiteral("12.4"));
            repository().reload();
            EXPECT_EQ(shown_field(QStringLiteral("小麦粉"), 5), QStringLiteral("11.1"));
        }
        // The conflict question comes up during the click on save, so its answer has to be waiting
        // beforehand.
        dialogs_->choices.push_back(c.answer);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        // A result of 0 belongs to an undecided dialog as well as to a rejected one, so visibility
        // is what tells them apart.
        still_open = d->isVisible() && d->result() == 0;
        // After a cancelled conflict the modify dialog is still open and must be closed by its own
        // button, or it would be left without an end.
        if (still_open)
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cancel_button")), Qt::LeftButton);
        return d->result();
    });
    click(QStringLiteral("modify_ingredient_button"));

    const std::vector<ScriptedDialogs::Shown> asked = dialogs_->of_kind(Kind::Choice);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("数据冲突"));
    // Only the field that differs is listed, once with each side's value; the rest of the row is
    // left out.
    EXPECT_EQ(asked[0].text.toStdString(),
              QStringLiteral("食材 '小麦粉' 已被其他用户修改为：\n  蛋白质(g): 11.1\n"
                             "您的修改：\n  蛋白质(g): 13.0")
                  .toStdString());
    EXPECT_EQ(dialogs_->last_buttons, (QStringList{kKeepMine, kTakeTheirs, kCancel}));
    EXPECT_TRUE(dialogs_->of_kind(Kind::Error).empty());
    EXPECT_EQ(still_open, c.dialog_open);
    // The whole file is compared, so an answer that touched another field or another food would
    // fail here too.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")).toStdString(),
              sample_with("小麦粉", "12.4", c.protein).toStdString());
    expect_shown_soon(QStringLiteral("小麦粉"), 5, QString::fromUtf8(c.protein));
    const QString log = QString::fromUtf8(read_file(QStringLiteral("modification_log.txt")));
    EXPECT_EQ(log.count(QStringLiteral("操作人: 李四")), 1);
    EXPECT_EQ(log.count(QStringLiteral("操作人: admin")), c.my_log_records);
    // My record must start from the other copy's value, 11.1 -> 13.0, and not from the 12.4 the
    // dialog was opened on; otherwise the log would not join up with the record before it.
    EXPECT_EQ(log.contains(QStringLiteral("蛋白质(g): 11.1 -> 13.0")), c.my_log_records == 1);
}

// Each answer runs twice with the same expectations. Having read the other copy's change while the
// dialog was open must neither hide the conflict nor alter what an answer does.
INSTANTIATE_TEST_SUITE_P(
    Answers, FoodConflictTest,
    ::testing::Values(FoodConflictCase{"KeepMine", 0, false, "13.0", false, 1},
                      FoodConflictCase{"TakeTheirs", 1, false, "11.1", false, 0},
                      FoodConflictCase{"Cancel", 2, false, "11.1", true, 0},
                      FoodConflictCase{"KeepMineAfterRefresh", 0, true, "13.0", false, 1},
                      FoodConflictCase{"TakeTheirsAfterRefresh", 1, true, "11.1", false, 0},
                      FoodConflictCase{"CancelAfterRefresh", 2, true, "11.1", true, 0}),
    [](const ::testing::TestParamInfo<FoodConflictCase>& info) { return std::string(info.param.name); });

struct FormulaConflictCase {
    const char* name;
    int answer;
    bool refreshed;     // the window read the other copy's store before the save
    int stored_amount;  // 小麦粉's amount in the stored record afterwards
    bool notice_after;  // the workbench tells of the other copy's version afterwards
};

class FormulaConflictTest : public SharedFolderUiTest,
                            public ::testing::WithParamInterface<FormulaConflictCase> {};

// This copy stored FA with 100 g, the other copy then gave it an output weight of 90, and the
// draft now goes to 80 g. Saving must ask about the other version even if the window has already
// taken notice of it.
TEST_P(FormulaConflictTest, SavingTheFormulaAsksWithBothVersionsAndFollowsTheAnswer) {
    const FormulaConflictCase c = GetParam();
    open();
    save_formula_fa();
    they_change_formula(QStringLiteral("FA"), 90);
    // Taken after the other copy's write, to show later that the two answers which do not keep my
    // version leave the stored bytes alone.
    const QByteArray their_file = read_file(QStringLiteral("formulas.txt"));
    if (c.refreshed) {
        regain_focus();
        EXPECT_TRUE(notice()->isVisible());
    }
    draft().set_amount(0, 80);
    draft().update_totals();
    // Two questions follow each other and are answered from separate queues: the usual overwrite
    // question takes a yes from answers, the conflict takes a button index from choices.
    dialogs_->answers.push_back(true);  // 配方 'FA' 已存在！… 是否覆盖现有配方？
    dialogs_->choices.push_back(c.answer);
    // Only keeping my version counts as a save; taking the other one makes the command return
    // false, just as cancelling does.
    EXPECT_EQ(commands().save_current_formula(), c.answer == 0);

    const std::vector<ScriptedDialogs::Shown> asked = dialogs_->of_kind(Kind::Choice);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("数据冲突"));
    EXPECT_EQ(asked[0].text.toStdString(),
              QStringLiteral("配方 'FA' 已被其他用户修改为：\n  投料总量(g): 100.0\n  产出总量(g): 90\n"
                             "  修改人: 李四\n  修改时间: 2025-03-01 10:00:00\n  小麦粉 用量(g): 100.0\n"
                             "您的修改：\n  投料总量(g): 80.0\n  产出总量(g): 80.0\n  修改人: admin\n"
                             "  修改时间: 2025-03-01 09:30:15\n  小麦粉 用量(g): 80.0")
                  .toStdString());
    EXPECT_TRUE(dialogs_->of_kind(Kind::Error).empty());
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")) == their_file, c.answer != 0);
    their_formulas->load();
    EXPECT_EQ(stored_lines(*their_formulas->store().get(QStringLiteral("FA"))).at(0).amount.value(),
              c.stored_amount);
    // The draft keeps what was typed whatever the answer.
    EXPECT_EQ(draft().lines().at(0).amount.value(), 80.0);
    // Taking the other version does not load it into the draft: the 80 g stay, marked as unsaved,
    // beside a stored 100 g.
    EXPECT_EQ(draft().saved(), c.answer == 0);
    EXPECT_EQ(notice()->isVisible(), c.notice_after);
}

// Taking theirs leaves the notice visible in both runs, since the draft now differs from a version
// the user has accepted. Cancelling adds no notice: it shows afterwards only if the refresh had
// already brought it up. Keeping mine removes it.
INSTANTIATE_TEST_SUITE_P(Answers, FormulaConflictTest,
                         ::testing::Values(FormulaConflictCase{"KeepMine", 0, false, 80, false},
                                           FormulaConflictCase{"TakeTheirs", 1, false, 100, true},
                                           FormulaConflictCase{"Cancel", 2, false, 100, false},
                                           FormulaConflictCase{"KeepMineAfterRefresh", 0, true, 80, false},
                                           FormulaConflictCase{"TakeTheirsAfterRefresh", 1, true, 100, true},
                                           FormulaConflictCase{"CancelAfterRefresh", 2, true, 100, true}),
                         [](const ::testing::TestParamInfo<FormulaConflictCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SharedFolderUiTest, TheViewsShowTheOtherCopysWritesThroughTheWatcherAndOnFocus) {
    open();
    show_tab(QStringLiteral("ingredients_page"));
    // Alone, a look at the files changes nothing and shows nothing.
    regain_focus();
    EXPECT_TRUE(dialogs_->shown.empty());

    // The watcher: no focus change needed.
    they_set(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("80.0"));
    expect_shown_soon(QStringLiteral("黄油"), 6, QStringLiteral("80.0"));
    // The file was replaced by renaming: the watcher still sees the next write.
    they_set(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("79.5"));
    expect_shown_soon(QStringLiteral("黄油"), 6, QStringLiteral("79.5"));

    // Focus: the other copy's new formula is listed at once.
    ASSERT_FALSE(their_formulas
                     ->change({QStringLiteral("FB")},
                              [&](FormulaStore& s) { s.put(QStringLiteral("FB"), JsonDocument::object()); })
                     .has_value());
    regain_focus();
    // Checked without waiting, as regain_focus() has already processed the events and the list
    // must be current by then.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              QStringList{QStringLiteral("FB")});
    EXPECT_EQ(library().store().names(), QStringList{QStringLiteral("FB")});
    EXPECT_TRUE(dialogs_->shown.empty());
}

// The log tab follows the file as other copies append to it or clear it,
// wherever the window stands.
TEST_F(SharedFolderUiTest, TheLogTabShowsTheOtherCopysAppendsAndClear) {
    open();
    show_tab(QStringLiteral("ingredients_page"));
    auto* log_text = find<QPlainTextEdit>(QStringLiteral("log_text"));
    // The log is written with \r\n while toPlainText() returns \n, so the file's text is converted
    // before comparing. The file is read anew on each call, which lets the waits below follow it.
    auto file_text = [this] {
        return QString::fromUtf8(read_file(QStringLiteral("modification_log.txt")))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    // Built before start-up made the log, the tab shows it only once it changes.
    EXPECT_EQ(log_text->toPlainText(), QStringLiteral("暂无日志记录"));

    they_set(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("80.0"));
    // Makes sure the record has really reached the file, so that the comparison after it is made
    // against the new text.
    ASSERT_TRUE(file_text().contains(QStringLiteral("  脂肪(g): 81.1 -> 80.0\n")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log_text->toPlainText() == file_text(); }));
    EXPECT_EQ(log_text->toPlainText(), file_text());
    // New log text must not pull the user away from the tab they are working in.
    EXPECT_EQ(find<QTabWidget>(QStringLiteral("notebook"))->currentWidget(),
              find<QWidget>(QStringLiteral("ingredients_page")));

    QString error;
    ASSERT_TRUE(clear_log(path(QStringLiteral("modification_log.txt")), &error));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log_text->toPlainText() == file_text(); }));
    EXPECT_EQ(log_text->toPlainText(), file_text());
    // Clearing does not leave an empty log: the file then holds a note with the time of clearing,
    // and the tab has to show that note.
    EXPECT_TRUE(log_text->toPlainText().contains(QStringLiteral("清空时间: ")));
    EXPECT_TRUE(dialogs_->shown.empty());
}

// A query applied in the ingredient tab stays applied to the table another
// copy's change brings, through the watcher and on opening the workbench;
// the table is shown once for each change.
TEST_F(SharedFolderUiTest, AnAppliedQueryStaysOverTheOtherCopysChanges) {
    open();
    show_tab(QStringLiteral("ingredients_page"));
    auto* entry = find<QLineEdit>(QStringLiteral("query_name_entry"));
    // The query matches part of a name, so 油 leaves 黄油 alone of the four foods.
    entry->setText(QStringLiteral("油"));
    click(QStringLiteral("query_button"));
    QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
    ASSERT_EQ(column_texts(view, 0), QStringList{QStringLiteral("黄油")});

    they_set(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("80.0"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown_field(QStringLiteral("黄油"), 6) == QStringLiteral("80.0"); }));
    EXPECT_EQ(column_texts(view, 0), QStringList{QStringLiteral("黄油")});

    // Created after the first change has arrived, so it counts only how often the second one is
    // shown.
    QSignalSpy shown(find<IngredientTab>(QStringLiteral("ingredients_page")), &IngredientTab::table_shown);
    they_set(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("79.5"));
    show_tab(QStringLiteral("formula_page"));
    // The watcher and the change of tab can both notice the same write. The wait gives a late
    // second showing time to turn up, and the count below must still be 1.
    settle(400);
    EXPECT_EQ(shown.count(), 1);
    show_tab(QStringLiteral("ingredients_page"));
    EXPECT_EQ(column_texts(view, 0), QStringList{QStringLiteral("黄油")});
    EXPECT_EQ(shown_field(QStringLiteral("黄油"), 6), QStringLiteral("79.5"));

    // Once reset, the next change shows the whole table.
    click(QStringLiteral("reset_query_button"));
    they_set(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown_field(QStringLiteral("小麦粉"), 5) == QStringLiteral("11.1"); }));
    EXPECT_EQ(column_texts(view, 0).size(), 4);
    EXPECT_TRUE(dialogs_->shown.empty());
}

TEST_F(SharedFolderUiTest, TheFormulaBeingEditedStaysAndIsReloadedOnlyWhenAsked) {
    open();
    save_formula_fa();
    // This copy's own save must not be taken for somebody else's, so looking at the files right
    // after it brings no notice.
    regain_focus();
    EXPECT_FALSE(notice()->isVisible());

    draft().set_amount(0, 80);
    draft().update_totals();
    they_change_formula(QStringLiteral("FA"), 90);
    regain_focus();
    ASSERT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice_text(), QStringLiteral("⚠️ 配方 'FA' 的已保存版本已被其他用户修改"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("stored_formula_reload_button"))->isVisible());
    EXPECT_EQ(draft().lines().at(0).amount.value(), 80.0);
    EXPECT_FALSE(draft().saved());
    EXPECT_TRUE(dialogs_->shown.empty());

    // Unsaved edits go only after the question.
    click(QStringLiteral("stored_formula_reload_button"));
    // No answer was queued for this first click, so the question counts as refused: the 80 g and
    // the notice both stay. The second click has a yes waiting and goes through.
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("重新加载将放弃当前配方未保存的修改，是否继续？"));
    EXPECT_EQ(draft().lines().at(0).amount.value(), 80.0);
    EXPECT_TRUE(notice()->isVisible());
    dialogs_->answers.push_back(true);
    click(QStringLiteral("stored_formula_reload_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 'FA' 已加载!"));
    EXPECT_EQ(draft().lines().at(0).amount.value(), 100.0);
    // The other copy's integer 90 reaches the draft and is shown with one decimal, while the line
    // goes back to the stored 100 g.
    EXPECT_EQ(draft().output_weight_text(), QStringLiteral("90.0"));
    EXPECT_TRUE(draft().saved());
    EXPECT_FALSE(notice()->isVisible());

    // Dismissed, the notice comes back with the next change; a removed
    // formula cannot be reloaded.
    they_change_formula(QStringLiteral("FA"), 95);
    regain_focus();
    ASSERT_TRUE(notice()->isVisible());
    click(QStringLiteral("stored_formula_dismiss_button"));
    // Dismissing covers only the version seen so far; the removal that follows is a new change and
    // brings the notice back.
    EXPECT_FALSE(notice()->isVisible());
    ASSERT_FALSE(their_formulas->remove({QStringLiteral("FA")}).has_value());
    regain_focus();
    ASSERT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice_text(), QStringLiteral("⚠️ 配方 'FA' 已被其他用户删除或重命名"));
    // With the record gone there is nothing to load, so the reload button is hidden while the
    // draft itself stays untouched.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("stored_formula_reload_button"))->isVisible());
    EXPECT_EQ(draft().lines().at(0).amount.value(), 100.0);
}

TEST_F(SharedFolderUiTest, TheUserListShowsAnotherCopysAccount) {
    open();
    // A separate directory object plays the other copy; the window learns of the new account only
    // by looking again when it regains focus.
    UserDirectory other;
    ASSERT_TRUE(other.add_user(Role::Admin, QStringLiteral("lisi"), QStringLiteral("Passw0rd")).success);
    regain_focus();
    EXPECT_TRUE(
        column_texts(find<QTableView>(QStringLiteral("user_tree")), 0).contains(QStringLiteral("lisi")));
}

TEST_F(SharedFolderUiTest, ALockWaitShowsTheNoticeDropsInputAndEnds) {
    // Long times, so that the wait ends through the release below and not by giving up.
    set_lock_times(LockTimes{0, 60000, 60000});
    open();
    show_tab(QStringLiteral("ingredients_page"));
    SharedFileLock held(path(QStringLiteral("swyycf.txt")));
    QString error;
    ASSERT_TRUE(held.acquire(&error));
    QLabel* wait_notice = find<QLabel>(QStringLiteral("lock_wait_notice"));
    // Becomes true only if the timer runs during the wait and finds the notice visible, which also
    // proves that events are processed while waiting.
    bool seen_waiting = false;
    // Once the deletion is confirmed it waits: the window draws, a click
    // starts nothing, and the other copy then lets go.
    dialogs_->answers.push_back(true);
    dialogs_->on_shown = [&](const ScriptedDialogs::Shown& shown) {
        // The success message at the end passes through here as well and must not start a second
        // round.
        if (shown.kind != Kind::Question) return;
        // The question is shown before the deletion asks for the lock, so nothing is waiting yet
        // at this point. Posting the work to the event loop makes it run once the wait processes
        // events; releasing right here would end the lock before anyone waited for it.
        QTimer::singleShot(0, [&] {
            seen_waiting = wait_notice->isVisible();
            EXPECT_EQ(wait_notice->text(), QStringLiteral("其他用户正在保存，请稍候…"));
            click(QStringLiteral("add_ingredient_button"));
            held.release();
        });
    };
    select(QStringLiteral("黄油"));
    click(QStringLiteral("delete_ingredient_button"));
    EXPECT_TRUE(seen_waiting);
    EXPECT_FALSE(wait_notice->isVisible());
    // The click on the add button during the wait must be dropped and not kept for later, so no
    // add dialog may have opened even now.
    EXPECT_TRUE(dialogs_->of_kind(Kind::Exec).empty());
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已删除 1 条记录"));
    EXPECT_FALSE(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0)
                     .contains(QStringLiteral("黄油")));
}

TEST_F(SharedFolderUiTest, AWaitGivenUpShowsTheRefusalAndWritesNothing) {
    // The same held lock as in the test before, but with a short time, and nobody releases it
    // before the click returns, so the deletion has to give up.
    set_lock_times(LockTimes{0, 20, 60000});
    open();
    show_tab(QStringLiteral("ingredients_page"));
    SharedFileLock held(path(QStringLiteral("swyycf.txt")));
    QString error;
    ASSERT_TRUE(held.acquire(&error));
    dialogs_->answers.push_back(true);
    select(QStringLiteral("黄油"));
    click(QStringLiteral("delete_ingredient_button"));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("删除失败: 其他用户正在保存，等待超时，请稍后重试"));
    EXPECT_FALSE(find<QLabel>(QStringLiteral("lock_wait_notice"))->isVisible());
    // Byte equality shows that the refused deletion left the table file as it was.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
}

TEST_F(SharedFolderUiTest, AddingAFoodThatTheOtherCopyAddedAsksAndTakingTheirsClosesTheDialog) {
    open();
    show_tab(QStringLiteral("ingredients_page"));
    bool closed = false;
    dialogs_->handlers.push_back([&](QDialog* d) {
        type_text(d->findChild<QLineEdit*>(QStringLiteral("食物名称")), QStringLiteral("全脂牛奶"));
        type_text(d->findChild<QLineEdit*>(QStringLiteral("蛋白质(g)")), QStringLiteral("3.2"));
        FieldMap milk;
        // Fills every column with 0 first; the name and the protein are set afterwards because
        // they replace two of those zeros.
        for (const QString& column : COLUMNS()) milk.set(column, Field(QStringLiteral("0")));
        milk.set(COLUMNS()[0], Field(QStringLiteral("全脂牛奶")));
        milk.set(QStringLiteral("蛋白质(g)"), Field(QStringLiteral("3.0")));
        QString error;
        EXPECT_TRUE(theirs->apply(IngredientChange::addition(milk, QStringLiteral("李四")), &error));
        dialogs_->answers.push_back(true);  // store the empty nutrients as 0
        // Picks the other copy's version. This question follows the one about empty nutrients, and
        // each takes its answer from its own queue.
        dialogs_->choices.push_back(1);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        closed = !d->isVisible() || d->result() == QDialog::Rejected;
        return d->result();
    });
    click(QStringLiteral("add_ingredient_button"));
    const std::vector<ScriptedDialogs::Shown> asked = dialogs_->of_kind(Kind::Choice);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0].text.toStdString(),
        QStringLiteral("食材 '全脂牛奶' 已被其他用户添加为：\n  食物产地: 0\n  数据来源: 0\n  食物分类: 0\n"
                       "  蛋白质(g): 3.0\n您的修改：\n  食物产地: 中国\n  数据来源: 示例数据\n"
                       "  食物分类: 油脂\n  蛋白质(g): 3.2")
            .toStdString());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs_->of_kind(Kind::Error).empty());
    // Exactly one row is added, the other copy's, with 3.0 in column 5; the 3.2 typed here must
    // not reach the file.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              sample_ingredient_file() + "全脂牛奶\t0\t0\t0\t0\t3.0\t0\t0\t0\t0\t0\r\n");
    expect_shown_soon(QStringLiteral("全脂牛奶"), 5, QStringLiteral("3.0"));
}
