/*
 * Checks that a formula's nutrition rows read the same in the workbench table, the label preview,
 * the exported xlsx file and the draft itself. Each entry in a table of drafts replaces the
 * formula left by the entry before it, so the order of the entries and the dialog answers they
 * queue belong together. A helper then opens the preview, runs the export, reads the file back and
 * returns the four lists as strings to compare. The last entry checks the refusal instead.
 */
#include <QFile>
#include <functional>

#include "common/xlsx_reader.h"
#include "formula/ui/label_preview_dialog.h"
#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The sample foods and one whose sodium figure is missing.
QByteArray foods_with_a_gap() {
    // The row ends in a tab, so its last field, sodium, is present but empty.
    return sample_ingredient_file() +
           QByteArrayLiteral("无钠黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t\r\n");
}

// A stored formula that loads without one of its foods, and one with 1e17 g
// of salt, above the amount limit.
QByteArray stored_formulas() {
    // The stored input weight of the first formula still counts the food that is gone: 200 + 30 +
    // 60 = 290.
    return QByteArrayLiteral(R"json({
  "缺一味": {
    "name": "缺一味",
    "ingredients": [
      {"食物名称": "小麦粉", "用量": 200.0},
      {"食物名称": "已删除的食材", "用量": 30.0},
      {"食物名称": "黄油", "用量": 60.0}
    ],
    "total_input_weight": 290.0,
    "total_output_weight": 270.0
  },
  "巨量": {
    "name": "巨量",
    "ingredients": [{"食物名称": "食盐", "用量": 1e+17}, {"食物名称": "小麦粉", "用量": 200.0}],
    "total_input_weight": 1e+17,
    "total_output_weight": 1e+17
  }
})json");
}

// One form for all sources, such as 钠|232mg|12%, lets rows be compared as plain strings, which
// checks their order and number too.
QString row_text(const QString& item, const QString& per_100g, const QString& nrv) {
    return item + QLatin1Char('|') + per_100g + QLatin1Char('|') + nrv;
}

}  // namespace

// What the workbench's nutrition table shows, what the label preview draws
// and what the export writes are the same rows for every formula being
// edited: the draft's own nutrition table. A formula with a line above the
// amount limit has none of the three.
class SameFiguresTest : public LibraryUiTest {
protected:
    struct Shown {
        QStringList workbench;
        QStringList label;
        QStringList exported;
        QStringList draft;
        std::vector<bool> workbench_marks;
        std::vector<bool> label_marks;
    };

    // Call it after the draft is built. It collects and leaves the judging to the caller, because
    // gtest's ASSERT macros need a function returning void; a source that yields nothing leaves
    // its list empty.
    Shown shown_everywhere(const QString& file) {
        Shown shown;
        shown.workbench = nutrition_rows();
        const QAbstractItemModel* table =
            find<QTableView>(QStringLiteral("formula_nutrition_table"))->model();
        // Only the presence of a decoration in the first cell counts as a mark, whatever picture
        // it is.
        for (int r = 0; r < table->rowCount(); ++r)
            shown.workbench_marks.push_back(!table->index(r, 0).data(Qt::DecorationRole).isNull());
        for (const NutritionRow& r : draft().nutrition_rows())
            shown.draft << row_text(r.item, r.per_100g, r.nrv);

        // Forgets the boxes shown while the draft was built, so that the caller's counts cover the
        // preview and the export alone.
        dialogs_->clear();
        dialogs_->handlers.push_back([&](QDialog* d) {
            auto* preview = dynamic_cast<LabelPreviewDialog*>(d);
            EXPECT_NE(preview, nullptr);
            // EXPECT does not stop the lambda, so a null pointer has to leave here before
            // label_input is called.
            if (!preview) return static_cast<int>(QDialog::Rejected);
            const LabelInput in = preview->label_input();
            for (const NutritionRow& r : in.rows) shown.label << row_text(r.item, r.per_100g, r.nrv);
            shown.label_marks = in.marked;
            return static_cast<int>(QDialog::Rejected);
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
        // If no preview opened, the handler is still queued and refers to the local variable
        // shown, so it must not outlive this call.
        dialogs_->handlers.clear();

        dialogs_->files.push_back(file);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("export_formula_button")), Qt::LeftButton);
        dialogs_->files.clear();
        QFile written(file);
        if (written.open(QIODevice::ReadOnly)) {
            SheetError error;
            const CellGrid sheet =
                read_xlsx_sheet(written.readAll(), 1, &error).value_or(XlsxSheetData()).rows;
            // B3 onwards, up to the sentence under the rows.
            for (int r = 2; r + 1 < static_cast<int>(sheet.size()); ++r)
                shown.exported << row_text(grid_value(sheet, r, 1).text(), grid_value(sheet, r, 2).text(),
                                           grid_value(sheet, r, 3).text());
        }
        return shown;
    }
};

TEST_F(SameFiguresTest, WorkbenchLabelAndExportShowTheDraftsRows) {
    write_file(QStringLiteral("formulas.txt"), stored_formulas());
    open_workbench(foods_with_a_gap());
    const auto add_worked_example = [this] {
        create_formula(QStringLiteral("曲奇饼干"));
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
        add_by_double_click(QStringLiteral("黄油"), QStringLiteral("60"));
        add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
        add_by_double_click(QStringLiteral("食盐"), QStringLiteral("1.5"));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        // The 钠 row as shown, or nullptr when no rows may be shown.
        const char* sodium;
        bool sodium_marked;
    } drafts[] = {
        {"the worked example with its output weight",
         [&] {
             add_worked_example();
             type_output_weight(QStringLiteral("260"));
         },
         "钠|232mg|12%", false},
        {"sorted by amount on the screen, output weight as typed",
         [&] {
             // The draft of the entry before was not saved, so replacing it brings up the save
             // question.
             dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);
             add_worked_example();
             click_heading(lines_view(), 2);
             // QLineEdit::setText emits no editingFinished, so the text must count without being
             // confirmed. From 232 mg at 260 g follows 232 × 260 / 280 = 215 mg; dividing by the
             // 301.5 g of input would give about 200 mg.
             find<QLineEdit>(QStringLiteral("total_output_entry"))->setText(QStringLiteral("280"));
         },
         "钠|215mg|11%", false},
        {"a food without its sodium figure",
         [&] {
             dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);
             create_formula(QStringLiteral("无钠"));
             add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
             add_by_double_click(QStringLiteral("无钠黄油"), QStringLiteral("60"));
             add_by_double_click(QStringLiteral("食盐"), QStringLiteral("1.5"));
         },
         "钠|228mg|11%", true},
        {"a stored formula loaded without a food that is gone",
         [&] {
             dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);
             commands().load_formula(QStringLiteral("缺一味"));
         },
         "钠|5mg|0%", false},
        {"a stored formula with a line above the amount limit",
         [&] {
             dialogs_->answers.push_back(true);  // replace the loaded formula
             commands().load_formula(QStringLiteral("巨量"));
         },
         nullptr, false},
    };
    int n = 0;
    for (const auto& d : drafts) {
        SCOPED_TRACE(d.what);
        d.make();
        // A new name per entry (导出1.xlsx, 导出2.xlsx and so on) keeps an earlier export from passing
        // for this one.
        const QString file = path(QStringLiteral("导出%1.xlsx").arg(++n));
        const Shown shown = shown_everywhere(file);
        EXPECT_EQ(shown.workbench, shown.draft);
        EXPECT_EQ(shown.label, shown.draft);
        EXPECT_EQ(shown.exported, shown.draft);
        if (!d.sodium) {
            // No figures: the table is empty, and neither a preview nor a
            // file is made.
            EXPECT_TRUE(shown.draft.isEmpty());
            EXPECT_TRUE(dialogs_->of_kind(Kind::Exec).empty());
            EXPECT_TRUE(dialogs_->of_kind(Kind::SaveFile).empty());
            // One warning from the label button and one from the export button.
            EXPECT_EQ(dialogs_->of_kind(Kind::Warning).size(), 2u);
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        // ASSERT, because last() and back() below need a row to exist.
        ASSERT_EQ(shown.draft.size(), 7);
        EXPECT_EQ(shown.draft.last(), QString::fromUtf8(d.sodium));
        EXPECT_EQ(shown.workbench_marks, shown.label_marks);
        EXPECT_EQ(shown.label_marks.back(), d.sodium_marked);
    }
}
