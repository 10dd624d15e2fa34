/*
 * Checks which food names formula_usages reports for each stored formula, in stored order, and
 * that malformed formulas still get an entry.
 */
#include <gtest/gtest.h>

#include "common/json_text.h"
#include "library/formula_store.h"
#include "library/formula_usage.h"

using namespace heheng;

TEST(FormulaUsages, NamesOfTheLinesAsTheDeletionCheckReadsThem) {
    auto parsed = json_read(QByteArrayLiteral(R"({
        "面包": {"ingredients": [{"食物名称": "小麦粉", "用量": 100}, {"用量": 5}, 7, {"食物名称": 3},
                                 {"食物名称": "黄油"}]},
        "空": {"ingredients": []},
        "坏": 5,
        "无列表": {"ingredients": {"食物名称": "盐"}}
    })"),
                            nullptr);
    ASSERT_TRUE(parsed);
    const auto usages = formula_usages(FormulaStore::from_json(std::move(*parsed)));
    ASSERT_EQ(usages.size(), 4u);
    EXPECT_EQ(usages[0].name, QStringLiteral("面包"));
    EXPECT_TRUE(usages[0].has_ingredient_list);
    // Lines without a name, with a number as name, or that are no object are skipped.
    EXPECT_EQ(usages[0].line_food_names,
              (std::vector<QString>{QStringLiteral("小麦粉"), QStringLiteral("黄油")}));
    // An empty list, a formula that is a number and an ingredients object all count as no list.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(usages[i].has_ingredient_list) << i;
        EXPECT_TRUE(usages[i].line_food_names.empty()) << i;
    }
    EXPECT_EQ(usages[2].name, QStringLiteral("坏"));
}
