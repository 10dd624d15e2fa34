#include <QColor>
#include <QPalette>

#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

class RenameTest : public LibraryUiTest {};

TEST_F(RenameTest, EmptyStoreRefusesEvenWithAnUnsavedFormula) {
    open_workbench();
    create_formula(QStringLiteral("新配方"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    dialogs_->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("rename_formula_button")), Qt::LeftButton);
    // The unsaved draft has a line, but just one box comes up: with nothing stored, no dialog
    // opens.
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("暂无已保存的配方，无法重命名"));
    EXPECT_EQ(draft().name(), QStringLiteral("新配方"));
}

TEST_F(RenameTest, UnsavedFormulaChoosesFromEveryStoredFormula) {
    open_with_formulas();
    create_formula(QStringLiteral("新配方"));
    dialogs_->clear();
    QStringList listed, selection_warnings;
    QString editing_line;
    QSize rename_size;
    // First dialog: the edited formula is not stored, so the user has to choose one. The second
    // handler below serves the rename dialog that follows.
    dialogs_->handlers.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("✏️ 重命名配方"));
        EXPECT_EQ(d->size(), QSize(550, 450));
        editing_line = child<QLabel>(d, "rename_editing_line")->text();
        auto* list = child<QTableView>(d, "rename_selection_list");
        listed = column_texts(list, 0);
        QTest::mouseClick(child<QPushButton>(d, "rename_selection_confirm"), Qt::LeftButton);
        // Read at this point, right after confirming with no row selected, so the warning belongs
        // to that click.
        for (const auto& s : dialogs_->of_kind(Kind::Warning)) selection_warnings << s.text;
        // A double-click beside the rows does nothing; on a row it chooses it.
        const QPoint below(10, list->viewport()->height() - 3);
        // Three pixels above the lower edge of the list, below its three rows, the click hits no
        // item and must not close the dialog.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        EXPECT_TRUE(d->isVisible());
        double_click_row(list, 1);
        return d->result();
    });
    dialogs_->handlers.push_back([&](QDialog* d) {
        rename_size = d->size();
        EXPECT_EQ(child<QLabel>(d, "rename_current_name")->text(), QStringLiteral("B"));
        type_and_confirm(d, QStringLiteral("B2"));
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("rename_formula_button")), Qt::LeftButton);
    EXPECT_EQ(editing_line, QStringLiteral("⚠️ 当前正在编辑: 新配方"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(selection_warnings, QStringList{QStringLiteral("请先选择要重命名的配方")});
    // This way in has the taller dialog, 220 against 200 when the edited formula itself is
    // renamed.
    EXPECT_EQ(rename_size, QSize(400, 220));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方名称已从 'B' 修改为 'B2'"));
    // The formula being edited is another one: its name stays.
    EXPECT_EQ(draft().name(), QStringLiteral("新配方"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("新配方"));
    // B2 stands last and not where B was: a renamed record moves to the end.
    EXPECT_EQ(stored_names(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B2")}));
}

TEST_F(RenameTest, SameNameWithBlanksIsRefusedAndOtherChecksKeepTheDialogOpen) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    const QByteArray before = read_file(QStringLiteral("formulas.txt"));
    dialogs_->clear();
    std::vector<bool> open_after;
    QString prefilled, selected;
    dialogs_->handlers.push_back([&](QDialog* d) {
        auto* entry = child<QLineEdit>(d, "rename_entry");
        prefilled = entry->text();
        selected = entry->selectedText();
        for (const char* name : {"  A ", "A", "", "a:b", "٣A", "a\u200Fb", "B"})
            open_after.push_back(type_and_confirm(d, QString::fromUtf8(name)));
        QTest::mouseClick(child<QPushButton>(d, "rename_cancel"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("rename_formula_button")), Qt::LeftButton);
    EXPECT_EQ(prefilled, QStringLiteral("A"));
    EXPECT_EQ(selected, QStringLiteral("A"));
    EXPECT_EQ(open_after, std::vector<bool>(7, true));
    QStringList seen;
    for (const auto& s : dialogs_->shown)
        if (s.kind != Kind::Exec) seen << s.title + QLatin1Char(' ') + s.text;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("提示 新配方名称与当前名称相同"),
                                 QStringLiteral("提示 新配方名称与当前名称相同"),
                                 QStringLiteral("警告 配方名称不能为空"),
                                 QStringLiteral("错误 配方名称不能包含特殊字符: < > : \" / \\ | ? *"),
                                 QStringLiteral("错误 配方名称不能以数字开头，请使用字母或中文开头"),
                                 QStringLiteral("错误 配方名称不能包含控制字符或方向控制字符"),
                                 QStringLiteral("错误 配方名称 'B' 已存在，请使用其他名称")}));
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), before);
}

TEST_F(RenameTest, RenamedFormulaKeepsCreationDataAndMovesToTheEnd) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    // Cleared after the load had set it, so that a rename that marked the draft as saved would be
    // noticed.
    draft().set_saved(false);
    dialogs_->clear();
    QSize size;
    QDialog* rename_dialog = nullptr;
    bool open_at_success = false;  // the success box comes before the dialog closes
    // The hook runs as a box is shown, while the state of the dialog behind it can still be seen.
    // The pointer is null outside the handler, and the dialog then counts as closed.
    dialogs_->on_shown = [&](const ScriptedDialogs::Shown& s) {
        if (s.title == QStringLiteral("成功")) open_at_success = rename_dialog && rename_dialog->isVisible();
    };
    dialogs_->handlers.push_back([&](QDialog* d) {
        size = d->size();
        rename_dialog = d;
        // The blanks are trimmed, and the names are compared with case, so a is not refused as the
        // same name as A.
        type_and_confirm(d, QStringLiteral(" a "));  // differs in letter case only
        rename_dialog = nullptr;
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("rename_formula_button")), Qt::LeftButton);
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    dialogs_->on_shown = nullptr;
    EXPECT_EQ(size, QSize(400, 200));
    EXPECT_TRUE(open_at_success);
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方名称已从 'A' 修改为 'a'"));
    EXPECT_EQ(draft().name(), QStringLiteral("a"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("a"));
    EXPECT_FALSE(draft().saved());  // the saved flag is not touched
    EXPECT_EQ(draft().lines().size(), 2u);
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("a")}));
    const ordered_json j = stored();
    ASSERT_TRUE(j.contains("a"));
    // The whole record is compared, so the order of its fields counts too. Name, updated_user and
    // updated_time differ from the stored text; lines, weights, sorting and creation data are as
    // before.
    EXPECT_EQ(json_dump_compact(j["a"]),
              QByteArray("{\"name\": \"a\", \"ingredients\": [{\"食物名称\": \"小麦粉\", \"用量\": 200.0, "
                         "\"calculated_nutrients\": {}}, {\"食物名称\": \"黄油\", \"用量\": 60.0, "
                         "\"calculated_nutrients\": {}}], \"total_input_weight\": 260.0, "
                         "\"total_output_weight\": 250.0, \"sort_column\": null, \"sort_reverse\": false, "
                         "\"created_user\": \"li\", \"created_time\": \"2025-01-02 08:00:00\", "
                         "\"updated_user\": \"admin\", \"updated_time\": \"2025-03-01 09:30:15\"}"));
}

class DeleteTest : public LibraryUiTest {};

TEST_F(DeleteTest, EmptyStoreAndNoSelection) {
    open_workbench();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("暂无已保存的配方"));

    write_file(QStringLiteral("formulas.txt"), three_formulas());
    // The store was loaded empty; the new file counts after this refresh.
    app_->refresh_data(true);
    dialogs_->clear();
    dialogs_->handlers.push_back([&](QDialog* d) {
        QTest::mouseClick(child<QPushButton>(d, "delete_formula_confirm"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        return QDialog::Rejected;
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请至少选择一个要删除的配方"));
    EXPECT_EQ(stored_names().size(), 3);
}

TEST_F(DeleteTest, ThreeSelectedAreCountedListedAndDeletedTogether) {
    open_with_formulas();
    create_formula(QStringLiteral("新配方"));  // never saved: nothing is left out
    dialogs_->clear();
    QStringList counters, listed;
    QString editing_line;
    // One answer for each click on the delete button inside the dialog: no, then yes.
    dialogs_->answers = {false, true};
    dialogs_->handlers.push_back([&](QDialog* d) {
        editing_line = child<QLabel>(d, "delete_editing_line")->text();
        auto* counter = child<QLabel>(d, "delete_selection_counter");
        auto* list = child<QTableView>(d, "delete_formula_list");
        listed = column_texts(list, 0);
        counters << counter->text();
        // A plain click selects C alone; the clicks with Ctrl add A and then B, so the counter
        // goes from 0 to 2 to 3.
        click_row(list, 2);
        click_row(list, 0, Qt::ControlModifier);
        counters << counter->text();
        click_row(list, 1, Qt::ControlModifier);
        counters << counter->text();
        auto* remove = child<QPushButton>(d, "delete_formula_confirm");
        QTest::mouseClick(remove, Qt::LeftButton);  // "no": stays open, selection kept
        EXPECT_TRUE(d->isVisible());
        counters << counter->text();
        QTest::mouseClick(remove, Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(editing_line,
              QStringLiteral("⚠️ 当前正在编辑: 新配方（此配方不会显示在列表中）"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(counters,
              (QStringList{QStringLiteral("已选择: 0 个配方"), QStringLiteral("已选择: 2 个配方"),
                           QStringLiteral("已选择: 3 个配方"), QStringLiteral("已选择: 3 个配方")}));
    const auto questions = dialogs_->of_kind(Kind::Question);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].title, QStringLiteral("确认"));
    // The names come in list order, although they were clicked as C, A, B.
    EXPECT_EQ(questions[1].text,
              QStringLiteral("确定要删除以下 3 个配方吗？\n\n• A\n• B\n• C\n\n此操作不可恢复！"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已成功删除 3 个配方!"));
    EXPECT_TRUE(stored_names().isEmpty());
    EXPECT_TRUE(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0).isEmpty());
    EXPECT_EQ(draft().name(), QStringLiteral("新配方"));
}

TEST_F(DeleteTest, EditedFormulaIsNeverOfferedAndDoubleClickDeletesOne) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("B"));
    dialogs_->clear();
    QString editing_line;
    QStringList listed;
    dialogs_->answers = {true};
    dialogs_->handlers.push_back([&](QDialog* d) {
        editing_line = child<QLabel>(d, "delete_editing_line")->text();
        auto* list = child<QTableView>(d, "delete_formula_list");
        listed = column_texts(list, 0);
        // B is left out, so row 1 is C. A double-click takes this one row straight to the
        // question.
        double_click_row(list, 1);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(editing_line,
              QStringLiteral("⚠️ 当前正在编辑: B（此配方不会显示在列表中）"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // A single formula is named in the question itself, not in a list with a count.
    EXPECT_EQ(dialogs_->of_kind(Kind::Question).at(0).text, QStringLiteral("确定要删除配方 'C' 吗？"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 'C' 已删除!"));
    EXPECT_EQ(stored_names(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(draft().lines().size(), 1u);
}

TEST_F(DeleteTest, OpeningTheDialogStylesEveryListViewForGood) {
    open_with_formulas();
    // Height and row size are taken before the dialog opens. The list is as high as its rows need,
    // so rows of 30, say, would shrink it by 3 * 5 = 15 pixels.
    const int list_height = find<QTableView>(QStringLiteral("formula_list_tree"))->height();
    const int old_row =
        find<QTableView>(QStringLiteral("formula_list_tree"))->verticalHeader()->defaultSectionSize();
    // Guards the test: were the row size 25 from the start, the checks of it below would hold
    // without any styling.
    EXPECT_NE(old_row, 25);
    // Opening the dialog is enough; nothing is selected or deleted.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    // Both colour groups are checked, as a selection is drawn with the inactive one when its
    // window has lost the focus.
    auto styled = [](QTableView* v) {
        return v->verticalHeader()->defaultSectionSize() == 25 &&
               v->palette().color(QPalette::Active, QPalette::Highlight) ==
                   QColor(QStringLiteral("#3498db")) &&
               v->palette().color(QPalette::Inactive, QPalette::Highlight) ==
                   QColor(QStringLiteral("#3498db"));
    };
    for (QTableView* v : {find<QTableView>(QStringLiteral("formula_list_tree")),
                          find<QTableView>(QStringLiteral("formula_ingredient_tree")),
                          find<QTableView>(QStringLiteral("current_formula_tree")),
                          find<QTableView>(QStringLiteral("formula_nutrition_table")),
                          find<QTableView>(QStringLiteral("ingredient_tree"))})
        EXPECT_TRUE(styled(v)) << v->objectName().toStdString();
    // The saved-formula list still shows its three rows.
    EXPECT_EQ(find<QTableView>(QStringLiteral("formula_list_tree"))->height(),
              list_height + 3 * (25 - old_row));
    // Lists made later get the style too.
    bool load_list_styled = false;
    // This list is created when the load dialog opens, after the style was set, so it shows that
    // new views are reached as well as existing ones.
    dialogs_->handlers.push_back([&](QDialog* d) {
        load_list_styled = styled(child<QTableView>(d, "load_formula_list"));
        return QDialog::Rejected;
    });
    commands().load_formula_dialog();
    EXPECT_TRUE(load_list_styled);
}
