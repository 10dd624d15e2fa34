/*
 * Checks the decisions and texts behind renaming and deleting formulas, without a window or a
 * file. Renaming first settles whether the name field points to a stored formula, then tests the
 * entered name against the rules and the store. Deleting lists the formulas on offer, words the
 * question and the result, and removes the chosen names from the store. The stores are built from
 * short JSON texts, whose order becomes the order of the rows.
 */
#include <gtest/gtest.h>

#include "library/formula_rename_delete.h"
#include "library/formula_store.h"
#include "library_fixtures.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

FormulaStore store_of(const char* json) {
    return FormulaStore::from_json(parse_json(json));
}

}  // namespace

TEST(FormulaRename, StartDependsOnTheStoreAndTheNameField) {
    const FormulaStore empty;
    const FormulaStore store = store_of(R"({"配方A": {}, "配方B": {}})");
    EXPECT_EQ(rename_start(empty, QStringLiteral("配方A")), RenameStart::EmptyStore);
    EXPECT_EQ(rename_start(store, QString()), RenameStart::ChooseFormula);
    // A name that is not stored leads to choosing a formula, just as an empty field does. The next
    // check shows that blanks around the name, wide ones included, do not prevent a match.
    EXPECT_EQ(rename_start(store, QStringLiteral("新配方")), RenameStart::ChooseFormula);
    EXPECT_EQ(rename_start(store, QStringLiteral("\u3000配方A ")), RenameStart::RenameCurrent);
}

TEST(FormulaRename, ChecksTheNewNameInOrder) {
    const FormulaStore store = store_of(R"({"配方A": {}, "配方B": {}})");
    // The order of the checks shows with 配方A: it is stored too, so the test for the current name
    // has to come before the test for a taken name, or the user would get an error instead of the
    // hint.
    const struct {
        const char* entry;
        std::string expected;
    } cases[] = {
        {"   ", "warning 警告: 配方名称不能为空"},
        {"a/b", "error 错误: 配方名称不能包含特殊字符: < > : \" / \\ | ? *"},
        {"1号", "error 错误: 配方名称不能以数字开头，请使用字母或中文开头"},
        {"１号", "error 错误: 配方名称不能以数字开头，请使用字母或中文开头"},
        {"配方A", "information 提示: 新配方名称与当前名称相同"},
        {"  配方A\u3000", "information 提示: 新配方名称与当前名称相同"},
        {"配方B", "error 错误: 配方名称 '配方B' 已存在，请使用其他名称"},
        {" 配方C ", "none"},
    };
    for (const auto& c : cases) {
        QString new_name;
        EXPECT_EQ(
            notice_text(check_rename(QString::fromUtf8(c.entry), QStringLiteral("配方A"), store, &new_name)),
            c.expected)
            << c.entry;
        // When no notice comes back, new_name holds the trimmed entry: " 配方C " gives "配方C".
        if (c.expected == "none") {
            EXPECT_EQ(new_name, QStringLiteral("配方C"));
        }
    }
    // Letter case counts: "abc" renamed to "ABC" is a new name unless stored.
    const FormulaStore latin = store_of(R"({"abc": {}})");
    // The output pointer may be null when the caller wants just the notice.
    EXPECT_EQ(notice_text(check_rename(QStringLiteral("ABC"), QStringLiteral("abc"), latin, nullptr)),
              "none");
    EXPECT_EQ(rename_success_text(QStringLiteral("abc"), QStringLiteral("ABC")),
              QStringLiteral("配方名称已从 'abc' 修改为 'ABC'"));
}

TEST(FormulaDelete, ListsLeaveOutTheEditedFormula) {
    const FormulaStore store = store_of(R"({
        "A": {"ingredients": [{}, {}], "total_input_weight": 350.0, "created_user": "张三",
              "created_time": "2025-01-01 08:00:00"},
        "B": {"ingredients": []},
        "C": {}})");
    const std::vector<QStringList> all = selection_rows(store, QString());
    // Asserted because the lines below index into the rows.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (QStringList{QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("350.0"),
                                   QStringLiteral("张三"), QStringLiteral("2025-01-01 08:00:00")}));
    // C has no members at all: its missing ingredients count as 0, the weight stays blank, and
    // creator and creation time read 未知.
    EXPECT_EQ(all[2], (QStringList{QStringLiteral("C"), QStringLiteral("0"), QString(),
                                   QStringLiteral("未知"), QStringLiteral("未知")}));
    const std::vector<QStringList> without_b = selection_rows(store, QStringLiteral("B"));
    ASSERT_EQ(without_b.size(), 2u);
    EXPECT_EQ(without_b[1].front(), QStringLiteral("C"));
    // A name that is not stored leaves out nothing, as for a new formula that was never saved.
    EXPECT_EQ(selection_rows(store, QStringLiteral("unknown")).size(), 3u);
}

TEST(FormulaDelete, QuestionSuccessAndCounterTexts) {
    const QStringList one = {QStringLiteral("配方A")};
    const QStringList three = {QStringLiteral("配方A"), QStringLiteral("配方B"), QStringLiteral("配方C")};
    EXPECT_EQ(delete_question_text(one), QStringLiteral("确定要删除配方 '配方A' 吗？"));
    // One name is asked about in a single sentence, while several get a count, a list and a
    // warning, so both forms need their own check.
    EXPECT_EQ(delete_question_text(three),
              QStringLiteral("确定要删除以下 3 个配方吗？\n\n• 配方A\n• 配方B\n• 配方C\n\n此操作不可恢复！"));
    EXPECT_EQ(delete_success_text(one), QStringLiteral("配方 '配方A' 已删除!"));
    EXPECT_EQ(delete_success_text(three), QStringLiteral("已成功删除 3 个配方!"));
    EXPECT_EQ(selection_counter_text(0), QStringLiteral("已选择: 0 个配方"));

    FormulaStore store = store_of(R"({"配方A": {}, "配方B": {}, "配方D": {}})");
    // The result counts what was really removed: 配方C is among the three names but not in the
    // store, so it is 2, and 配方D stays.
    EXPECT_EQ(delete_formulas(store, three), 2);
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("配方D")});
}
