#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// Stored formulas with amounts that no amount field takes: two lines of salt
// at 1e17 g, and salt and flour at 9.3e18 g (the salt's as an integer).
QByteArray vast_formulas() {
    return QByteArrayLiteral(R"json({
  "两份盐": {
    "name": "两份盐",
    "ingredients": [
      {"食物名称": "食盐", "用量": 1e+17, "calculated_nutrients": {}},
      {"食物名称": "食盐", "用量": 1e+17, "calculated_nutrients": {}}
    ],
    "total_input_weight": 2e+17,
    "total_output_weight": 2e+17
  },
  "巨量": {
    "name": "巨量",
    "ingredients": [
      {"食物名称": "食盐", "用量": 9300000000000000000, "calculated_nutrients": {}},
      {"食物名称": "小麦粉", "用量": 9.3e+18, "calculated_nutrients": {}}
    ],
    "total_input_weight": 1.86e+19,
    "total_output_weight": 1.86e+19
  }
})json");
}

}  // namespace

class AmountLimitTest : public LibraryUiTest {
protected:
    QLabel* notice() { return find<QLabel>(QStringLiteral("nutrition_notice")); }
    void click(const char* button) {
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Gives the first line of a food a new amount through the amount dialog.
    void correct_amount(int row, const QString& amount) {
        click_row(lines_view(), row);
        dialogs_->handlers.push_back([amount](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("amount_dialog_entry"))->setText(amount);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("amount_dialog_confirm")),
                              Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("edit_amount_button")), Qt::LeftButton);
    }
};

TEST_F(AmountLimitTest, LoadedLinesAboveTheLimitStayAndShowNoFiguresUntilCorrected) {
    write_file(QStringLiteral("formulas.txt"), vast_formulas());
    open_workbench();
    struct Case {
        const char* formula;
        QStringList foods;
        QStringList amounts;
        const char* listed;   // the warning's lines
        const char* refused;  // the foods the refusals name
    };
    const Case cases[] = {
        // Summed, these lines showed 钠 4612mg 231%.
        {"两份盐",
         {QStringLiteral("食盐"), QStringLiteral("食盐")},
         {QStringLiteral("1e+17"), QStringLiteral("1e+17")},
         "  • 食盐: 1e+17g\n  • 食盐: 1e+17g\n",
         "食盐"},
        // Summed, these showed 钠 50mg.
        {"巨量",
         {QStringLiteral("食盐"), QStringLiteral("小麦粉")},
         {QStringLiteral("9.3e+18"), QStringLiteral("9.3e+18")},
         "  • 食盐: 9.3e+18g\n  • 小麦粉: 9.3e+18g\n",
         "食盐、小麦粉"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const QString name = QString::fromUtf8(c.formula);
        const QString refused = QString::fromUtf8(c.refused);
        dialogs_->clear();
        if (!draft().empty()) dialogs_->answers.push_back(true);  // replace the formula loaded before
        commands().load_formula(name);
        const auto boxes = dialogs_->shown;
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[boxes.size() - 2].text,
                  QStringLiteral("配方 '") + name + QStringLiteral("' 已加载!"));
        EXPECT_EQ(boxes.back().kind, Kind::Warning);
        EXPECT_EQ(boxes.back().title, QStringLiteral("警告"));
        EXPECT_EQ(boxes.back().text, QStringLiteral("配方 '") + name +
                                         QStringLiteral("' 中以下配料的用量超过100000g：\n") +
                                         QString::fromUtf8(c.listed) +
                                         QStringLiteral("\n这些配料已保留；修改用量之前，不显示营养成分表，"
                                                        "也不能预览标签或导出。"));
        EXPECT_TRUE(dialogs_->of_kind(Kind::Error).empty());  // no 100 g check on such sums

        // The lines are kept; the table says why it shows no figures.
        EXPECT_EQ(column_texts(lines_view(), 1), c.foods);
        EXPECT_EQ(column_texts(lines_view(), 2), c.amounts);
        EXPECT_TRUE(nutrition_rows().isEmpty());
        EXPECT_TRUE(notice()->isVisible());
        EXPECT_EQ(notice()->text(), QStringLiteral("以下配料的用量超过100000g，无法计算营养成分：\n") +
                                        refused + QStringLiteral("\n请先修改用量。"));

        dialogs_->clear();
        click("label_preview_button");
        click("export_formula_button");
        ASSERT_EQ(dialogs_->shown.size(), 2u);  // no preview, no file dialog
        EXPECT_EQ(dialogs_->shown[0].kind, Kind::Warning);
        EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("以下配料的用量超过100000g，无法预览标签：\n") +
                                               refused + QStringLiteral("\n请先修改用量。"));
        EXPECT_EQ(dialogs_->shown[1].kind, Kind::Warning);
        EXPECT_EQ(dialogs_->shown[1].text,
                  QStringLiteral("以下配料的用量超过100000g，无法导出营养成分表：\n") + refused +
                      QStringLiteral("\n请先修改用量。"));
    }

    // Saved as it stands, the lines' values hold at the end of the integer
    // range: never a wrapped, small or negative figure.
    dialogs_->answers.push_back(true);  // overwrite 巨量
    ASSERT_TRUE(commands().save_current_formula());
    const ordered_json lines = stored()["巨量"]["ingredients"];
    EXPECT_EQ(lines[0]["calculated_nutrients"]["钠"].dump(), "9223372036854775807");
    EXPECT_EQ(lines[1]["calculated_nutrients"]["能量"].dump(), "9223372036854775807");

    // Corrected amounts bring the figures back.
    correct_amount(0, QStringLiteral("1.5"));
    EXPECT_TRUE(nutrition_rows().isEmpty());
    EXPECT_TRUE(notice()->isVisible());
    correct_amount(1, QStringLiteral("200"));
    EXPECT_EQ(nutrition_rows().size(), 7);
    EXPECT_FALSE(notice()->isVisible());
    dialogs_->clear();
    click("label_preview_button");
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Exec);
}
