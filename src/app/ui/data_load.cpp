// The data loads and writes that span the ingredient table and the formula
// store: start-up load, refresh (F5 and the refresh button), save-all
// (Ctrl+S) and the reload when the workbench is opened.
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include "app/ui/data_load.h"
#include "app/ui/main_window.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_tab.h"
#include "library/formula_library.h"
#include "library/ui/formula_commands.h"

namespace heheng {

MainWindow::DataLoadErrors MainWindow::load_data() {
    DataLoadErrors errors;
    errors.ingredients = ingredient_repository->load();
    errors.formulas = load_formulas();
    return errors;
}

QString unreadable_data_file_head(const QString& what, const QString& path, const QString& error) {
    return what + QStringLiteral("无法读取：\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\n原因: ") + error + QStringLiteral("\n\n");
}

QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome) {
    return unreadable_data_file_head(what, path, error) + outcome +
           QStringLiteral("下次保存前，该文件会先另存一份。");
}

void MainWindow::show_ingredient_table() {
    ingredient_tab->update_ingredient_tree();
    ingredient_tab->update_query_dropdowns();
}

bool MainWindow::offer_table_conversion() {
    const std::optional<ForeignEncodedTable>& convertible = ingredient_repository->convertible();
    if (!convertible) return false;
    const QString encoding = convertible->encoding;
    // The question names the file it is about.
    if (!dialogs().question(
            this, QStringLiteral("确认"),
            QStringLiteral("食材数据文件：") + QDir::toNativeSeparators(ingredient_repository->file()) +
                QStringLiteral("\n此文件不是 UTF-8 编码，是否按 %1 读取并转换？").arg(encoding)))
        return false;
    QString copy;
    QString error;
    const bool converted = ingredient_repository->convert(&copy, &error);
    if (copy.isEmpty()) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("转换失败: ") + error);
        return false;
    }
    show_ingredient_table();
    const QString kept = QStringLiteral("原文件已另存为：\n") + QDir::toNativeSeparators(copy);
    if (converted)
        dialogs().information(
            this, QStringLiteral("成功"),
            QStringLiteral("食材数据文件已按 %1 读取并转换为 UTF-8 编码。\n").arg(encoding) + kept);
    else
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("转换后的食材数据未能写入: ") + error + QLatin1Char('\n') + kept);
    return true;
}

void MainWindow::report_unreadable_table_at_start(const QString& error) {
    if (offer_table_conversion()) return;
    // The table stays empty and the next save writes it over the file: the
    // file is set aside now, so that the box can say where it is.
    QString copy;
    QString aside_error;
    QString outcome;
    if (!ingredient_repository->set_aside_unreadable_file(&copy, &aside_error))
        outcome =
            QStringLiteral("食材数据暂为空；原文件未能另存（%1），保存数据前会再次另存，另存不成功则不写入。")
                .arg(aside_error);
    else if (copy.isEmpty())
        outcome = QStringLiteral("食材数据暂为空。");
    else
        outcome = QStringLiteral("食材数据暂为空，保存数据时会覆盖该文件；原文件已另存为：\n") +
                  QDir::toNativeSeparators(copy);
    dialogs().warning(
        this, QStringLiteral("警告"),
        unreadable_data_file_head(QStringLiteral("食材数据文件"), ingredient_repository->file(), error) +
            outcome);
}

void MainWindow::refresh_data(bool silent) {
    const DataLoadErrors errors = load_data();
    // A table that could not be read again is shown as it was.
    bool table_read = errors.ingredients.isEmpty();
    if (table_read) show_ingredient_table();
    if (silent) return;
    if (!table_read) table_read = offer_table_conversion();
    if (!table_read)
        dialogs().warning(this, QStringLiteral("警告"),
                          unreadable_data_file_text(
                              QStringLiteral("食材数据文件"), ingredient_repository->file(),
                              errors.ingredients, QStringLiteral("食材数据未刷新，程序中的数据保持不变；")));
    if (!errors.formulas.isEmpty())
        dialogs().warning(this, QStringLiteral("警告"),
                          unreadable_data_file_text(
                              QStringLiteral("配方数据文件"), formula_library->file(), errors.formulas,
                              QStringLiteral("配方数据未刷新，程序中的数据保持不变；")));
    if (table_read && errors.formulas.isEmpty())
        dialogs().information(this, QStringLiteral("成功"), QStringLiteral("数据已刷新!"));
}

void MainWindow::save_all_data() {
    // Save-all writes without a per-write copy; a file that could not be
    // read is still set aside first.
    QString error;
    if (!ingredient_repository->write(&error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
        return;
    }
    // The formula store shows its own error box; no success after it.
    if (!save_formulas()) return;
    if (!draft->has_unsaved_changes()) {
        dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有数据已保存!"));
        return;
    }
    // The formula being edited is not part of either file: the box says so
    // and offers its own save.
    if (dialogs().question(this, QStringLiteral("确认"),
                           QStringLiteral("食材数据和配方库已保存。\n") +
                               formula_commands->unsaved_draft_text() + QStringLiteral("，是否现在保存？")))
        formula_commands->save_current_formula();
}

void MainWindow::refresh_formula_ingredients() {
    // A new request replaces a pending one.
    refresh_ingredients_timer_->start();
}

void MainWindow::_load_and_refresh_ingredients() {
    // The ingredient view shows rows of the table by position: when the file
    // brought other contents, those positions mean other records (or none),
    // so the view then shows the new table.
    const bool contents_changed = ingredient_repository->reload();
    workbench_tab->clear_picker_search();
    if (contents_changed)
        ingredient_tab->update_ingredient_tree();  // the picker follows it
    else
        workbench_tab->picker_table_replaced();
    workbench_tab->filter_formula_ingredients();
}

QString MainWindow::load_formulas() {
    return formula_library->load();
}

bool MainWindow::save_formulas() {
    const std::optional<QString> error = formula_library->save();
    if (!error) return true;
    dialogs().error(this, QStringLiteral("错误"), *error);
    return false;
}

}  // namespace heheng
