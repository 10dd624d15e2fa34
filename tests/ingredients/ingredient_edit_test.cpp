/*
 * Tests the logic behind the add, modify and delete dialogs without any window. Texts typed into
 * the fields go through a check or are built into a FieldMap, and that map is then appended to an
 * IngredientTable or applied to its records by name. The expected messages are compared word for
 * word, so a change of wording has to be made here too. Two rules run through the tests: typed
 * texts are trimmed before they are stored, while names in the table are matched exactly, blanks
 * included.
 */
#include <gtest/gtest.h>

#include "ingredients/ingredient_edit.h"
#include "ingredients/plausibility.h"

using namespace heheng;

namespace {

// A field that holds a text, even an empty one; a missing field is written Field() instead, and
// the two do not compare equal.
Field T(const char* text) {
    return Field(QString::fromUtf8(text));
}

QStringList L(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// Several cases leave more than one field blank, and the warning names the first of them in dialog
// order. A tab or an ideographic space (U+3000) counts as blank, just as an ASCII space does.
TEST(AddDialog, RequiredFieldsInOrder) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {L({" ", "", "", ""}), QStringLiteral("食物名称为必填字段，不能为空")},
        {L({"奶", "\t", "", ""}), QStringLiteral("食物产地为必填字段，不能为空")},
        {L({"奶", "京", "", "x"}), QStringLiteral("数据来源为必填字段，不能为空")},
        {L({"奶", "京", "表", "\u3000"}), QStringLiteral("食物分类为必填字段，不能为空")},
        {L({"奶", "京", "表", "乳"}), QString()},
    };
    for (const auto& [texts, warning] : cases) EXPECT_EQ(check_add_required_fields(texts), warning);
}

TEST(AddDialog, NewRecordIsTrimmedWithZeroForEmpty) {
    // Building a record trims and fills but does not judge numbers: "abc" is stored as the energy
    // and " -5 " becomes "-5". Only the empty nutrients turn into "0".
    const FieldMap r = build_new_record(L({" 奶 ", "京", "表", "乳", "abc", "", " -5 ", "", "", "", ""}));
    ASSERT_EQ(r.entries().size(), 11u);
    std::vector<Field> values;
    for (qsizetype i = 0; i < COLUMNS().size(); ++i) {
        // The entries must come in COLUMNS order, because append_record takes the columns of a
        // cleared table from the record.
        EXPECT_EQ(r.entries()[static_cast<size_t>(i)].first, COLUMNS()[i]);
        values.push_back(r.entries()[static_cast<size_t>(i)].second);
    }
    EXPECT_EQ(values, (std::vector<Field>{T("奶"), T("京"), T("表"), T("乳"), T("abc"), T("0"), T("-5"),
                                          T("0"), T("0"), T("0"), T("0")}));

    // Nutrients keep full-width digits and points in the plain form the
    // calculation reads; other fields keep them as typed.
    const FieldMap wide = build_new_record(
        L({"奶１", "京", "表", "乳", "１５００", " ３．２ ", "-１e２", "\u0663", "１abc", "", ""}));
    EXPECT_EQ(wide.entries()[0].second, T("奶１"));
    EXPECT_EQ(wide.entries()[4].second, T("1500"));
    EXPECT_EQ(wide.entries()[5].second, T("3.2"));
    EXPECT_EQ(wide.entries()[6].second, T("-1e2"));
    EXPECT_EQ(wide.entries()[7].second, T("\u0663"));  // refused later by the plausibility check
    // A text that is no number once its digits are converted stays wholly as typed: the １ in front
    // of abc is not turned into 1.
    EXPECT_EQ(wide.entries()[8].second, T("１abc"));
}

TEST(AddDialog, AppendingAfterClearingKeepsEveryField) {
    IngredientTable t = IngredientTable::empty_with_columns();
    t.columns << QStringLiteral("备注");
    t.rows = {std::vector<Field>(12, T("1"))};
    // Clearing drops the columns along with the rows, the extra 备注 column too. The next append
    // therefore has to bring its own columns, or the new record would have nowhere to put its
    // fields.
    clear_table(&t);
    EXPECT_TRUE(t.columns.isEmpty());
    EXPECT_TRUE(t.rows.empty());
    // Four texts are enough: the record still gets the eleven columns, as the comparison with
    // COLUMNS() below shows.
    const FieldMap r = build_new_record(L({"奶", "京", "表", "乳"}));
    append_record(&t, r);
    EXPECT_EQ(t.columns, COLUMNS());
    EXPECT_EQ(t.record(0), r);

    // Into a full table: the extra column stays missing in the new record.
    IngredientTable u = IngredientTable::empty_with_columns();
    // The extra column goes in front, so each field of the record sits one place further right in
    // the table. The append has to place fields by column name; by position the food name would
    // land in 备注.
    u.columns.insert(0, QStringLiteral("备注"));
    append_record(&u, r);
    EXPECT_EQ(u.columns.size(), 12);
    EXPECT_EQ(u.field(0, QStringLiteral("备注")), Field());
    EXPECT_EQ(u.field(0, QStringLiteral("食物名称")), T("奶"));

    // A record with a column the table lacks: the column is added, missing in
    // the records before, and every row stays as long as the column list.
    FieldMap extra = r;
    extra.set(QStringLiteral("产地编码"), T("110"));
    append_record(&u, extra);
    EXPECT_EQ(u.columns.last(), QStringLiteral("产地编码"));
    // Twelve columns and the added one make 13. The row appended earlier must grow as well, or
    // reading the new column there would run past its end.
    for (const auto& row : u.rows) EXPECT_EQ(row.size(), 13u);
    EXPECT_EQ(u.field(0, QStringLiteral("产地编码")), Field());
    EXPECT_EQ(u.field(1, QStringLiteral("产地编码")), T("110"));
}

// The first refusal decides the result. The first case has both a blank origin and the energy "x",
// and it gives the warning about the origin, so required fields are checked before numbers.
TEST(ModifyDialog, FirstRefusalOrTheTenValues) {
    struct Case {
        QStringList texts;
        ModifyCheck::Kind kind;
        QString text;
    };
    const auto W = ModifyCheck::Kind::Warning;
    const auto E = ModifyCheck::Kind::Error;
    // The number form needs a digit on both sides of the point and takes no sign, exponent or
    // inner blank: "-5", "1e1", ".5", "5." and "1 2" are all refused. Full-width digits are
    // accepted, but the full-width stop 。 in １。２ is not a decimal point.
    const std::vector<Case> cases = {
        {L({" ", "表", "乳", "x", "1", "1", "1", "1", "1", "1"}), W,
         QStringLiteral("食物产地为必填字段，不能为空")},
        {L({"京", "表", "", "1", "1", "1", "1", "1", "1", "1"}), W,
         QStringLiteral("食物分类为必填字段，不能为空")},
        {L({"京", "表", "乳", "-5", "1", "1", "1", "1", "1", "1"}), E,
         QStringLiteral("能量(kJ)必须是有效数字")},
        {L({"京", "表", "乳", "1", "1e1", "1", "1", "1", "1", "1"}), E,
         QStringLiteral("蛋白质(g)必须是有效数字")},
        {L({"京", "表", "乳", "1", "1", ".5", "1", "1", "1", "1"}), E,
         QStringLiteral("脂肪(g)必须是有效数字")},
        {L({"京", "表", "乳", "1", "1", "1", "5.", "1", "1", "1"}), E,
         QStringLiteral("饱和脂肪(g)必须是有效数字")},
        {L({"京", "表", "乳", "nan", "1", "1", "1", "1", "1", "1"}), E,
         QStringLiteral("能量(kJ)必须是有效数字")},
        {L({"京", "表", "乳", "1", "1", "1", "1", "1", "1", "1 2"}), E,
         QStringLiteral("钠(mg)必须是有效数字")},
        {L({"京", "表", "乳", "1", "1", "1", "1", "1", "１。２", "1"}), E,
         QStringLiteral("糖(g)必须是有效数字")},
    };
    for (const Case& c : cases) {
        const ModifyCheck r = check_modify_fields(c.texts);
        EXPECT_EQ(r.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(r.title, c.kind == W ? QStringLiteral("验证失败") : QStringLiteral("错误"));
        EXPECT_EQ(r.text, c.text);
    }
    // "nan" is an ordinary text in the source field but was refused as an energy above. Empty
    // nutrients are accepted and stored as "0", and "12.50" keeps its final zero because texts are
    // not converted to numbers.
    const ModifyCheck ok =
        check_modify_fields(L({" 京 ", "nan", "乳", "", " 12.50 ", "０.５", "0", "", "３．２", "\u0664"}));
    ASSERT_EQ(ok.kind, ModifyCheck::Kind::Ok);
    EXPECT_TRUE(ok.text.isEmpty());
    std::vector<std::pair<QString, Field>> expected;
    // Full-width digits and points are kept as ASCII; digits of other
    // scripts pass this form and are refused by the plausibility check.
    const std::vector<Field> values = {T("京"),  T("nan"), T("乳"), T("0"),   T("12.50"),
                                       T("0.5"), T("0"),   T("0"),  T("3.2"), T("\u0664")};
    for (qsizetype i = 0; i < 10; ++i)
        expected.emplace_back(MODIFY_FIELDS()[i], values[static_cast<size_t>(i)]);
    EXPECT_EQ(ok.new_values, FieldMap(expected));
}

TEST(ModifyDialog, ANumberInAnotherFormIsRefusedForAValueNoRecordCanHold) {
    // 小麦粉 as the dialog shows it; one nutrient retyped per case.
    const QStringList flour =
        L({"中国", "示例数据", "谷物", "100", "12.4", "1.7", "0.3", "71.5", "0.8", "3"});
    struct Case {
        const char* field;
        const char* typed;
        const char* plain;  // the same value as a plain decimal; nullptr: only its form is wrong
    };
    // A value is reported as implausible only if no other nutrient could make it fit. Protein 1e3
    // is 1000 g, over the 100 g limit by itself; sodium 1e3 is 1000 mg, or 1 g, so only its form
    // is wrong.
    const Case cases[] = {
        {"钠(mg)", "1e17", "100000000000000000"},
        {"蛋白质(g)", "1e3", "1000"},
        {"饱和脂肪(g)", "1e17", "100000000000000000"},
        {"糖(g)", "2e2", "200"},
        {"钠(mg)", "1e3", nullptr},  // 1000 mg fits a record
        {"钠(mg)", "-1e17", nullptr},
        {"饱和脂肪(g)", "5.", nullptr},  // above this fat, but not above every fat
        {"能量(kJ)", "1e17", nullptr},   // energy is not checked
    };
    const QString name = QStringLiteral("小麦粉");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const qsizetype i = MODIFY_FIELDS().indexOf(QString::fromUtf8(c.field));
        QStringList texts = flour;
        texts[i] = QString::fromUtf8(c.typed);
        const ModifyCheck r = check_modify_fields(texts, name);
        EXPECT_EQ(r.kind, ModifyCheck::Kind::Error);
        if (!c.plain) {
            EXPECT_EQ(r.title, QStringLiteral("错误"));
            EXPECT_EQ(r.text, QString::fromUtf8(c.field) + QStringLiteral("必须是有效数字"));
            continue;
        }
        // The message of the value written plainly.
        texts[i] = QString::fromUtf8(c.plain);
        // Written plainly, the same value passes check_modify_fields, which tests the form and
        // leaves the limits to validate_nutrient_logic. That function supplies the message the
        // typed form must show as well, so both ways of typing lead to one text.
        const ModifyCheck plain = check_modify_fields(texts, name);
        ASSERT_EQ(plain.kind, ModifyCheck::Kind::Ok);
        const PlausibilityResult refused =
            validate_nutrient_logic(nutrient_data_from_fields(plain.new_values), name);
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(r.title, QStringLiteral("数据验证失败"));
        EXPECT_EQ(r.text, refused.message);
    }
    QStringList sodium = flour;
    sodium[9] = QStringLiteral("1e17");
    // Sodium counts in whole grams: 1e17 mg / 1000 is 1e14 g. With 12.4 + 1.7 + 71.5 = 85.6 the
    // sum is 100000000000085.6, which must be printed in full and not with an exponent.
    EXPECT_EQ(check_modify_fields(sodium, name).text,
              QStringLiteral("食材 [小麦粉] 验证失败：\n蛋白质(12.4g) + 脂肪(1.7g) + 碳水化合物(71.5g) + "
                             "round(钠/1000,0)(100000000000000) = 100000000000085.6，已超过100g限值！"));
}

TEST(DialogNutrients, EmptyFieldsAreNamedBeforeTheyAreStoredAsZero) {
    // The blank origin, source and category are not reported, since only nutrients are filled with
    // zero. A typed "0" counts as filled in.
    EXPECT_EQ(empty_nutrient_fields(COLUMNS(), L({"奶", "", "", "", " ", "3", "", "\u3000", "0", "", "1"})),
              L({"能量(kJ)", "脂肪(g)", "饱和脂肪(g)", "糖(g)"}));
    // Nine texts for ten fields: a text that is absent counts as empty, so the last field, sodium,
    // is named.
    EXPECT_EQ(empty_nutrient_fields(MODIFY_FIELDS(), L({"京", "", "乳", "1", "1", "1", "1", "1", "1"})),
              L({"钠(mg)"}));
    EXPECT_TRUE(
        empty_nutrient_fields(MODIFY_FIELDS(), L({"京", "表", "乳", "1", "1", "1", "1", "1", "1", "1"}))
            .isEmpty());
    EXPECT_EQ(zero_fill_question(L({"能量(kJ)", "钠(mg)"})),
              QStringLiteral("以下营养成分未填写：能量(kJ)、钠(mg)\n是否按 0 保存？"));
}

// Texts are compared, not numbers: "1.0" against "1" is a change, while blanks around a text are
// not. Emptying a field that showed "nan" is a change too.
TEST(ModifyDialog, ChangesCompareTrimmedTexts) {
    const QStringList initial = L({"京", "nan", "乳", "1"});
    EXPECT_FALSE(has_changes(initial, initial));
    EXPECT_FALSE(has_changes(L({" 京", "nan ", "乳", "1"}), initial));
    EXPECT_TRUE(has_changes(L({"京", "nan", "乳", "1.0"}), initial));
    EXPECT_TRUE(has_changes(L({"京", "", "乳", "1"}), initial));
}

// Five records for the matching rules: 奶 in rows 0 and 2, 茶 in row 1, a missing name in row 3, and
// 奶 with a leading blank in row 4. The sugar values differ, so a test can tell which rows were
// touched.
IngredientTable two_milks() {
    IngredientTable t = IngredientTable::empty_with_columns();
    t.append(FieldMap({{QStringLiteral("食物名称"), T("奶")}, {QStringLiteral("糖(g)"), T("5")}}));
    t.append(FieldMap({{QStringLiteral("食物名称"), T("茶")}, {QStringLiteral("糖(g)"), T("1")}}));
    t.append(FieldMap({{QStringLiteral("食物名称"), T("奶")}, {QStringLiteral("糖(g)"), T("7")}}));
    t.append(FieldMap({{QStringLiteral("食物名称"), Field()}, {QStringLiteral("糖(g)"), T("2")}}));
    t.append(FieldMap({{QStringLiteral("食物名称"), T(" 奶")}, {QStringLiteral("糖(g)"), T("3")}}));
    return t;
}

TEST(ModifyCommand, ChangesEveryRecordWithTheName) {
    IngredientTable t = two_milks();
    const FieldMap values({{QStringLiteral("糖(g)"), T("6")}, {QStringLiteral("食物产地"), T("京")}});
    EXPECT_EQ(apply_modification(&t, QStringLiteral("奶"), values), 2);
    auto sugar = [&t] {
        std::vector<QString> out;
        for (size_t r = 0; r < t.rows.size(); ++r) out.push_back(t.text(r, QStringLiteral("糖(g)")));
        return out;
    };
    // Rows 0 and 2 change from 5 and 7 to 6. Row 4 keeps its 3, because " 奶" is another name than
    // "奶".
    EXPECT_EQ(sugar(), (std::vector<QString>{QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("6"),
                                             QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(t.field(2, QStringLiteral("食物产地")), T("京"));
    EXPECT_EQ(t.field(1, QStringLiteral("食物产地")), Field());
    // The row shown as "nan" is the record with the missing name.
    EXPECT_EQ(apply_modification(&t, QStringLiteral("nan"), FieldMap({{QStringLiteral("糖(g)"), T("9")}})),
              1);
    EXPECT_EQ(sugar()[3], QStringLiteral("9"));
    EXPECT_EQ(apply_modification(&t, QStringLiteral("咖啡"), values), 0);
}

TEST(DeleteCommand, RemovesEveryRecordAndCountsNames) {
    // Empty and blank names are dropped, but the others are not trimmed. A trimmed " 奶" would
    // delete the records of 奶 instead of its own.
    EXPECT_EQ(names_for_deletion(L({" 奶", "", "  ", "茶"})), L({" 奶", "茶"}));
    IngredientTable t = two_milks();
    const DeletionResult r = delete_by_names(&t, L({"奶", "咖啡", "奶", "茶"}));
    // 奶 is asked for twice and 咖啡 is not in the table, so two names count as found. Three records
    // are removed all the same, as 奶 has two; the count is of names, not of records.
    EXPECT_EQ(r.names_found, 2);
    ASSERT_EQ(r.deleted.size(), 2u);
    EXPECT_EQ(r.deleted[0].first, QStringLiteral("奶"));
    EXPECT_EQ(*r.deleted[0].second.find(QStringLiteral("糖(g)")), T("5"));  // the first record
    EXPECT_EQ(r.deleted[1].first, QStringLiteral("茶"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.field(0, QStringLiteral("食物名称")), Field());
    EXPECT_EQ(t.field(1, QStringLiteral("食物名称")), T(" 奶"));

    // The name with a blank deletes only its own record; "nan" the one
    // without a name.
    const DeletionResult r2 = delete_by_names(&t, names_for_deletion(L({" 奶", "nan"})));
    EXPECT_EQ(r2.names_found, 2);
    // The record was deleted under the name "nan", yet its copy keeps the name as missing and not
    // as that text.
    EXPECT_EQ(r2.deleted[1].second.find(QStringLiteral("食物名称"))->has_value(), false);
    EXPECT_TRUE(t.rows.empty());
}

TEST(CommandTexts, Messages) {
    EXPECT_EQ(add_success_text(QStringLiteral("奶")), QStringLiteral("食材 [奶] 添加成功！"));
    EXPECT_EQ(delete_confirm_text(3), QStringLiteral("确定要删除选中的 3 条记录吗？"));
    EXPECT_EQ(delete_success_text(1), QStringLiteral("已删除 1 条记录"));
    EXPECT_EQ(batch_delete_confirm_text(12),
              QStringLiteral("确定要删除所有 12 条食材记录吗？\n此操作不可恢复！"));
}

}  // namespace
