/*
 * Drives the ingredient query page through its own widgets, found by object name, and reads the
 * result back from the first column of the table. The fixture writes a small data file before it
 * opens the window, and the tests then type, choose and click. Spies on the model's reset signal
 * count how often the table is refilled, which separates a query that ran from one that is still
 * waiting or did nothing.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "ingredients/ui/typing.h"
#include "support/main_window_fixture.h"

using namespace heheng;

namespace {

// The four records overlap on purpose: two names contain 牛奶, two origins are 内蒙古, each data source
// occurs twice, and 肉类 occurs once. 酸奶 has a blank origin.
QByteArray milk_file() {
    return QByteArrayLiteral(
        "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)"
        "\t糖(g)\t钠(mg)\r\n"
        "全脂牛奶\t内蒙古\t企业检测\t乳类\t272\t3.0\t3.2\t2.0\t4.8\t5\t40\r\n"
        "牛肉\t内蒙古\t中国食物成分表\t肉类\t500\t20\t5\t2\t0\t0\t60\r\n"
        "脱脂牛奶粉\t新西兰\t中国食物成分表\t乳类\t1500\t36\t1\t0\t52\t52\t480\r\n"
        "酸奶\t\t企业检测\t乳类\t300\t3\t3\t2\t10\t9\t50\r\n");
}

}  // namespace

class IngredientQueryTest : public MainWindowTest {
protected:
    MainWindow& open_milk() {
        write_file(QStringLiteral("swyycf.txt"), milk_file());
        MainWindow& app = open_window();
        settle(200);
        find<QTabWidget>(QStringLiteral("notebook"))
            ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
        return app;
    }
    QStringList shown_names() { return column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0); }
    // setCurrentIndex does not emit activated, which Qt keeps for user choices, so the signal is
    // emitted by hand. A value missing from the list gives index -1 and clears the selection.
    void choose(QComboBox* menu, const QString& value) {
        menu->setCurrentIndex(menu->findText(value));
        emit menu->activated(menu->currentIndex());
    }
};

TEST_F(IngredientQueryTest, TypingRunsOneQueryAfterTheLastKeyAndResetShowsAll) {
    open_milk();
    // Attached after loading has settled, so the count covers only resets caused by the query.
    QSignalSpy resets(find<QTableView>(QStringLiteral("ingredient_tree"))->model(),
                      &QAbstractItemModel::modelReset);
    QLineEdit* name = find<QLineEdit>(QStringLiteral("query_name_entry"));
    type_text(name, QStringLiteral(" 牛奶"));
    QTest::keyClick(name, Qt::Key_Left);  // a cursor key restarts the delay too
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(shown_names().size(), 4);
    // The wait must outlast the typing delay. The leading space in the typed name does not stop
    // the two matches.
    settle(700);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(shown_names(), (QStringList{QStringLiteral("全脂牛奶"), QStringLiteral("脱脂牛奶粉")}));

    // The origin pattern and a dropdown choice narrow further at once.
    type_text(find<QLineEdit>(QStringLiteral("query_origin_entry")), QStringLiteral("内?古"));
    // No wait follows, so the choice itself must run the query. 内?古 matches 内蒙古 and drops 脱脂牛奶粉
    // from 新西兰.
    choose(find<QComboBox>(QStringLiteral("data_source_menu")), QStringLiteral("企业检测"));
    EXPECT_EQ(shown_names(), QStringList{QStringLiteral("全脂牛奶")});

    // Reset empties the fields without cancelling the pending query.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("reset_query_button")), Qt::LeftButton);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(find<QComboBox>(QStringLiteral("data_source_menu"))->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(shown_names().size(), 4);
    EXPECT_TRUE(find<QTimer>(QStringLiteral("query_delay_timer"))->isActive());
    // Lets the pending timer fire. The fields are empty by then, so the late query still yields
    // all four records.
    settle(700);
    EXPECT_EQ(shown_names().size(), 4);
}

TEST_F(IngredientQueryTest, DropdownsListTheValuesAndKeepADroppedSelection) {
    MainWindow& app = open_milk();
    QStringList sources;
    for (int i = 0; i < find<QComboBox>(QStringLiteral("data_source_menu"))->count(); ++i)
        sources << find<QComboBox>(QStringLiteral("data_source_menu"))->itemText(i);
    EXPECT_EQ(sources, (QStringList{QStringLiteral("全部"), QStringLiteral("中国食物成分表"),
                                    QStringLiteral("企业检测")}));
    EXPECT_FALSE(find<QComboBox>(QStringLiteral("data_source_menu"))->isEditable());

    choose(find<QComboBox>(QStringLiteral("category_menu")), QStringLiteral("肉类"));
    EXPECT_EQ(shown_names(), QStringList{QStringLiteral("牛肉")});
    // The only 肉类 record goes; after a refresh the list lacks the value but
    // it stays selected and the query still asks for it.
    QByteArray without_beef = milk_file();
    // The bytes must equal the row in milk_file exactly, since replace changes nothing when it
    // finds no match.
    without_beef.replace("牛肉\t内蒙古\t中国食物成分表\t肉类\t500\t20\t5\t2\t0\t0\t60\r\n", "");
    write_file(QStringLiteral("swyycf.txt"), without_beef);
    app.refresh_data(true);
    EXPECT_EQ(find<QComboBox>(QStringLiteral("category_menu"))->findText(QStringLiteral("肉类")), -1);
    EXPECT_EQ(find<QComboBox>(QStringLiteral("category_menu"))->placeholderText(), QStringLiteral("肉类"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("query_button")), Qt::LeftButton);
    // Three records remain, so an empty result shows that 肉类 still filters.
    EXPECT_TRUE(shown_names().isEmpty());
}

TEST_F(IngredientQueryTest, AnEmptyTableLeavesTheViewUnchanged) {
    open_window();
    settle(200);
    QSignalSpy resets(find<QTableView>(QStringLiteral("ingredient_tree"))->model(),
                      &QAbstractItemModel::modelReset);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("query_button")), Qt::LeftButton);
    EXPECT_EQ(resets.count(), 0);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("reset_query_button")), Qt::LeftButton);
    EXPECT_EQ(resets.count(), 1);
    // The single entry shows that no values were gathered from records.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("data_source_menu"))->count(), 1);
}
