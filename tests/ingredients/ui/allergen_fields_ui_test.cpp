/*
 * Plays the user in the add and modify dialogs of the ingredient page and checks how the allergen
 * fields and the 配料组成 field reach the food table, the file and the modification log. A test writes
 * its files, opens the window, queues a handler in dialogs_ and then starts the command; the
 * handler runs while its dialog is open. The order matters: files must be there before the window
 * opens, and handlers must be queued before the command that opens their dialog. Results are
 * compared as bytes on disk, so column order, line ends and empty cells count as well.
 */
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/clock.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/typing.h"
#include "support/main_window_fixture.h"

using namespace heheng;

namespace {

// Finds a widget by type and object name; the entries are named after the table columns, so 钠(mg)
// finds the sodium field. The check is an EXPECT because gtest's ASSERT macros do not compile in a
// function that returns a value.
template <typename T>
T* child(QDialog* d, const QString& name) {
    T* w = d->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no widget " << name.toStdString();
    return w;
}

// A click toggles the box, so the same call also unticks one that is ticked.
void tick(QDialog* d, const QString& box) {
    QTest::mouseClick(child<QCheckBox>(d, box), Qt::LeftButton);
}

// The ticked boxes of both allergen fields and the state each shows.
QString chosen(QDialog* d) {
    QStringList out;
    for (const QString& field : {QStringLiteral("致敏物质"), QStringLiteral("可能含有致敏物质")}) {
        QStringList ticked;
        // The object name has to start with the field name and an underscore. The second field's
        // name ends with the first one's, so a search anywhere in the name would count 可能含有致敏物质_乳
        // under 致敏物质 as well.
        for (QCheckBox* box : d->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(field + QLatin1Char('_')) && box->isChecked())
                ticked << box->text();
        // Gives for example 致敏物质=蛋类,乳/ for two ticked boxes and 致敏物质=/未录入 for none. The comma is
        // this helper's own; the file joins categories with 、.
        out << field + QLatin1Char('=') + ticked.join(QLatin1Char(',')) + QLatin1Char('/') +
                   child<QLabel>(d, field + QStringLiteral("_state"))->text();
    }
    return out.join(QLatin1Char(' '));
}

const QByteArray kLogRule = "\r\n======================================================================\r\n";

}  // namespace

class AllergenFieldsTest : public MainWindowTest {
protected:
    // The file is written first because the window reads it when it opens. The record of shown
    // dialogs is cleared last, so that a test sees what its own commands show and nothing from the
    // start.
    void open_with(const QByteArray& file) {
        write_file(QStringLiteral("swyycf.txt"), file);
        open_window();
        settle(200);
        find<QTabWidget>(QStringLiteral("notebook"))
            ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
        dialogs_->clear();
    }
    QStringList view_row(const QString& name) {
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        const int r = static_cast<int>(column_texts(view, 0).indexOf(name));
        QStringList texts;
        // Columns 0 to 10 are the four text fields and the seven nutrients, so the result starts
        // at the label fields: 致敏物质, 可能含有致敏物质, 配料组成.
        for (int c = 11; c < view->model()->columnCount(); ++c)
            texts << view->model()->index(r, c).data().toString();
        return texts;
    }
    // Queues the edit, then opens the modify dialog on the named food. The dialog has closed by
    // the time this returns, so the caller can check file and view directly afterwards.
    void modify(const QString& name, std::function<void(QDialog*)> edit) {
        dialogs_->handlers.push_back([edit](QDialog* d) {
            edit(d);
            // An edit may have closed the dialog itself, and then there is nothing left to save.
            if (d->isVisible())
                QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
            return d->result();
        });
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        view->selectRow(static_cast<int>(column_texts(view, 0).indexOf(name)));
        ingredient_tab().modify_ingredient();
    }
};

// A table without the label columns: its foods show "未录入", a change of
// another field writes the file without the columns, and the first
// recorded allergen adds them, logged as a change from "nan".
TEST_F(AllergenFieldsTest, AnOldTableShowsNotRecordedAndTakesTheColumnsWithTheFirstRecordedValue) {
    open_with(sample_ingredient_file());
    EXPECT_EQ(view_row(QStringLiteral("黄油")),
              (QStringList{QStringLiteral("未录入"), QStringLiteral("未录入"), QString()}));
    modify(QStringLiteral("黄油"), [](QDialog* d) {
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=/未录入 可能含有致敏物质=/未录入"));
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("配料组成"))->text(), QString());
        auto* sodium = child<QLineEdit>(d, QStringLiteral("钠(mg)"));
        sodium->setFocus();
        // End puts the cursor behind the stored 11, so typing 5 makes it 115.
        QTest::keyClick(sodium, Qt::Key_End);
        type_text(sodium, QStringLiteral("5"));
    });
    QByteArray file = sample_ingredient_file();
    // The pattern includes the cells before the sodium so that it matches the butter's line and no
    // other.
    file.replace("81.1\t51.4\t0.1\t0.1\t11", "81.1\t51.4\t0.1\t0.1\t115");
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), file);

    modify(QStringLiteral("黄油"), [](QDialog* d) {
        tick(d, QStringLiteral("致敏物质_乳"));
        tick(d, QStringLiteral("可能含有致敏物质_无"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=乳/ 可能含有致敏物质=无/"));
    });
    // Two columns are added and not three, because no food has a 配料组成 yet. The foods that were not
    // touched get empty cells, which keeps their lines as long as the header.
    EXPECT_EQ(
        read_file(QStringLiteral("swyycf.txt")),
        QByteArrayLiteral("食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)"
                          "\t碳水化合物(g)\t糖(g)\t钠(mg)\t致敏物质\t可能含有致敏物质\r\n"
                          "小麦粉\t中国\t示例数据\t谷物\t100\t12.4\t1.7\t0.3\t71.5\t0.8\t3\t\t\r\n"
                          "黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t115\t乳\t无\r\n"
                          "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\t\t\r\n"
                          "食盐\t中国\t示例数据\t调味品\t3\t0\t0\t0\t0\t0\t39311\t\t\r\n"));
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt"))
                    .endsWith("修改内容:\r\n  致敏物质: nan -> 乳\r\n  可能含有致敏物质: nan -> 无\r\n"));
    EXPECT_EQ(view_row(QStringLiteral("黄油")),
              (QStringList{QStringLiteral("乳"), QStringLiteral("无"), QString()}));
    // An empty cell in a column that now exists must read the same as the absent column did.
    EXPECT_EQ(view_row(QStringLiteral("白砂糖")),
              (QStringList{QStringLiteral("未录入"), QStringLiteral("未录入"), QString()}));
}

// The boxes: "无" and the categories exclude each other, nothing ticked
// reads as not recorded, and the add dialog stores and logs all three
// label fields.
TEST_F(AllergenFieldsTest, TheAddDialogStoresAndLogsTheAllergensAndTheCompoundsIngredients) {
    open_with(sample_ingredient_file());
    dialogs_->handlers.push_back([](QDialog* d) {
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("酱油"));
        tick(d, QStringLiteral("致敏物质_无"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=无/ 可能含有致敏物质=/未录入"));
        // This click also has to clear 无. Afterwards the categories follow the order of the boxes:
        // 大豆 is clicked first, yet 麸质谷物 is listed before it.
        tick(d, QStringLiteral("致敏物质_大豆"));
        tick(d, QStringLiteral("致敏物质_麸质谷物"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=麸质谷物,大豆/ 可能含有致敏物质=/未录入"));
        // Ticked and unticked again, the field must go back to not recorded and not stay behind as
        // an empty record.
        tick(d, QStringLiteral("可能含有致敏物质_花生"));
        tick(d, QStringLiteral("可能含有致敏物质_花生"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=麸质谷物,大豆/ 可能含有致敏物质=/未录入"));
        // The opposite direction: ticking 无 has to clear the category ticked just before.
        tick(d, QStringLiteral("可能含有致敏物质_鱼类"));
        tick(d, QStringLiteral("可能含有致敏物质_无"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=麸质谷物,大豆/ 可能含有致敏物质=无/"));
        EXPECT_EQ(
            child<QCheckBox>(d, QStringLiteral("致敏物质_麸质谷物"))->toolTip(),
            QStringLiteral("含有麸质的谷物及其制品（小麦、黑麦、大麦、燕麦、斯佩耳特小麦或它们的杂交品系）"));
        // The blanks at both ends must be gone in the file and in the log.
        type_text(child<QLineEdit>(d, QStringLiteral("配料组成")), QStringLiteral(" 水、大豆、小麦、食盐 "));
        // With the seven nutrients filled in, no question about storing empty ones as 0 comes up,
        // so no answer is queued.
        for (const char* nutrient :
             {"能量(kJ)", "蛋白质(g)", "脂肪(g)", "饱和脂肪(g)", "碳水化合物(g)", "糖(g)", "钠(mg)"})
            type_text(child<QLineEdit>(d, QString::fromUtf8(nutrient)), QStringLiteral("1"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    ingredient_tab().add_ingredient();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [酱油] 添加成功！"));
    // The three label columns arrive in one write here. 酱油 gets the category 油脂 because the test
    // leaves that choice field at its start value.
    EXPECT_TRUE(read_file(QStringLiteral("swyycf.txt"))
                    .endsWith("\t钠(mg)\t致敏物质\t可能含有致敏物质\t配料组成\r\n"
                              "小麦粉\t中国\t示例数据\t谷物\t100\t12.4\t1.7\t0.3\t71.5\t0.8\t3\t\t\t\r\n"
                              "黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t11\t\t\t\r\n"
                              "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\t\t\t\r\n"
                              "食盐\t中国\t示例数据\t调味品\t3\t0\t0\t0\t0\t0\t39311\t\t\t\r\n"
                              "酱油\t中国\t示例数据\t油脂\t1\t1\t1\t1\t1\t1\t1\t麸质谷物、大豆\t无\t"
                              "水、大豆、小麦、食盐\r\n"));
    // An added food logs its old values as empty, where a modified one logs nan.
    EXPECT_TRUE(
        read_file(QStringLiteral("modification_log.txt"))
            .endsWith("  钠(mg):  -> 1\r\n  致敏物质:  -> 麸质谷物、大豆\r\n  可能含有致敏物质:  -> 无\r\n"
                      "  配料组成:  -> 水、大豆、小麦、食盐\r\n"));
    EXPECT_EQ(view_row(QStringLiteral("酱油")),
              (QStringList{QStringLiteral("麸质谷物、大豆"), QStringLiteral("无"),
                           QStringLiteral("水、大豆、小麦、食盐")}));
}

// The modify dialog starts from what the food records, its reset goes back
// to it, and clearing every box makes the field not recorded again.
TEST_F(AllergenFieldsTest, TheModifyDialogShowsResetsAndClearsTheRecordedFields) {
    open_with(QByteArrayLiteral(
        "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)"
        "\t糖(g)"
        "\t钠(mg)\t致敏物质\t可能含有致敏物质\t配料组成\r\n"
        "饼干粉\t中国\t示例数据\t谷物\t100\t1\t1\t0\t1\t0\t3\t蛋类、乳\t坚果\t小麦粉、鸡蛋\r\n"));
    EXPECT_EQ(
        view_row(QStringLiteral("饼干粉")),
        (QStringList{QStringLiteral("蛋类、乳"), QStringLiteral("坚果"), QStringLiteral("小麦粉、鸡蛋")}));
    modify(QStringLiteral("饼干粉"), [](QDialog* d) {
        auto* save = child<QPushButton>(d, QStringLiteral("save_button"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=蛋类,乳/ 可能含有致敏物质=坚果/"));
        EXPECT_FALSE(save->isEnabled());
        // 无 pushes out 坚果, so the reset below has to bring a box back as well as clear one.
        tick(d, QStringLiteral("可能含有致敏物质_无"));
        EXPECT_TRUE(save->isEnabled());
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("reset_button")), Qt::LeftButton);
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=蛋类,乳/ 可能含有致敏物质=坚果/"));
        EXPECT_FALSE(save->isEnabled());
        // Both boxes are ticked from the record, so these two clicks empty the field.
        tick(d, QStringLiteral("致敏物质_蛋类"));
        tick(d, QStringLiteral("致敏物质_乳"));
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=/未录入 可能含有致敏物质=坚果/"));
        child<QLineEdit>(d, QStringLiteral("配料组成"))->clear();
    });
    // The cleared cells are written empty, but the columns 致敏物质 and 配料组成 stay although no food
    // fills them any more.
    EXPECT_EQ(
        read_file(QStringLiteral("swyycf.txt")),
        QByteArrayLiteral("食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)"
                          "\t碳水化合物(g)\t糖(g)\t钠(mg)\t致敏物质\t可能含有致敏物质\t配料组成\r\n"
                          "饼干粉\t中国\t示例数据\t谷物\t100\t1\t1\t0\t1\t0\t3\t\t坚果\t\r\n"));
    EXPECT_TRUE(
        read_file(QStringLiteral("modification_log.txt"))
            .endsWith("修改内容:\r\n  致敏物质: 蛋类、乳 -> nan\r\n  配料组成: 小麦粉、鸡蛋 -> nan\r\n"));
    EXPECT_EQ(view_row(QStringLiteral("饼干粉")),
              (QStringList{QStringLiteral("未录入"), QStringLiteral("坚果"), QString()}));
}

// A change of a food's allergens shows, before it is saved, the allergen
// statement it changes on the label of a formula that uses the food, and
// the log names that formula.
TEST_F(AllergenFieldsTest, AnAllergenChangeShowsTheStatementItChangesAndIsLoggedWithTheFormula) {
    write_file(
        QStringLiteral("formulas.txt"),
        R"({"饼干": {"name": "饼干", "ingredients": [{"食物名称": "面粉", "用量": 200.0},)"
        R"( {"食物名称": "黄油", "用量": 60.0}], "total_input_weight": 260.0, "total_output_weight": 250.0}})");
    open_with(
        QByteArrayLiteral("食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)"
                          "\t碳水化合物(g)\t糖(g)"
                          "\t钠(mg)\t致敏物质\t可能含有致敏物质\r\n"
                          "面粉\t中国\t示例数据\t谷物\t1489\t12\t2\t0\t71\t1\t3\t麸质谷物\t无\r\n"
                          "黄油\t中国\t示例数据\t油脂\t3008\t0.5\t81.1\t51.4\t0.1\t0.1\t11\t乳\t无\r\n"));
    QStringList report;
    // The helper modify() does not fit here: it opens the dialog right after queueing its own
    // handler, which leaves no moment to queue the handler of the impact dialog behind it.
    dialogs_->handlers.push_back([](QDialog* d) {
        tick(d, QStringLiteral("可能含有致敏物质_坚果"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    // Runs inside the save click of the handler above, while the edit dialog is still open. The
    // cells are copied to report so that they can be checked after both dialogs have closed.
    dialogs_->handlers.push_back([&report](QDialog* d) {
        QAbstractItemModel* rows = child<QTableView>(d, QStringLiteral("change_impact_table"))->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c) report << rows->index(r, c).data().toString();
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_save")), Qt::LeftButton);
        return d->result();
    });
    QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
    view->selectRow(1);
    ingredient_tab().modify_ingredient();
    // Six cells make one row: formula, label item, old text, new text, and two cells that hold
    // percentages for nutrients and stay empty for a statement.
    EXPECT_EQ(
        report,
        (QStringList{
            QStringLiteral("饼干"), QStringLiteral("致敏物质提示"),
            QStringLiteral("致敏物质提示：含有麸质的谷物及其制品、乳及乳制品"),
            QStringLiteral("致敏物质提示：含有麸质的谷物及其制品、乳及乳制品；可能含有坚果及其果仁类制品"),
            QString(), QString()}));
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt"))
                    .endsWith("修改内容:\r\n  可能含有致敏物质: 无 -> 坚果\r\n标签变化的配方: 饼干\r\n"));
}

// A field that the boxes cannot show stays as it is while another field
// is changed.
TEST_F(AllergenFieldsTest, AFieldTheBoxesCannotShowIsKeptWhenAnotherFieldChanges) {
    const QByteArray header = QByteArrayLiteral(
        "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)"
        "\t糖(g)"
        "\t钠(mg)\t致敏物质\t可能含有致敏物质\r\n");
    // 鸡蛋 is not the text of a box, since the category is called 蛋类, so the dialog has nothing to
    // tick for it.
    open_with(header + "蛋糕\t中国\t示例数据\t糕点\t100\t1\t1\t0\t1\t0\t3\t鸡蛋\t无\r\n");
    EXPECT_EQ(view_row(QStringLiteral("蛋糕")),
              (QStringList{QStringLiteral("鸡蛋"), QStringLiteral("无"), QString()}));
    modify(QStringLiteral("蛋糕"), [](QDialog* d) {
        EXPECT_EQ(chosen(d), QStringLiteral("致敏物质=/未录入 可能含有致敏物质=无/"));
        // The difference between the boxes and the record must not count as a change. Otherwise
        // the dialog would offer to save at once, and an unrelated edit would drop 鸡蛋 from the
        // file.
        EXPECT_FALSE(child<QPushButton>(d, QStringLiteral("save_button"))->isEnabled());
        auto* sodium = child<QLineEdit>(d, QStringLiteral("钠(mg)"));
        sodium->setFocus();
        QTest::keyClick(sodium, Qt::Key_End);
        // Typed behind the stored 3, this makes the sodium 30.
        type_text(sodium, QStringLiteral("0"));
    });
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              header + "蛋糕\t中国\t示例数据\t糕点\t100\t1\t1\t0\t1\t0\t30\t鸡蛋\t无\r\n");
}
