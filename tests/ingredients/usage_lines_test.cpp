/*
 * Checks the search that finds which formulas use given foods, and the messages built from its
 * result when a deletion is refused. The search goes through the stored formulas in order and then
 * the one being edited, and gives each food one line with the first formula that holds it. The
 * message functions take those lines, show at most 20 of them and put the number of the rest at
 * the end.
 */
#include <gtest/gtest.h>

#include "ingredients/usage_lines.h"

using namespace heheng;

namespace {

// Decodes the literals as UTF-8, which keeps the case tables below short; V does the same for the
// vectors that the search takes.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

std::vector<QString> V(std::initializer_list<const char*> texts) {
    std::vector<QString> out;
    for (const char* t : texts) out.push_back(QString::fromUtf8(t));
    return out;
}

TEST(CheckIngredientsInFormulas, EachFoodOnceWithItsFirstFormula) {
    // 牛奶 stands in both the first and the last entry. The expected lines name 奶茶 for it, which
    // shows that an entry whose flag is false is passed over even when it has names.
    const std::vector<FormulaUsage> stored = {
        {QStringLiteral("无列表"), V({"牛奶"}), false},  // no ingredient list: skipped
        {QStringLiteral("早餐"), V({"白糖", "燕麦"}), true},
        {QStringLiteral("空配方"), {}, true},
        {QStringLiteral("奶茶"), V({"红茶", "牛奶", "白糖"}), true},
    };
    struct Case {
        const char* label;
        QStringList names;
        std::vector<QString> current;
        QString current_name;
        QStringList lines;
    };
    // In the first case 牛奶 is given first but listed last: the formulas are walked on the outside,
    // so 早餐 yields 白糖 and 燕麦 before 奶茶 is reached. 白糖 is in 奶茶 too but has its line already, and 盐
    // is in no formula. A current name of blanks only counts as unsaved. Names are neither trimmed
    // nor matched in part, so " 白糖" and "牛" find nothing.
    const std::vector<Case> cases = {
        {"stored order, then given order",
         L({"牛奶", "白糖", "燕麦", "盐"}),
         {},
         QString(),
         L({"• 白糖 (使用于配方: 早餐)", "• 燕麦 (使用于配方: 早餐)", "• 牛奶 (使用于配方: 奶茶)"})},
        {"the formula being edited, unsaved", L({"盐", "牛奶"}), V({"盐"}), QStringLiteral("  "),
         L({"• 牛奶 (使用于配方: 奶茶)", "• 盐 (使用于配方: 当前配方（未保存）)"})},
        {"the formula being edited, named", L({"盐"}), V({"盐"}), QStringLiteral("午餐"),
         L({"• 盐 (使用于配方: 当前配方: 午餐)"})},
        {"stored formulas come first", L({"白糖"}), V({"白糖"}), QStringLiteral("午餐"),
         L({"• 白糖 (使用于配方: 早餐)"})},
        {"blank names are dropped, duplicates listed once",
         L({"", " ", "白糖", "白糖"}),
         {},
         QString(),
         L({"• 白糖 (使用于配方: 早餐)"})},
        {"names are compared exactly", L({" 白糖", "牛"}), {}, QString(), {}},
        {"nothing given", {}, V({"盐"}), QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(check_ingredients_in_formulas(c.names, stored, c.current, c.current_name), c.lines);
    }
}

// 25 foods in one formula give 25 lines, five more than a message shows, so the block ends with
// the count 5.
TEST(UsageTexts, TwentyLinesAndTheRemainder) {
    QStringList names;
    std::vector<QString> lines_of_formula;
    for (int i = 1; i <= 25; ++i) {
        names << QStringLiteral("食材%1").arg(i);
        lines_of_formula.push_back(names.back());
    }
    const QStringList lines =
        check_ingredients_in_formulas(names, {{QStringLiteral("F"), lines_of_formula, true}}, {}, QString());
    ASSERT_EQ(lines.size(), 25);
    QString first20;
    for (int i = 1; i <= 20; ++i) first20 += QStringLiteral("• 食材%1 (使用于配方: F)\n").arg(i);
    const QString block = first20 + QStringLiteral("... 还有 5 条记录");
    EXPECT_EQ(usage_lines_block(lines), block);
    // With exactly 20 lines there is no remainder line and no line break at the end, hence the
    // chopped last character.
    EXPECT_EQ(usage_lines_block(lines.mid(0, 20)), first20.chopped(1));
    EXPECT_EQ(delete_in_use_text(lines), QStringLiteral("以下食材已被配方使用，无法删除:\n\n") + block +
                                             QStringLiteral("\n\n请先从配方中移除这些食材后再删除。"));
    // The heading gives the full count of 25, not the 20 lines that are shown.
    EXPECT_EQ(batch_delete_in_use_text(lines), QStringLiteral("有 25 种食材已被配方使用，无法批量删除:\n\n") +
                                                   block +
                                                   QStringLiteral("\n\n请先从配方中移除这些食材后再删除。"));
    // The message of the second check, made when the formulas have changed meanwhile, gives only
    // the number of foods and no names.
    EXPECT_EQ(
        delete_recheck_in_use_text(lines.mid(0, 2)),
        QStringLiteral("检测到配方数据已更新，以下食材现已被配方使用:\n\n2 种食材\n\n删除操作已取消。"));
}

}  // namespace
