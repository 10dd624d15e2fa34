#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <string>

#include "ingredients/ingredient_table.h"
#include "library/formula_notice.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// The sample ingredient table (小麦粉, 黄油, 白砂糖, 食盐 with all eleven columns).
inline IngredientTable sample_ingredients() {
    QString error;
    auto table = parse_ingredient_file(sample_ingredient_file(), &error);
    EXPECT_TRUE(table) << error.toStdString();
    return table.value_or(IngredientTable::empty_with_columns());
}

// A box as one readable line: "kind title: text", or "none".
inline std::string notice_text(const std::optional<Notice>& n) {
    if (!n) return "none";
    const char* kind = n->kind == Notice::Kind::Information ? "information"
                       : n->kind == Notice::Kind::Warning   ? "warning"
                                                            : "error";
    return std::string(kind) + " " + n->title.toStdString() + ": " + n->text.toStdString();
}
