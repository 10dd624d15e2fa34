/*
 * Drives the workbench through the life of a food made from a formula: creating it, filtering for
 * it, following its link, updating it, and renaming or deleting its formula. The tests start from
 * three stored formulas of which 蛋糕 uses the food 馅料, so every change to the filling can be
 * followed into a formula that depends on it. Answers for the dialogs are queued before the click
 * that opens them, and the results are read from the message boxes and from the files on disk. The
 * ingredient table is compared byte by byte, so its row order and number formatting matter too.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>

#include "ingredients/ui/typing.h"
#include "library_ui_fixture.h"
#include "users/test_print.h"

using namespace heheng;
using Kind = ScriptedDialogs::Kind;

namespace {

// 馅料 of 白砂糖, 黄油 and 鸡蛋 without moisture loss, 蛋糕 of 小麦粉 and the
// filling made into a food, 饼干 of 小麦粉 only.
QByteArray filling_and_cake() {
    // 蛋糕 names 馅料 as a food although the shipped table has no such row; its line finds a food only
    // once make_filling has run. 饼干 uses neither and serves as the formula that no change to the
    // filling reaches.
    return QByteArrayLiteral(R"json({
  "馅料": {"name": "馅料", "ingredients": [{"食物名称": "白砂糖", "用量": 40.0}, {"食物名称": "黄油", "用量": 30.0},
           {"食物名称": "鸡蛋", "用量": 30.0}], "total_input_weight": 100.0, "total_output_weight": 100.0},
  "蛋糕": {"name": "蛋糕", "ingredients": [{"食物名称": "小麦粉", "用量": 200.0}, {"食物名称": "馅料", "用量": 100.0}],
           "total_input_weight": 300.0, "total_output_weight": 260.0},
  "饼干": {"name": "饼干", "ingredients": [{"食物名称": "小麦粉", "用量": 100.0}]}
})json");
}

// The row expected for 40 g 白砂糖, 30 g 黄油 and 30 g 鸡蛋 in 100 g. The long decimals are double
// results written without rounding, so adding the foods up in another order can change the last
// digits and break the comparison. The third field, 配方:馅料, ties the food to its formula.
const QByteArray kFillingRow =
    QStringLiteral(
        "馅料\t自制\t配方:馅料\t半成品\t1757.1\t4.08\t26.909999999999997\t16.2\t"
        "40.71000000000001\t40.05000000000001\t42.9\t蛋类、乳\t无\t白砂糖、黄油、鸡蛋\r\n")
        .toUtf8();

// Reads the display text of every cell through the model, so rows that are scrolled out of view
// are included.
QStringList table_rows(QTableView* view) {
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << view->model()->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// The helpers build on each other: open_sample comes first, make_filling next, and after it 馅料 is
// still the formula being edited, which several tests rely on.
class SemiFinishedUiTest : public LibraryUiTest {
protected:
    // Opens the window over the sample foods and the three formulas, in an
    // application directory emptied first (each case of a table starts
    // afresh).
    void open_sample() {
        // The old window goes before its files do, so that it is not left running over an emptied
        // directory. The deletion also takes backups and the log of the case before.
        app_.reset();
        for (const QString& name : QDir(dir_->path()).entryList(QDir::Files)) QFile::remove(path(name));
        write_file(QStringLiteral("formulas.txt"), filling_and_cake());
        open_workbench(shipped_ingredient_file());
    }
    QPushButton* button(const char* name) { return find<QPushButton>(QString::fromLatin1(name)); }
    // Loads 馅料 and makes it the food 馅料 (the proposed name).
    void make_filling() {
        // Loading first also yields a draft without unsaved changes, which the button needs in
        // order to be enabled.
        dialogs_->answers.push_back(true);  // replaces a formula being edited
        commands().load_formula(QStringLiteral("馅料"));
        // Drops the record of the loading, so that last() speaks of making the food.
        dialogs_->clear();
        dialogs_->texts.push_back(QStringLiteral("馅料"));
        QTest::mouseClick(button("set_semi_finished_button"), Qt::LeftButton);
    }
    QByteArray table_file() const { return read_file(QStringLiteral("swyycf.txt")); }
    // Chooses a row of the ingredient view by its name.
    void select_food(const QString& name) {
        // Brings the page to the front before the click, so that the row is visible. The food has
        // to be in the list: indexOf gives -1 for a missing name, which is no row.
        find<QTabWidget>(QStringLiteral("notebook"))
            ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        click_row(view, static_cast<int>(column_texts(view, 0).indexOf(name)));
    }
};

// Goes from the button's enabled state through a cancelled and a completed run to a refused name,
// comparing the table with its expected bytes after each run.
TEST_F(SemiFinishedUiTest, TheButtonMakesTheFoodAnOrdinaryRowAfterABackup) {
    open_sample();
    EXPECT_FALSE(button("set_semi_finished_button")->isEnabled());  // no formula
    commands().load_formula(QStringLiteral("馅料"));
    EXPECT_TRUE(button("set_semi_finished_button")->isEnabled());
    draft().set_saved(false);
    EXPECT_FALSE(button("set_semi_finished_button")->isEnabled());  // unsaved changes
    draft().set_saved(true);

    dialogs_->clear();
    dialogs_->texts.push_back(std::nullopt);  // cancelled: nothing written
    QTest::mouseClick(button("set_semi_finished_button"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last_text_initial, QStringLiteral("馅料"));
    EXPECT_EQ(dialogs_->last_text_label, QStringLiteral("半成品食材名称:"));
    EXPECT_EQ(table_file(), shipped_ingredient_file());

    // Loads the formula again, so the run does not depend on the saved flag set by hand above.
    make_filling();
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("配方 '馅料' 已设为半成品 '馅料'（食物分类：半成品，数据来源：配方:馅料）\n\n"
                             "以下配方已自动更新：\n• 蛋糕"));
    // The new row is appended and the rows before it keep their bytes.
    EXPECT_EQ(table_file(), shipped_ingredient_file() + kFillingRow);
    // The backup holds the table as it was before the new row. Its name contains a time, so the
    // check needs the test clock to stand at that moment.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.backup_20250301_093015")), shipped_ingredient_file());
    const QString log = QString::fromUtf8(read_file(QStringLiteral("modification_log.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("食材名称: 馅料"))) << log.toStdString();

    // A food of another name that exists already is refused.
    dialogs_->clear();
    // 黄油 is an ordinary food and not one made from 馅料, so its row must not be overwritten.
    dialogs_->texts.push_back(QStringLiteral("黄油"));
    QTest::mouseClick(button("set_semi_finished_button"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("食材 '黄油' 已存在，且不是配方 '馅料' 的半成品，请换一个名称"));
    EXPECT_EQ(table_file(), shipped_ingredient_file() + kFillingRow);
}

// The ingredient tab's category filter finds the new food.
TEST_F(SemiFinishedUiTest, TheCategoryFilterShowsTheSemiFinishedFoods) {
    open_sample();
    make_filling();
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    auto* menu = find<QComboBox>(QStringLiteral("category_menu"));
    // findText returns -1 for a missing entry, and setCurrentIndex(-1) would merely clear the
    // choice, so the test stops here.
    ASSERT_GE(menu->findText(QStringLiteral("半成品")), 0);
    menu->setCurrentIndex(menu->findText(QStringLiteral("半成品")));
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so the
    // signal is sent by hand.
    emit menu->activated(menu->currentIndex());
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0),
              QStringList{QStringLiteral("馅料")});
}

// The link of the cake's filling line opens the filling's formula; a
// change of 黄油 then updates the filling, and the report lists the cake.
TEST_F(SemiFinishedUiTest, TheLinkOpensTheFormulaAndAChangeOfButterReachesTheCake) {
    open_sample();
    make_filling();
    dialogs_->answers.push_back(true);  // the loaded filling is replaced
    commands().load_formula(QStringLiteral("蛋糕"));
    ASSERT_EQ(draft().name(), QStringLiteral("蛋糕"));
    EXPECT_FALSE(button("open_semi_finished_button")->isEnabled());
    const int filling_row = static_cast<int>(column_texts(lines_view(), 1).indexOf(QStringLiteral("馅料")));
    // The cake has two lines, so the line of 小麦粉 is whichever of rows 0 and 1 the filling does not
    // take. It shows that selecting a line is not enough: its food must come from a formula.
    click_row(lines_view(), filling_row == 0 ? 1 : 0);  // 小麦粉
    EXPECT_FALSE(button("open_semi_finished_button")->isEnabled());
    click_row(lines_view(), filling_row);
    EXPECT_TRUE(button("open_semi_finished_button")->isEnabled());
    dialogs_->clear();
    dialogs_->answers.push_back(true);  // the loaded cake is replaced
    QTest::mouseClick(button("open_semi_finished_button"), Qt::LeftButton);
    EXPECT_EQ(draft().name(), QStringLiteral("馅料"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 '馅料' 已加载!"));

    dialogs_->clear();
    QStringList reported;
    // Two dialogs follow each other, the ingredient form and then the impact report, and the
    // handlers are queued in that order.
    dialogs_->handlers.push_back([](QDialog* d) {
        auto* fat = d->findChild<QLineEdit*>(QStringLiteral("脂肪(g)"));
        fat->setFocus();
        // Select all first, so that the typed number replaces the old one and is not added to it.
        QTest::keyClick(fat, Qt::Key_A, Qt::ControlModifier);
        type_text(fat, QStringLiteral("71.1"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->handlers.push_back([&reported](QDialog* d) {
        // The rows are copied before the save click, while the dialog and its table still exist.
        reported = table_rows(d->findChild<QTableView*>(QStringLiteral("change_impact_table")));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("change_impact_save")), Qt::LeftButton);
        return d->result();
    });
    select_food(QStringLiteral("黄油"));
    QTest::mouseClick(button("modify_ingredient_button"), Qt::LeftButton);
    // 10 g less fat per 100 g of 黄油 takes 3 g off the filling, which has 30 g of it: 26.9 to 23.9.
    // In the cake the same 3 g spread over 260 g make about 1.2 g per 100 g: 11.7 to 10.5. 馅料 is
    // listed twice, as stored and as the formula being edited.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("馅料|能量|1754kJ|1642kJ|21%|20%"),
                                     QStringLiteral("馅料|脂肪|26.9g|23.9g|45%|40%"),
                                     QStringLiteral("当前配方: 馅料|能量|1754kJ|1642kJ|21%|20%"),
                                     QStringLiteral("当前配方: 馅料|脂肪|26.9g|23.9g|45%|40%"),
                                     QStringLiteral("蛋糕|能量|1824kJ|1779kJ|22%|21%"),
                                     QStringLiteral("蛋糕|脂肪|11.7g|10.5g|19%|18%")}));
    const auto infos = dialogs_->of_kind(Kind::Information);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text,
              QStringLiteral("食材 [黄油] 信息已更新！\n\n以下配方已自动更新：\n• 馅料\n• 蛋糕"));
    // The row is still the last one and keeps its source and category; only energy and fat differ
    // from kFillingRow.
    EXPECT_TRUE(table_file().endsWith(
        QStringLiteral("馅料\t自制\t配方:馅料\t半成品\t1646.1\t4.08\t23.909999999999997\t16.2\t"
                       "40.71000000000001\t40.05000000000001\t42.9\t蛋类、乳\t无\t白砂糖、黄油、鸡蛋\r\n")
            .toUtf8()))
        << table_file().toStdString();
    const QString log = QString::fromUtf8(read_file(QStringLiteral("modification_log.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("标签变化的配方: 蛋糕"))) << log.toStdString();
}

// Saving the filling again updates its food; lines that would make it use
// itself are refused with the chain.
TEST_F(SemiFinishedUiTest, SavingAgainUpdatesTheFoodAndAFormulaUsingItselfIsRefused) {
    open_sample();
    make_filling();
    // The draft is changed directly and not through the window, so its totals are brought up to
    // date by the call that follows.
    draft().set_amount(0, 50.0);  // 白砂糖 50 g
    draft().update_totals();
    dialogs_->clear();
    dialogs_->answers.push_back(true);  // overwrite the stored 馅料
    QTest::mouseClick(button("save_formula_button"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("配方更新通知"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("半成品 '馅料' 已随配方更新！\n\n以下配方已自动更新：\n• 蛋糕"));
    // The figures must have changed while the source still names the formula, so the food stays
    // tied to it.
    EXPECT_FALSE(table_file().endsWith(kFillingRow));
    EXPECT_TRUE(table_file().contains(QStringLiteral("\t配方:馅料\t半成品\t").toUtf8()));

    // Taken after the successful save, so the comparison at the end shows that the refused save
    // wrote nothing.
    const QByteArray before = read_file(QStringLiteral("formulas.txt"));
    // The shortest possible circle: the formula gets its own food as a line, and the message
    // spells the chain as 馅料 → 馅料.
    add_by_double_click(QStringLiteral("馅料"), QStringLiteral("10"));
    dialogs_->clear();
    dialogs_->answers.push_back(true);
    QTest::mouseClick(button("save_formula_button"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("无法保存"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 '馅料' 不能使用自己：馅料 → 馅料"));
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), before);
}

// Renaming 馅料 to 内馅: the food follows, stays as a plain food, or the
// rename is cancelled; following is refused while 蛋糕 uses the food.
TEST_F(SemiFinishedUiTest, RenameAsksWhatBecomesOfTheFood) {
    // choice is the position of the button in the question: 0 follows the rename, 1 keeps a plain
    // food, 2 cancels. formulas is compared with its order, and a renamed formula is expected at
    // the end of the list.
    struct Case {
        const char* what;
        bool cake_uses_it;
        int choice;
        QStringList formulas;
        const char* row_start;  // the food's row in the table, up to its category
        const char* last_text;
    };
    const std::vector<Case> cases = {
        {"follow",
         false,
         0,
         {QStringLiteral("饼干"), QStringLiteral("内馅")},
         "内馅\t自制\t配方:内馅\t半成品\t",
         "配方名称已从 '馅料' 修改为 '内馅'"},
        {"plain food",
         true,
         1,
         {QStringLiteral("蛋糕"), QStringLiteral("饼干"), QStringLiteral("内馅")},
         "馅料\t自制\t原配方:馅料\t半成品\t",
         "配方名称已从 '馅料' 修改为 '内馅'"},
        {"cancel",
         true,
         2,
         {QStringLiteral("馅料"), QStringLiteral("蛋糕"), QStringLiteral("饼干")},
         "馅料\t自制\t配方:馅料\t半成品\t",
         ""},
        {"following refused while used",
         true,
         0,
         {QStringLiteral("馅料"), QStringLiteral("蛋糕"), QStringLiteral("饼干")},
         "馅料\t自制\t配方:馅料\t半成品\t",
         "半成品 '馅料' 已被以下配方使用，不能随配方改名:\n\n• 馅料 (使用于配方: "
         "蛋糕)\n\n可选择保留为普通食材。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_sample();
        // The stored cake names 馅料 in its lines, so it has to go for the food to count as unused.
        if (!c.cake_uses_it) {
            ASSERT_FALSE(library().remove({QStringLiteral("蛋糕")}));
        }
        make_filling();
        dialogs_->clear();
        dialogs_->choices.push_back(c.choice);
        // Types the new name. The question checked below quotes 内馅, so it can only come after this
        // dialog.
        dialogs_->handlers.push_back([](QDialog* d) {
            type_and_confirm(d, QStringLiteral("内馅"));
            return d->result();
        });
        QTest::mouseClick(button("rename_formula_button"), Qt::LeftButton);
        const auto choices = dialogs_->of_kind(Kind::Choice);
        // The question is asked in every case, also where following is then refused; the refusal
        // comes after the choice.
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(
            choices[0].text,
            QStringLiteral(
                "配方 '馅料' 是半成品 '馅料' 的配方，重命名后如何处理？\n\n随配方改名：与配方同名的半成品"
                "改名为 '内馅'，继续随配方更新\n保留为普通食材：数据来源改为 '原配方:馅料'，不再随配方更新"));
        EXPECT_EQ(dialogs_->last_buttons,
                  (QStringList{QStringLiteral("随配方改名"), QStringLiteral("保留为普通食材"),
                               QStringLiteral("取消")}));
        if (*c.last_text) {
            EXPECT_EQ(dialogs_->last().text, QString::fromUtf8(c.last_text));
        }
        EXPECT_EQ(stored_names(), c.formulas);
        EXPECT_TRUE(table_file().contains(QByteArray(c.row_start))) << table_file().toStdString();
    }
}

// Deleting 馅料: the food stays as a plain food, goes along (refused while
// 蛋糕 uses it), or nothing is deleted.
TEST_F(SemiFinishedUiTest, DeleteAsksWhatBecomesOfTheFood) {
    // The button order differs from the rename question: here 0 keeps a plain food, 1 deletes it
    // along with the formula and 2 cancels.
    struct Case {
        const char* what;
        bool cake_uses_it;
        int choice;
        bool formula_deleted;
        const char* source;  // the food's 数据来源, "" when it is gone
    };
    const std::vector<Case> cases = {
        {"plain food", true, 0, true, "原配方:馅料"},
        {"deleted along", false, 1, true, ""},
        {"deleting along refused while used", true, 1, false, "配方:馅料"},
        {"cancel", true, 2, false, "配方:馅料"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_sample();
        if (!c.cake_uses_it) {
            ASSERT_FALSE(library().remove({QStringLiteral("蛋糕")}));
        }
        make_filling();
        dialogs_->answers.push_back(true);
        commands().load_formula(QStringLiteral("饼干"));  // the filling is no longer being edited
        dialogs_->clear();
        dialogs_->choices.push_back(c.choice);
        dialogs_->answers.push_back(true);
        // Picks 馅料 by name and not by a fixed row, so the order of the list does not matter.
        dialogs_->handlers.push_back([this](QDialog* d) {
            auto* list = child<QTableView>(d, "delete_formula_list");
            click_row(list, static_cast<int>(column_texts(list, 0).indexOf(QStringLiteral("馅料"))));
            QTest::mouseClick(child<QPushButton>(d, "delete_formula_confirm"), Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(button("delete_formula_button"), Qt::LeftButton);
        const auto choices = dialogs_->of_kind(Kind::Choice);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].text,
                  QStringLiteral("配方 '馅料' 是半成品 '馅料' 的配方，删除后如何处理？\n\n"
                                 "保留为普通食材：数据来源改为 '原配方:馅料'，不再随配方更新\n"
                                 "一并删除：从食材表中删除这些半成品"));
        EXPECT_EQ(dialogs_->last_buttons, (QStringList{QStringLiteral("保留为普通食材"),
                                                       QStringLiteral("一并删除"), QStringLiteral("取消")}));
        // Only this pair is refused: deleting the food along would leave the cake with a line
        // whose food is gone.
        if (c.choice == 1 && c.cake_uses_it) {
            EXPECT_EQ(dialogs_->last().text,
                      QStringLiteral("以下半成品已被配方使用，不能一并删除:\n\n"
                                     "• 馅料 (使用于配方: 蛋糕)\n\n可选择保留为普通食材。"));
        }
        // Holds for the refusal as well: when the food cannot go, the formula stays too.
        EXPECT_EQ(stored_names().contains(QStringLiteral("馅料")), !c.formula_deleted);
        const QByteArray table = table_file();
        if (*c.source) {
            EXPECT_TRUE(table.contains(
                QStringLiteral("馅料\t自制\t%1\t半成品\t").arg(QString::fromUtf8(c.source)).toUtf8()))
                << table.toStdString();
        } else {
            // Making the food and deleting it again has to restore the shipped table byte for
            // byte.
            EXPECT_EQ(table, shipped_ingredient_file());
        }
    }
}

// The import saves the formula being edited first, without asking: the
// food of that formula follows this save too.
TEST_F(SemiFinishedUiTest, TheImportsAutomaticSaveUpdatesTheFood) {
    open_sample();
    make_filling();
    // Leaves the draft changed but unsaved, so that the import has something to save.
    draft().set_amount(0, 50.0);  // 白砂糖 50 g
    draft().update_totals();
    write_file(QStringLiteral("一行.csv"), QByteArrayLiteral("食物名称,用量(g)\n小麦粉,100\n"));
    dialogs_->clear();
    dialogs_->files.push_back(path(QStringLiteral("一行.csv")));
    dialogs_->answers.push_back(true);
    // The name for the imported formula, which is expected last in the list below.
    dialogs_->texts.push_back(QStringLiteral("面饼"));
    QTest::mouseClick(button("import_formula_button"), Qt::LeftButton);
    EXPECT_EQ(stored_names(), (QStringList{QStringLiteral("馅料"), QStringLiteral("蛋糕"),
                                           QStringLiteral("饼干"), QStringLiteral("面饼")}));
    EXPECT_FALSE(table_file().endsWith(kFillingRow));
    // 50 g 白砂糖, 30 g 黄油 and 30 g 鸡蛋 in 110 g.
    EXPECT_TRUE(table_file().endsWith(
        QStringLiteral(
            "馅料\t自制\t配方:馅料\t半成品\t1751.7545454545452\t3.709090909090909\t24.46363636363636\t"
            "14.727272727272728\t46.09090909090909\t45.4909090909091\t39.0\t蛋类、乳\t无\t"
            "白砂糖、黄油、鸡蛋\r\n")
            .toUtf8()))
        << table_file().toStdString();
}
