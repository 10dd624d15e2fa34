/*
 * Runs the add, modify and delete commands of the ingredient page as a user would and checks what
 * they leave in the food file, its backup, the modification log, the table view and the formulas
 * that use the food. The dialogs are scripted through dialogs_: handlers act inside dialogs,
 * answers reply to questions, files feeds the file chooser, and shown keeps a record for the
 * checks. These must be queued before the click that needs them, because the click returns after
 * the dialogs have closed. Refused or failed commands are checked as closely as successful ones:
 * file, table and log must stay unchanged.
 */
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "common/clock.h"
#include "common/text_file.h"
#include "formula/nutrients.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/typing.h"
#include "library/formula_store.h"
#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

const QByteArray kHeader = QByteArrayLiteral(
    "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)\t糖(g)"
    "\t钠(mg)\r\n");

// Looks up a dialog widget by type and object name. A missing one is reported with its name
// through EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
template <typename T>
T* child(QDialog* d, const QString& name) {
    T* w = d->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no widget " << name.toStdString();
    return w;
}

// Replaces the text of a dialog entry as the user would: select all, type.
void retype(QWidget* w, const QString& text) {
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    // A choice field is a combo box, so the keys go to the line edit inside it. Qt has such a line
    // edit just for editable combo boxes.
    if (!e) e = qobject_cast<QComboBox*>(w)->lineEdit();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    // With an empty text there is no key to replace the selection, so Backspace has to remove it.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    else
        type_text(e, text);
}

}  // namespace

class IngredientEditTest : public MainWindowTest {
protected:
    // Writes the food file before the window opens, as the window reads it at the start, and
    // brings the ingredient page to the front so that its buttons and table can be clicked.
    // Clearing dialogs_ last keeps boxes from the start out of a test's counts. The window is
    // returned for tests that reload or save through it.
    MainWindow& open_with(const QByteArray& file) {
        write_file(QStringLiteral("swyycf.txt"), file);
        MainWindow& app = open_window();
        settle(200);
        find<QTabWidget>(QStringLiteral("notebook"))
            ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
        dialogs_->clear();
        return app;
    }
    // Clicks the rows with these names (Ctrl+click after the first).
    void select(const QStringList& names) {
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        bool first = true;
        const QStringList shown = column_texts(view, 0);
        // Goes through the rows and not the names, so a name that occurs in two records selects
        // both. The first click has no modifier and thereby drops an earlier selection; the later
        // ones add to it.
        for (qsizetype r = 0; r < shown.size(); ++r) {
            if (!names.contains(shown[r])) continue;
            const QRect rect = view->visualRect(view->model()->index(static_cast<int>(r), 0));
            // visualRect gives viewport coordinates, so the click must go to the viewport and not
            // to the view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              rect.center());
            first = false;
        }
    }
    // Opens the modify dialog the second way, without the button. The plain click selects the row
    // before the double click lands on the same point.
    void double_click(const QString& name) {
        QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
        const int r = static_cast<int>(column_texts(view, 0).indexOf(name));
        const QPoint p = view->visualRect(view->model()->index(r, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    void click(const QString& button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // The stamp in the name is the same moment as the 时间 line expected in the log, so the tests
    // rely on a clock that stands still.
    QString backup_name() const { return QStringLiteral("swyycf.txt.backup_20250301_093015"); }
};

// Follows one added food through everything the command touches: the question, the message, the
// file, the backup, the view, the category menu and the log. The handler fills in just the name
// and two choice fields, so the source keeps its start value and the seven nutrients stay empty.
TEST_F(IngredientEditTest, AddWithEmptyNutrientsStoresZeroLogsElevenFieldsAndBacksUp) {
    open_with(sample_ingredient_file());
    dialogs_->handlers.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("➕ 添加食材"));
        // 700 wide, as high as its contents, not resizable.
        EXPECT_EQ(d->minimumSize(), QSize(700, d->sizeHint().height()));
        EXPECT_EQ(d->maximumSize(), d->minimumSize());
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("operator_entry"))->text(), QStringLiteral("admin"));
        // The choice fields start at the first known value of their column.
        EXPECT_EQ(child<QComboBox>(d, QStringLiteral("食物分类"))->currentText(), QStringLiteral("油脂"));
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral(" 全脂牛奶 "));
        // These fields already hold a start value, so typing alone would not replace it as it does
        // in the empty name field.
        retype(child<QComboBox>(d, QStringLiteral("食物产地")), QStringLiteral("内蒙古"));
        retype(child<QComboBox>(d, QStringLiteral("食物分类")), QStringLiteral("乳类"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->answers.push_back(true);  // store the empty nutrients as 0
    click(QStringLiteral("add_ingredient_button"));

    // An ASSERT, because the next check reads element 0, which must exist.
    ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
    EXPECT_EQ(
        dialogs_->of_kind(Kind::Question)[0].text,
        QStringLiteral("以下营养成分未填写：能量(kJ)、蛋白质(g)、脂肪(g)、饱和脂肪(g)、碳水化合物(g)、糖(g)、"
                       "钠(mg)\n是否按 0 保存？"));
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [全脂牛奶] 添加成功！"));
    // The new food goes behind the existing ones and leaves their bytes alone. Its name has lost
    // the blanks that were typed around it, and 示例数据 is the start value of the source field.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              sample_ingredient_file() + "全脂牛奶\t内蒙古\t示例数据\t乳类\t0\t0\t0\t0\t0\t0\t0\r\n");
    // The backup holds the file as it was before the write, without the new food.
    EXPECT_EQ(read_file(backup_name()), sample_ingredient_file());
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 5);
    // 乳类 was not a category of the sample, so the menu has to be rebuilt after the add for the
    // entry to appear.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("category_menu"))->findText(QStringLiteral("乳类")), 1);

    // An added food is logged as a change of eleven fields from nothing, which leaves two blanks
    // before each arrow. The nutrients are logged with the 0 that was stored, not with the empty
    // text that was typed.
    const QByteArray record = QByteArrayLiteral(
        "\r\n======================================================================\r\n"
        "时间: 2025-03-01 09:30:15\r\n操作人: admin\r\n食材名称: 全脂牛奶\r\n修改内容:\r\n"
        "  食物名称:  -> 全脂牛奶\r\n  食物产地:  -> 内蒙古\r\n  数据来源:  -> 示例数据\r\n  食物分类:  -> "
        "乳类\r\n"
        "  能量(kJ):  -> 0\r\n  蛋白质(g):  -> 0\r\n  脂肪(g):  -> 0\r\n  饱和脂肪(g):  -> 0\r\n"
        "  碳水化合物(g):  -> 0\r\n  糖(g):  -> 0\r\n  钠(mg):  -> 0\r\n");
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()) + record);
}

// One dialog goes through two refusals and two keys that must do nothing. Clicking save again in
// the same dialog shows that a refusal leaves it usable.
TEST_F(IngredientEditTest, AddRefusesMissingRequiredFieldAndImplausibleValuesKeepingTheDialogOpen) {
    open_with(sample_ingredient_file());
    dialogs_->handlers.push_back([this](QDialog* d) {
        auto save = [&] {
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        };
        save();
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("验证失败"));
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("食物名称为必填字段，不能为空"));
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("奶"));
        // The other six nutrients are still empty at this point, yet the last box is the number
        // error and not the question about storing 0.
        type_text(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QStringLiteral("abc"));
        save();
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("数据验证失败"));
        EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("食材 [奶] 数值格式错误：")));
        EXPECT_TRUE(d->isVisible());
        // Enter in a field does not save, Escape does not close.
        const size_t shown = dialogs_->shown.size();
        QTest::keyClick(child<QLineEdit>(d, QStringLiteral("食物名称")), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(d, QStringLiteral("食物名称")), Qt::Key_Escape);
        EXPECT_EQ(dialogs_->shown.size(), shown);
        EXPECT_TRUE(d->isVisible());
        // The dialog was not accepted, so its result is still the rejected one and the command
        // ends without writing.
        return d->result();
    });
    click(QStringLiteral("add_ingredient_button"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    // A backup belongs to a write, so a refused add must not leave one.
    EXPECT_FALSE(QFileInfo::exists(path(backup_name())));
}

// The save button compares the fields with the stored record and does not remember that something
// was touched. Going from 0.1 to 0.15 enables it, and deleting the 5 again disables it.
TEST_F(IngredientEditTest, ModifySaveButtonFollowsChangesAndReset) {
    open_with(sample_ingredient_file());
    dialogs_->handlers.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("✏️ 修改食材信息"));
        // 700 wide, as high as its contents, not resizable.
        EXPECT_EQ(d->minimumSize(), QSize(700, d->sizeHint().height()));
        EXPECT_EQ(d->maximumSize(), d->minimumSize());
        auto* name = child<QLineEdit>(d, QStringLiteral("name_entry"));
        EXPECT_EQ(name->text(), QStringLiteral("黄油"));
        EXPECT_TRUE(name->isReadOnly());
        auto* save = child<QPushButton>(d, QStringLiteral("save_button"));
        auto* sugar = child<QLineEdit>(d, QStringLiteral("糖(g)"));
        EXPECT_EQ(sugar->text(), QStringLiteral("0.1"));
        EXPECT_FALSE(save->isEnabled());
        sugar->setFocus();
        QTest::keyClick(sugar, Qt::Key_End);
        type_text(sugar, QStringLiteral("5"));
        EXPECT_TRUE(save->isEnabled());
        QTest::keyClick(sugar, Qt::Key_Backspace);
        EXPECT_FALSE(save->isEnabled());
        // Blanks around a value are no change.
        type_text(sugar, QStringLiteral(" "));
        EXPECT_FALSE(save->isEnabled());
        // A choice field has to count as a change in the same way as a text field, and the reset
        // must cover both kinds.
        retype(child<QComboBox>(d, QStringLiteral("食物产地")), QStringLiteral("法国"));
        EXPECT_TRUE(save->isEnabled());
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("reset_button")), Qt::LeftButton);
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(child<QComboBox>(d, QStringLiteral("食物产地"))->currentText(), QStringLiteral("中国"));
        EXPECT_EQ(sugar->text(), QStringLiteral("0.1"));
        return d->result();
    });
    double_click(QStringLiteral("黄油"));
    EXPECT_EQ(dialogs_->of_kind(Kind::Exec).size(), 1u);
}

TEST_F(IngredientEditTest, ModifyRefusesNumbersThatAreNotPlainDecimals) {
    open_with(sample_ingredient_file());
    // A sign, an exponent, a missing digit before or after the point, and a blank in the middle.
    // The entry lets these be typed; the refusal comes at saving.
    for (const char* text : {"-5", "1e1", ".5", "5.", "1 2"}) {
        // Each round starts with an empty record, so last() cannot show the error of the round
        // before.
        dialogs_->clear();
        dialogs_->handlers.push_back([this, text](QDialog* d) {
            retype(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QString::fromUtf8(text));
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
            EXPECT_EQ(dialogs_->last().kind, Kind::Error) << text;
            EXPECT_EQ(dialogs_->last().title, QStringLiteral("错误")) << text;
            EXPECT_EQ(dialogs_->last().text, QStringLiteral("蛋白质(g)必须是有效数字")) << text;
            EXPECT_TRUE(d->isVisible()) << text;
            return d->result();
        });
        select({QStringLiteral("小麦粉")});
        click(QStringLiteral("modify_ingredient_button"));
    }
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    // The log holds its creation header and nothing more, so a refused change is not logged.
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()));
}

TEST_F(IngredientEditTest, FullWidthDigitsAreStoredAsPlainDecimalsAndOtherScriptsRefused) {
    // The calculation reads plain decimals only: a value it cannot read would
    // count 0 in every formula, so it is either made plain or refused.
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused, the file stays as it was
    } cases[] = {
        {"３.２", "3.2"},
        {"１２．５", "12.5"},
        {"\u0663", nullptr},        // Arabic-Indic three
        {"\u0967\u0968", nullptr},  // Devanagari one two
    };
    open_with(sample_ingredient_file());
    // Reads the protein from the file and not from the view, since the stored text is what counts.
    // Splitting the flour's line at the tabs puts protein at index 5, after name, origin, source,
    // category and energy.
    auto flour_protein = [this] {
        for (const QByteArray& line : read_file(QStringLiteral("swyycf.txt")).split('\n'))
            if (line.startsWith("小麦粉\t")) return line.split('\t').value(5);
        return QByteArray();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // Taken anew in each round, because the first two cases change the file: by the third
        // round the flour's protein is 12.5 and no longer the sample's value.
        const QByteArray before = read_file(QStringLiteral("swyycf.txt"));
        dialogs_->clear();
        dialogs_->handlers.push_back([&](QDialog* d) {
            retype(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), typed);
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
            // The message quotes the typed text and asks for the digits 0-9. Its title differs
            // from the one for a badly formed decimal such as 1e1, so this refusal comes from a
            // separate check.
            if (!c.stored) {
                EXPECT_EQ(dialogs_->last().kind, Kind::Error);
                EXPECT_EQ(dialogs_->last().title, QStringLiteral("数据验证失败"));
                EXPECT_EQ(dialogs_->last().text,
                          QStringLiteral("食材 [小麦粉] 数值格式错误：文本 '") + typed +
                              QStringLiteral("' 含有计算无法识别的字符，请使用半角数字 0-9 和小数点"));
                EXPECT_TRUE(d->isVisible());
            }
            return d->result();
        });
        select({QStringLiteral("小麦粉")});
        click(QStringLiteral("modify_ingredient_button"));
        if (c.stored) {
            EXPECT_EQ(dialogs_->last().text, QStringLiteral("✅ 食材信息已成功修改!"));
            // The full-width characters must be gone from the file: １２．５ is stored as 12.5, with
            // the point converted as well as the digits.
            EXPECT_EQ(flour_protein(), QByteArray(c.stored));
        } else {
            EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), before);
        }
    }

    // The add dialog stores the plain form too.
    dialogs_->clear();
    dialogs_->handlers.push_back([](QDialog* d) {
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("豆粉"));
        type_text(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QStringLiteral("３５．１"));
        type_text(child<QLineEdit>(d, QStringLiteral("能量(kJ)")), QStringLiteral("１５００"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->answers.push_back(true);  // store the empty nutrients as 0
    click(QStringLiteral("add_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [豆粉] 添加成功！"));
    // Energy and protein are the two typed values in plain form, and the other five nutrients are
    // the zeros agreed to in the question.
    EXPECT_TRUE(read_file(QStringLiteral("swyycf.txt"))
                    .endsWith("豆粉\t中国\t示例数据\t油脂\t1500\t35.1\t0\t0\t0\t0\t0\r\n"));
}

TEST_F(IngredientEditTest, EmptyNutrientsAreStoredAsZeroOnlyAfterAsking) {
    open_with(sample_ingredient_file());
    // Saves and is asked about the empty fields: "no" keeps the dialog open
    // with what was typed and writes nothing; then "yes" saves.
    auto save_after_asking = [this](QDialog* d, const QString& question, const QString& field,
                                    const QString& typed) {
        const QByteArray before = read_file(QStringLiteral("swyycf.txt"));
        auto* save = child<QPushButton>(d, QStringLiteral("save_button"));
        // No answer is queued for this first save, so the question counts as answered with no.
        // Queueing one earlier would save at once, and the checks below would look at a closed
        // dialog.
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(dialogs_->last().kind, Kind::Question);
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("确认"));
        EXPECT_EQ(dialogs_->last().text, question);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(child<QLineEdit>(d, field)->text(), typed);
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), before);
        // The question comes up again at the second save, so the earlier no is not remembered and
        // this yes is needed.
        dialogs_->answers.push_back(true);
        QTest::mouseClick(save, Qt::LeftButton);
    };
    // Protein and sodium are filled in, so the question must name the other five nutrients, in the
    // order of the columns.
    dialogs_->handlers.push_back([&](QDialog* d) {
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("脱脂奶"));
        type_text(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QStringLiteral("3.4"));
        type_text(child<QLineEdit>(d, QStringLiteral("钠(mg)")), QStringLiteral("44"));
        save_after_asking(
            d,
            QStringLiteral("以下营养成分未填写：能量(kJ)、脂肪(g)、饱和脂肪(g)、碳水化合物(g)、糖(g)"
                           "\n是否按 0 保存？"),
            QStringLiteral("蛋白质(g)"), QStringLiteral("3.4"));
        return d->result();
    });
    click(QStringLiteral("add_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [脱脂奶] 添加成功！"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              sample_ingredient_file() + "脱脂奶\t中国\t示例数据\t油脂\t0\t3.4\t0\t0\t0\t0\t44\r\n");

    // The modify dialog asks the same way about a field that was cleared.
    dialogs_->clear();
    dialogs_->handlers.push_back([&](QDialog* d) {
        // Clearing 11 in the butter's sodium field is a change, so the save button is enabled and
        // the question is reached.
        retype(child<QLineEdit>(d, QStringLiteral("钠(mg)")), QString());
        save_after_asking(d, QStringLiteral("以下营养成分未填写：钠(mg)\n是否按 0 保存？"),
                          QStringLiteral("钠(mg)"), QString());
        return d->result();
    });
    double_click(QStringLiteral("黄油"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("✅ 食材信息已成功修改!"));
    // The butter stands in the middle of the file, so its line is searched for and not expected at
    // the end. Its sodium has gone from 11 to 0 and the other cells keep their text.
    EXPECT_TRUE(read_file(QStringLiteral("swyycf.txt"))
                    .contains("黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t0\r\n"));
}

// The reason given must fit the input. 1e1 as a protein value is refused for its form in another
// test, but 1e17 as sodium must be reported as breaking the 100 g limit, with the sum that breaks
// it.
TEST_F(IngredientEditTest, AValueNoRecordCanHoldIsRefusedForItsValueNotItsForm) {
    open_with(sample_ingredient_file());
    // The sum for the flour: 12.4 + 1.7 + 71.5 is 85.6, and 1e17 mg of sodium divided by 1000 is
    // 100000000000000 g. The text starts behind the food's name, so both dialogs can be checked
    // against it.
    const QString too_much_sodium = QStringLiteral(
        "] 验证失败：\n蛋白质(12.4g) + 脂肪(1.7g) + 碳水化合物(71.5g) + round(钠/1000,0)(100000000000000) = "
        "100000000000085.6，已超过100g限值！");
    // Modify: 1e17 is a number, far beyond any sodium of 100 g of food.
    dialogs_->handlers.push_back([this](QDialog* d) {
        retype(child<QLineEdit>(d, QStringLiteral("钠(mg)")), QStringLiteral("1e17"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        return d->result();
    });
    select({QStringLiteral("小麦粉")});
    click(QStringLiteral("modify_ingredient_button"));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("数据验证失败"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [小麦粉") + too_much_sodium);

    // Add: the same value and the same reason.
    dialogs_->clear();
    dialogs_->handlers.push_back([](QDialog* d) {
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("咸面"));
        // Apart from the sodium these are the figures of the flour, so the message ends with the
        // same sum. No field is empty, which keeps the question about zeros out of the way.
        const char* values[][2] = {{"能量(kJ)", "100"},    {"蛋白质(g)", "12.4"},     {"脂肪(g)", "1.7"},
                                   {"饱和脂肪(g)", "0.3"}, {"碳水化合物(g)", "71.5"}, {"糖(g)", "0.8"},
                                   {"钠(mg)", "1e17"}};
        for (const auto& v : values)
            type_text(child<QLineEdit>(d, QString::fromUtf8(v[0])), QString::fromUtf8(v[1]));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        return d->result();
    });
    click(QStringLiteral("add_ingredient_button"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("数据验证失败"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材 [咸面") + too_much_sodium);
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
}

// A food whose energy cell is empty in the file shows nan in the dialog. That text is not a
// number, so it blocks saving even when the user has changed something else.
TEST_F(IngredientEditTest, MissingEnergyShowsNanAndIsRefusedUntilCleared) {
    open_with(kHeader + "脱脂奶粉\t中国\t示例数据\t乳类\t\t36.0\t1.0\t0\t52.0\t52.0\t480\r\n");
    dialogs_->handlers.push_back([this](QDialog* d) {
        auto* energy = child<QLineEdit>(d, QStringLiteral("能量(kJ)"));
        EXPECT_EQ(energy->text(), QStringLiteral("nan"));
        auto* save = child<QPushButton>(d, QStringLiteral("save_button"));
        // The sugar is changed first because the save button is disabled while nothing differs
        // from the record. The energy is left alone, and still it is what the refusal names.
        retype(child<QLineEdit>(d, QStringLiteral("糖(g)")), QStringLiteral("50"));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("能量(kJ)必须是有效数字"));
        retype(energy, QString());
        dialogs_->answers.push_back(true);  // store the cleared energy as 0
        QTest::mouseClick(save, Qt::LeftButton);
        return d->result();
    });
    select({QStringLiteral("脱脂奶粉")});
    click(QStringLiteral("modify_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("✅ 食材信息已成功修改!"));
    // Values that were not edited keep their written form, so 36.0 stays 36.0 and is not shortened
    // to 36. The edited sugar is stored as typed.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              kHeader + "脱脂奶粉\t中国\t示例数据\t乳类\t0\t36.0\t1.0\t0\t52.0\t50\t480\r\n");
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt"))
                    .endsWith("修改内容:\r\n  能量(kJ): nan -> 0\r\n  糖(g): 52.0 -> 50\r\n"));
    // Column 4 is the energy; the view must show the stored 0 without a reload.
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->index(0, 4).data().toString(),
              QStringLiteral("0"));
}

// First nothing is selected, then two rows are. Both cases end in a message, and no dialog is
// opened.
TEST_F(IngredientEditTest, ModifyNeedsExactlyOneSelectedRow) {
    open_with(sample_ingredient_file());
    click(QStringLiteral("modify_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请选择要修改的食材"));
    select({QStringLiteral("黄油"), QStringLiteral("食盐")});
    click(QStringLiteral("modify_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("只能修改一个食材"));
    EXPECT_TRUE(dialogs_->of_kind(Kind::Exec).empty());
}

// Deleting goes by name, while the question counts rows. Two selected rows of 黄油 therefore give 2
// in the question and 1 in the result, and removing the name takes both records out of the file.
TEST_F(IngredientEditTest, DeleteKeyDeletesTwoRecordsOfOneNameOnceAndReportsOne) {
    open_with(kHeader +
              "黄油\t中国\t示例数据\t油脂\t1\t0\t1\t0\t0\t0\t1\r\n"
              "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\r\n"
              "黄油\t法国\t示例数据\t油脂\t2\t0\t2\t0\t0\t0\t2\r\n");
    select({QStringLiteral("黄油")});
    dialogs_->answers.push_back(true);
    // The key goes to the table itself, which has to react to Delete as the button does.
    QTest::keyClick(find<QTableView>(QStringLiteral("ingredient_tree")), Qt::Key_Delete);

    ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
    EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].title, QStringLiteral("确认"));
    EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].text, QStringLiteral("确定要删除选中的 2 条记录吗？"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已删除 1 条记录"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              kHeader + "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\r\n");
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0),
              QStringList{QStringLiteral("白砂糖")});
    // The log gets a single entry for the name, with the data of the first of the two records: the
    // one from 中国 and not the one from 法国.
    const QByteArray log = read_file(QStringLiteral("modification_log.txt"));
    EXPECT_EQ(log.count("操作类型: 删除"), 1);
    EXPECT_TRUE(
        log.endsWith("操作人: admin\r\n食材名称: 黄油\r\n操作类型: 删除\r\n删除前的数据:\r\n"
                     "  食物名称: 黄油\r\n  食物产地: 中国\r\n  数据来源: 示例数据\r\n  食物分类: 油脂\r\n"
                     "  能量(kJ): 1\r\n  蛋白质(g): 0\r\n  脂肪(g): 1\r\n  饱和脂肪(g): 0\r\n"
                     "  碳水化合物(g): 0\r\n  糖(g): 0\r\n  钠(mg): 1\r\n"));

    // Answering no changes nothing.
    select({QStringLiteral("白砂糖")});
    // No answer is queued this time, which the scripted dialogs take as no.
    QTest::keyClick(find<QTableView>(QStringLiteral("ingredient_tree")), Qt::Key_Delete);
    EXPECT_EQ(dialogs_->last().kind, Kind::Question);
    EXPECT_EQ(repository().table().rows.size(), 1u);
}

// Emptying the table writes a file that consists of one line end and no header. The test also
// checks that this file can be read back as an empty table.
TEST_F(IngredientEditTest, BatchDeleteLeavesOneEmptyLineAndTheNextLoadAnEmptyTable) {
    MainWindow& app = open_with(sample_ingredient_file());
    dialogs_->answers.push_back(true);
    click(QStringLiteral("batch_delete_button"));
    const auto questions = dialogs_->of_kind(Kind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, QStringLiteral("警告"));
    EXPECT_EQ(questions[0].text, QStringLiteral("确定要删除所有 4 条食材记录吗？\n此操作不可恢复！"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有食材数据已清空"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), QByteArray("\r\n"));
    EXPECT_EQ(read_file(backup_name()), sample_ingredient_file());
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 0);
    // Unlike a deletion of selected foods, clearing the table adds no entry to the log.
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()));

    // An empty table: nothing happens at all.
    dialogs_->clear();
    click(QStringLiteral("batch_delete_button"));
    EXPECT_TRUE(dialogs_->shown.empty());

    // Reads the file back from disk. It has no header any more, so the columns must come from the
    // program's own list.
    app.refresh_data(true);
    EXPECT_EQ(repository().table().columns, COLUMNS());
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 0);
}

// The header has two cells and the row three, so the file cannot be read as a food table. The
// first add then replaces it, and its old bytes must survive in two places: the usual backup and a
// separate copy.
TEST_F(IngredientEditTest, AWriteOverAnUnreadableFileKeepsItsBytesAside) {
    const QByteArray broken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");
    open_with(broken);
    dialogs_->handlers.push_back([](QDialog* d) {
        type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("盐"));
        // With no foods loaded the choice fields have no known value to start from, so the test
        // types one into each of the three.
        for (const QString& f :
             {QStringLiteral("食物产地"), QStringLiteral("数据来源"), QStringLiteral("食物分类")})
            retype(child<QComboBox>(d, f), QStringLiteral("x"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->answers.push_back(true);  // store the empty nutrients as 0
    click(QStringLiteral("add_ingredient_button"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), kHeader + "盐\tx\tx\tx\t0\t0\t0\t0\t0\t0\t0\r\n");
    EXPECT_EQ(read_file(backup_name()), broken);
    // The end of the copy's name is matched by a wildcard, so the test does not depend on how it
    // is formed. Exactly one such copy may exist.
    const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(aside.first()), broken);
}

namespace {

// Two stored formulas: 面包 uses 小麦粉, 曲奇 uses 黄油 and 小麦粉.
QByteArray two_formulas() {
    // The flour's line in 曲奇 has no 用量, to cover the case of a missing amount. The calculated
    // nutrients are left empty, so values found there later must come from the refresh.
    return QByteArrayLiteral(
        R"({"面包": {"name": "面包", "ingredients": [{"食物名称": "小麦粉", "用量": 200.0, "calculated_nutrients": {}}]},)"
        R"( "曲奇": {"name": "曲奇", "ingredients": [{"食物名称": "黄油", "用量": 60.0, "calculated_nutrients": {}},)"
        R"( {"食物名称": "小麦粉", "calculated_nutrients": {}}]}})");
}

}  // namespace

// One changed food has to reach three places: the line of the formula open in the workbench and
// the lines of two stored formulas. Loading 面包 first makes it both the open formula and a stored
// one.
TEST_F(IngredientEditTest, AModificationRefreshesTheFormulaBeingEditedAndTheStoredFormulas) {
    write_file(QStringLiteral("formulas.txt"), two_formulas());
    open_with(sample_ingredient_file());
    commands().load_formula(QStringLiteral("面包"));
    // Back to the ingredient page after loading the formula, so that the table can be clicked;
    // dialogs_ is cleared again so that messages from the loading do not count.
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    dialogs_->clear();
    dialogs_->handlers.push_back([](QDialog* d) {
        retype(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QStringLiteral("13.0"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    // The new protein changes labels, so the save click opens the impact dialog before anything is
    // written. It has to be confirmed for the change to go through.
    dialogs_->handlers.push_back([](QDialog* d) {
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_save")), Qt::LeftButton);
        return d->result();
    });
    select({QStringLiteral("小麦粉")});
    click(QStringLiteral("modify_ingredient_button"));

    const auto infos = dialogs_->of_kind(Kind::Information);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].title, QStringLiteral("配方更新通知"));
    // 面包 is listed twice, once for the formula being edited and once for the stored one of the
    // same name.
    EXPECT_EQ(infos[0].text,
              QStringLiteral("食材 [小麦粉] 信息已更新！\n\n以下配方已自动更新：\n• 面包\n• 面包\n• 曲奇"));
    EXPECT_EQ(infos[1].text, QStringLiteral("✅ 食材信息已成功修改!"));

    ASSERT_EQ(draft().lines().size(), 1u);
    EXPECT_EQ(*draft().lines()[0].raw.find(QStringLiteral("蛋白质(g)")), QStringLiteral("13.0"));
    // The line holds 200 g and the new value is 13.0 g for 100 g, which gives 26.0 g.
    EXPECT_EQ(draft().lines()[0].result.value(QStringLiteral("蛋白质")), Number::of_double(26.0));
    // The refresh must not mark the open formula as changed, or the user would be asked to save
    // something they did not edit.
    EXPECT_TRUE(draft().saved());
    const QByteArray stored = read_file(QStringLiteral("formulas.txt"));
    // The raw string needs the x in its delimiter because the text itself contains a closing
    // bracket followed by a quote, which would end a plain one. Two matches are expected, one for
    // the flour's line in each formula.
    EXPECT_EQ(stored.count(R"x("蛋白质(g)": "13.0")x"), 2);
    // 曲奇's line has no amount: it is computed for 100 g.
    const FormulaStore reread = ::load_formulas(read_file_contents(path(QStringLiteral("formulas.txt"))));
    const JsonValue& line = (*reread.get(QStringLiteral("曲奇")))["ingredients"][1];
    EXPECT_EQ(line["计算结果"]["蛋白质"], JsonValue::of_real(13.0));
    EXPECT_EQ(line["原始数据"]["食物名称"].qstring(), QStringLiteral("小麦粉"));
}

namespace {

// 甲 is the worked example; 乙's tenth of a gram of butter stays under every
// limit whatever its fat.
QByteArray impact_formulas() {
    // 丙 contains flour but no butter. A change of the butter must therefore leave it out of the
    // report altogether, while 乙 is listed as using the butter without a change to its label.
    return QByteArrayLiteral(
        R"({"甲": {"name": "甲", "ingredients": [{"食物名称": "小麦粉", "用量": 200.0}, {"食物名称": "黄油", "用量": 60.0},)"
        R"( {"食物名称": "白砂糖", "用量": 40.0}, {"食物名称": "食盐", "用量": 1.5}],)"
        R"( "total_input_weight": 301.5, "total_output_weight": 260.0},)"
        R"( "乙": {"name": "乙", "ingredients": [{"食物名称": "白砂糖", "用量": 100.0}, {"食物名称": "黄油", "用量": 0.1}],)"
        R"( "total_input_weight": 100.1, "total_output_weight": 100.1},)"
        R"( "丙": {"name": "丙", "ingredients": [{"食物名称": "小麦粉", "用量": 100.0}]}})");
}

// Turns a table into one string for each row, such as 甲|能量|2098kJ|2006kJ|25%|24%, so that a failed
// check prints readable rows. A negative column count means the full width; a smaller number cuts
// off the columns on the right.
QStringList table_rows(QTableView* view, int columns = -1) {
    QStringList rows;
    if (columns < 0) columns = view->model()->columnCount();
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << view->model()->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// Saves twice from one edit dialog. The first time the impact dialog is cancelled, and the edit
// dialog must still be there with the typed value and nothing written; the second time it is
// confirmed and the change goes through.
TEST_F(IngredientEditTest, AModificationShowsTheLabelsItChangesAndCancelWritesNothing) {
    write_file(QStringLiteral("formulas.txt"), impact_formulas());
    open_with(sample_ingredient_file());
    commands().load_formula(QStringLiteral("甲"));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    const QByteArray log_before = read_file(QStringLiteral("modification_log.txt"));
    const QByteArray formulas_before = read_file(QStringLiteral("formulas.txt"));
    dialogs_->clear();
    // The fat of 甲: 200 g of flour give 3.4 g and 60 g of butter 48.66 g, together 52.06 g in 260
    // g of product, or 20.0 g per 100 g. With 70 the butter gives 42 g, and 45.4 g in 260 g is
    // 17.5 g. The energy falls too, although just the fat was typed. Both rows appear again for
    // the open formula.
    const QStringList expected_rows = {QStringLiteral("甲|能量|2098kJ|2006kJ|25%|24%"),
                                       QStringLiteral("甲|脂肪|20.0g|17.5g|33%|29%"),
                                       QStringLiteral("当前配方: 甲|能量|2098kJ|2006kJ|25%|24%"),
                                       QStringLiteral("当前配方: 甲|脂肪|20.0g|17.5g|33%|29%")};
    // The first save click runs the next handler to its end before the lines below continue, and
    // the second click does the same with the third handler. The three must stay queued in this
    // order.
    dialogs_->handlers.push_back([this, expected_rows](QDialog* d) {
        retype(child<QLineEdit>(d, QStringLiteral("脂肪(g)")), QStringLiteral("70"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        // Cancelled: the dialog stays open with the typed value, nothing shown after it.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("脂肪(g)"))->text(), QStringLiteral("70"));
        // Nothing was shown after the impact dialog (its last box was the export's).
        EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("影响报告已导出至:")));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->handlers.push_back([this, expected_rows](QDialog* d) {
        EXPECT_EQ(table_rows(child<QTableView>(d, QStringLiteral("change_impact_table"))), expected_rows);
        EXPECT_EQ(child<QPlainTextEdit>(d, QStringLiteral("change_impact_unchanged"))->toPlainText(),
                  QStringLiteral("乙"));
        // The report goes to any file but the program's own.
        dialogs_->files.push_back(path(QStringLiteral(".USERS.json")));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_export")), Qt::LeftButton);
        EXPECT_EQ(dialogs_->last().kind, Kind::Error);
        dialogs_->files.push_back(path(QStringLiteral("影响.xlsx")));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_export")), Qt::LeftButton);
        EXPECT_EQ(dialogs_->last().text,
                  QStringLiteral("影响报告已导出至:\n") + path(QStringLiteral("影响.xlsx")));
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("影响.xlsx"))));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_cancel")), Qt::LeftButton);
        return d->result();
    });
    dialogs_->handlers.push_back([](QDialog* d) {
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_save")), Qt::LeftButton);
        return d->result();
    });
    // Between the cancel and the save, nothing was written anywhere.
    dialogs_->on_shown = [&](const ScriptedDialogs::Shown& shown) {
        // Three handlers were queued, so one left means that the confirming save has not run yet.
        // Without this condition the file checks would also be made at times when other contents
        // are right.
        if (shown.kind != Kind::Exec || dialogs_->handlers.size() != 1) return;
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
        EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_before);
        EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), formulas_before);
        EXPECT_FALSE(QFileInfo::exists(path(backup_name())));
    };
    select({QStringLiteral("黄油")});
    click(QStringLiteral("modify_ingredient_button"));
    // The callback holds references to local variables of this test, so it is taken out before
    // they go away.
    dialogs_->on_shown = nullptr;

    EXPECT_EQ(dialogs_->last().text, QStringLiteral("✅ 食材信息已成功修改!"));
    const QByteArray log = read_file(QStringLiteral("modification_log.txt"));
    // The open formula is named next to the stored one, because the labels of both change.
    EXPECT_TRUE(log.endsWith("修改内容:\r\n  脂肪(g): 81.1 -> 70\r\n标签变化的配方: 甲、当前配方: 甲\r\n"))
        << log.toStdString();
    // The report's new texts are what the workbench now shows (the label's
    // three columns).
    const QStringList shown = table_rows(find<QTableView>(QStringLiteral("formula_nutrition_table")), 3);
    EXPECT_TRUE(shown.contains(QStringLiteral("能量|2006kJ|24%")))
        << shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("脂肪|17.5g|29%")))
        << shown.join(QLatin1Char(' ')).toStdString();
}

// The impact report rounds as the workbench does: rounded per line, the
// butter's 0.3 g protein in 甲 is 0 on its line and removing it changes no
// label; rounded once it counts, and the label changes.
TEST_F(IngredientEditTest, TheImpactReportRoundsAtTheInstallationsStage) {
    // Traced for rounding once: the flour's 24.8 g and the butter's 0.3 g make 25.1 g in 260 g,
    // shown as 9.7 g; without the butter's share 24.8 g gives 9.5 g. The percentages stay at 25%
    // and 16%, but a row is listed as soon as the amount differs. The energy row moves along with
    // the protein.
    const struct {
        const char* settings;
        QStringList rows;
        QString unchanged;
    } cases[] = {
        {R"({"rounding_stage": "per_line"})", {}, QStringLiteral("甲、乙、当前配方: 甲")},
        {R"({"rounding_stage": "once"})",
         {QStringLiteral("甲|能量|2102kJ|2098kJ|25%|25%"), QStringLiteral("甲|蛋白质|9.7g|9.5g|16%|16%"),
          QStringLiteral("当前配方: 甲|能量|2102kJ|2098kJ|25%|25%"),
          QStringLiteral("当前配方: 甲|蛋白质|9.7g|9.5g|16%|16%")},
         QStringLiteral("乙")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each setting needs a new folder and a new window, so the fixture is taken down and set
        // up again by hand. The first round does this to the state that gtest has just built, and
        // gtest itself takes down the last one.
        TearDown();
        SetUp();
        // The settings must be on disk before the window opens, as the formulas and foods are.
        write_file(QStringLiteral("heheng_settings.json"), QByteArray(c.settings));
        write_file(QStringLiteral("formulas.txt"), impact_formulas());
        open_with(sample_ingredient_file());
        commands().load_formula(QStringLiteral("甲"));
        find<QTabWidget>(QStringLiteral("notebook"))
            ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
        dialogs_->clear();
        dialogs_->handlers.push_back([](QDialog* d) {
            // A typed 0 is a value and not an empty field, so no question comes up between the two
            // dialogs.
            retype(child<QLineEdit>(d, QStringLiteral("蛋白质(g)")), QStringLiteral("0"));
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
            return d->result();
        });
        dialogs_->handlers.push_back([&](QDialog* d) {
            EXPECT_EQ(table_rows(child<QTableView>(d, QStringLiteral("change_impact_table"))), c.rows);
            EXPECT_EQ(child<QPlainTextEdit>(d, QStringLiteral("change_impact_unchanged"))->toPlainText(),
                      c.unchanged);
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("change_impact_save")), Qt::LeftButton);
            return d->result();
        });
        select({QStringLiteral("黄油")});
        click(QStringLiteral("modify_ingredient_button"));
        // Both handlers have been used, so the impact dialog was shown in the first case too,
        // where no label changes and the table is empty.
        EXPECT_TRUE(dialogs_->handlers.empty());
    }
}

// Covers the three points at which a food in use stops a deletion: before the question, after the
// answer, and when the whole table is cleared.
TEST_F(IngredientEditTest, DeletingAFoodThatAFormulaUsesIsRefusedWithTheFormulasName) {
    write_file(QStringLiteral("formulas.txt"), two_formulas());
    open_with(sample_ingredient_file());
    // Just one of the two foods is used by a formula, yet neither is deleted. The message names
    // the butter and does not mention the sugar.
    select({QStringLiteral("黄油"), QStringLiteral("白砂糖")});
    click(QStringLiteral("delete_ingredient_button"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("无法删除"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("以下食材已被配方使用，无法删除:\n\n• 黄油 (使用于配方: 曲奇)\n\n"
                             "请先从配方中移除这些食材后再删除。"));

    // A line of an unnamed formula being edited that appears while the
    // confirmation is open: the re-check refuses.
    dialogs_->answers.push_back(true);
    // Adds the line at the moment the question is shown, which is after the first check has passed
    // and before the yes takes effect. This is the gap that the second check has to cover.
    dialogs_->on_shown = [this](const ScriptedDialogs::Shown& s) {
        if (s.kind != Kind::Question) return;
        FormulaLine line;
        line.name = QStringLiteral("白砂糖");
        append_line(draft(), line);
    };
    select({QStringLiteral("白砂糖")});
    click(QStringLiteral("delete_ingredient_button"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("无法删除"));
    EXPECT_EQ(
        dialogs_->last().text,
        QStringLiteral("检测到配方数据已更新，以下食材现已被配方使用:\n\n1 种食材\n\n删除操作已取消。"));
    // Without this the callback would add the sugar again at a later question.
    dialogs_->on_shown = nullptr;
    // The sugar is now in the open formula from the start, so the first check refuses and no
    // question is asked. A formula without a name is listed as 当前配方（未保存）.
    click(QStringLiteral("delete_ingredient_button"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("以下食材已被配方使用，无法删除:\n\n"
                                                    "• 白砂糖 (使用于配方: 当前配方（未保存）)\n\n"
                                                    "请先从配方中移除这些食材后再删除。"));

    click(QStringLiteral("batch_delete_button"));
    // One formula is named for each food: the flour is also used in 曲奇, but 面包 is what the message
    // shows. 食盐 is in no formula and so is not counted among the three.
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("有 3 种食材已被配方使用，无法批量删除:\n\n• 小麦粉 (使用于配方: 面包)\n"
                             "• 黄油 (使用于配方: 曲奇)\n• 白砂糖 (使用于配方: 当前配方（未保存）)\n\n"
                             "请先从配方中移除这些食材后再删除。"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    EXPECT_EQ(repository().table().rows.size(), 4u);
}

// A write that fails must leave no trace in memory either. If the table kept the change, the next
// successful save would put it in the file after the user had been told that it failed.
TEST_F(IngredientEditTest, FailedWritesLeaveTableViewAndLogAsTheFileIs) {
    MainWindow& app = open_with(sample_ingredient_file());
    // Copied before the failures begin, since the commands work on the repository's own table.
    const IngredientTable before = repository().table();
    const QStringList shown = column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0);
    const QByteArray log = read_file(QStringLiteral("modification_log.txt"));
    // A folder where swyycf.txt should be: no write can succeed.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("swyycf.txt"))));
    ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("swyycf.txt")));
    QString reason;
    // This write is meant to fail. It fetches the reason as the writer words it, so the expected
    // messages below do not depend on the system's wording.
    ASSERT_FALSE(
        write_file_atomic(path(QStringLiteral("swyycf.txt")), serialize_ingredient_file(before), &reason));

    // One command with its expected message. The action is stored as a function and run later in
    // the loop, where dialogs_ has just been cleared; queueing handlers or answers earlier would
    // lose them.
    struct Case {
        const char* what;
        std::function<void()> act;
        QString error;
    };
    const Case cases[] = {
        {"add, which keeps its dialog open",
         [&] {
             dialogs_->handlers.push_back([](QDialog* d) {
                 type_text(child<QLineEdit>(d, QStringLiteral("食物名称")), QStringLiteral("全脂牛奶"));
                 QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
                 EXPECT_TRUE(d->isVisible());
                 // The dialog is still open after the failed save, so the script has to end it,
                 // and Rejected makes it count as cancelled.
                 return QDialog::Rejected;
             });
             dialogs_->answers.push_back(true);  // store the empty nutrients as 0
             click(QStringLiteral("add_ingredient_button"));
         },
         QStringLiteral("保存失败: ") + reason},
        {"modify, which keeps its dialog open",
         [&] {
             dialogs_->handlers.push_back([](QDialog* d) {
                 retype(child<QLineEdit>(d, QStringLiteral("能量(kJ)")), QStringLiteral("21"));
                 QTest::mouseClick(child<QPushButton>(d, QStringLiteral("save_button")), Qt::LeftButton);
                 EXPECT_TRUE(d->isVisible());
                 return QDialog::Rejected;
             });
             double_click(QStringLiteral("黄油"));
         },
         QStringLiteral("保存失败: ") + reason},
        {"delete",
         [&] {
             // Two foods, so that a failure must bring back more than one record. There are no
             // formulas in this test that could refuse the deletion first.
             select({QStringLiteral("黄油"), QStringLiteral("食盐")});
             dialogs_->answers.push_back(true);
             click(QStringLiteral("delete_ingredient_button"));
         },
         QStringLiteral("删除失败: ") + reason},
        {"delete all",
         [&] {
             dialogs_->answers.push_back(true);
             click(QStringLiteral("batch_delete_button"));
         },
         QStringLiteral("清空失败: ") + reason},
    };
    for (const Case& c : cases) {
        dialogs_->clear();
        c.act();
        EXPECT_EQ(dialogs_->last().kind, Kind::Error) << c.what;
        EXPECT_EQ(dialogs_->last().text, c.error) << c.what;
        // No success message may have been shown before the error either, which last() alone would
        // not tell.
        EXPECT_TRUE(dialogs_->of_kind(Kind::Information).empty()) << c.what;
        // Columns and rows are compared apart, so a column added for the failed write would be
        // noticed even if the rows were restored.
        EXPECT_EQ(repository().table().columns, before.columns) << c.what;
        EXPECT_EQ(repository().table().rows, before.rows) << c.what;
        EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0), shown) << c.what;
        // A change that did not reach the file must not be in the log.
        EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log) << c.what;
    }
    // Nothing of the failed commands lands with the next successful write.
    ASSERT_TRUE(QDir(dir_->path()).rmdir(QStringLiteral("swyycf.txt")));
    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // The file is written from the table in memory. Getting the sample back byte for byte shows
    // that none of the four failed commands is still waiting there.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
}
