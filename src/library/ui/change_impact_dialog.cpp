/*
 * Shows how an ingredient change would alter formula labels and lets the user go on, cancel or
 * export the result. The constructor builds the whole dialog from the list of impacts: a heading
 * with two counts, a table with one row per changed label item, and a text box naming the formulas
 * without changes. The buttons only close the dialog as accepted or rejected, so saving is left to
 * the code that opened it. Exporting reads the same stored impacts and leaves the dialog open.
 */
#include "library/ui/change_impact_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/file_name_stem.h"
#include "common/sheet_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "common/xlsx_writer.h"

namespace heheng {

// The impacts are moved into the member, so the body must read impacts_; the parameter no longer
// holds the list by then.
ChangeImpactDialog::ChangeImpactDialog(const QString& food_name, std::vector<FormulaImpact> impacts,
                                       QWidget* parent)
    : QDialog(parent), food_name_(food_name), impacts_(std::move(impacts)) {
    setObjectName(QStringLiteral("change_impact_dialog"));
    setWindowTitle(QStringLiteral("📊 变更影响"));
    setModal(true);
    resize(760, 520);
    const QFont font = theme::font(10);
    const QFont bold = theme::font(10, true);

    const QStringList changed = formulas_with_changed_label(impacts_);
    // Both sizes are cast to int before subtracting, which keeps the arithmetic signed. With 5
    // impacts of which 2 change a label, the heading reports 2 and 3.
    const int unchanged_count = static_cast<int>(impacts_.size()) - static_cast<int>(changed.size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto* heading = make_label(QStringLiteral("食材 [") + food_name_ + QStringLiteral("] 的修改将改变 ") +
                                   QString::number(changed.size()) + QStringLiteral(" 个配方的标签，") +
                                   QString::number(unchanged_count) + QStringLiteral(" 个配方的标签不变。"),
                               bold, theme::navy(), this);
    heading->setObjectName(QStringLiteral("change_impact_heading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* model =
        new TextRowsModel({QStringLiteral("配方"), QStringLiteral("项目"), QStringLiteral("原值"),
                           QStringLiteral("新值"), QStringLiteral("原NRV%"), QStringLiteral("新NRV%")},
                          this);
    // A formula with three changes gives three rows that repeat its name, and one without changes
    // gives none; it is named in the lower box instead.
    std::vector<QStringList> rows;
    for (const FormulaImpact& impact : impacts_)
        for (const LabelRowChange& c : impact.changes)
            rows.push_back({impact.formula, c.item, c.before, c.after, c.nrv_before, c.nrv_after});
    model->set_rows(std::move(rows));
    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("change_impact_table"));
    table->setAccessibleName(QStringLiteral("标签变化"));
    // setModel() does not take ownership, so the model gets the dialog as its parent to be deleted
    // with it.
    table->setModel(model);
    table->setFont(font);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Indexed by column, so it needs one entry per header above. Entry 0 is unused because column
    // 0 stretches; the others take 470 pixels, leaving about 260 of the initial 730 between the
    // margins for the formula name.
    const int widths[] = {0, 110, 100, 100, 80, 80};
    for (int c = 1; c < model->columnCount(); ++c) {
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        table->setColumnWidth(c, widths[c]);
    }
    layout->addWidget(table, 3);

    layout->addWidget(make_label(QStringLiteral("标签不变"), bold, theme::navy(), this));
    auto* same = new QPlainTextEdit(this);
    same->setObjectName(QStringLiteral("change_impact_unchanged"));
    same->setAccessibleName(QStringLiteral("标签不变"));
    same->setReadOnly(true);
    same->setFont(font);
    QStringList same_names;
    for (const FormulaImpact& impact : impacts_)
        if (impact.changes.empty()) same_names << impact.formula;
    same->setPlainText(same_names.isEmpty() ? QStringLiteral("（无）")
                                            : same_names.join(QStringLiteral("、")));
    same->setMaximumHeight(90);
    layout->addWidget(same);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    const std::vector<QPushButton*> made = add_colored_buttons(
        buttons,
        {{"change_impact_save", QStringLiteral("✅ 保存修改"), theme::green(), [this] { accept(); }, bold},
         {"change_impact_export", QStringLiteral("导出影响报告"), theme::blue(), [this] { export_report(); }},
         {"change_impact_cancel", QStringLiteral("取消"), theme::grey(), [this] { reject(); }, font, 10}},
        font, 14, 2, this);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter could trigger one of them. With both
    // flags off, Enter does not accept the modification by accident.
    for (QPushButton* b : made) {
        b->setDefault(false);
        b->setAutoDefault(false);
    }
}

void ChangeImpactDialog::export_report() {
    const QString path = choose_save_target(
        this, QStringLiteral("导出影响报告"), {QStringLiteral("Excel文件 (*.xlsx)")}, QStringLiteral("xlsx"),
        QStringLiteral("变更影响_") + safe_file_name_stem(food_name_, QStringLiteral("食材")));
    // An empty path ends the export without a message; the dialog stays open, as it also does
    // after a failed or successful write.
    if (path.isEmpty()) return;
    SheetError error;
    if (!write_xlsx(path, change_impact_workbook(food_name_, impacts_), &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("导出影响报告失败: ") + error.text);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("影响报告已导出至:\n") + path);
}

}  // namespace heheng
