/*
 * Runs the template download, the Excel import and the export, each from the choice of a file to
 * the closing message. The import passes through reading, header check, row tests, writing and
 * report, and each step hands its result to the next. A step that fails or is cancelled tells the
 * user itself and returns an empty result or false, on which run_import just stops. The table and
 * its file stay untouched until write_rows, so cancelling is possible up to the end of the row
 * tests. The progress window is closed before a message or question appears.
 */
#include "ingredients/ui/ingredient_sheet_commands.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QWidget>

#include "common/console.h"
#include "common/documents_folder.h"
#include "common/ui/dialogs.h"
#include "ingredients/ingredient_importer.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/import_progress.h"
#include "users/permission.h"

namespace heheng {

namespace {

// Rows tested between two looks at the event queue.
constexpr int kRowsPerChunk = 500;

const QStringList& excel_filter() {
    static const QStringList f = {QStringLiteral("Excel文件 (*.xlsx)")};
    return f;
}

}  // namespace

IngredientSheetCommands::IngredientSheetCommands(IngredientRepository* repository, Session session,
                                                 QWidget* window)
    : QObject(window), repository_(repository), session_(std::move(session)), window_(window) {}

void IngredientSheetCommands::download_template() {
    const QString path = choose_save_target(window_, QStringLiteral("保存模板文件"), excel_filter(),
                                            QStringLiteral("xlsx"), QString());
    // An empty path means that no target was chosen, which ends the command without a message.
    if (path.isEmpty()) return;
    SheetError error;
    if (!write_ingredient_template(path, &error)) {
        dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("保存模板失败: ") + error.text);
        return;
    }
    dialogs().information(window_, QStringLiteral("成功"), QStringLiteral("模板已保存至:\n") + path);
}

void IngredientSheetCommands::import_ingredients() {
    // Events are handled while an import runs, so the command can be called again in the middle of
    // one; the second call does nothing.
    if (importing_) return;
    const QString path =
        choose_open_file(window_, QStringLiteral("选择Excel文件"),
                         {QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("所有文件 (*.*)")});
    if (path.isEmpty()) return;
    // Puts the flag back on every way out of the function, early returns in run_import included.
    const QScopedValueRollback<bool> importing(importing_, true);
    ImportProgress progress(window_);
    run_import(path, progress);
}

void IngredientSheetCommands::run_import(const QString& path, ImportProgress& progress) {
    const std::optional<XlsxSheetData> sheet = read_sheet(path, progress);
    if (!sheet) return;
    const ImportHeader header = read_import_header(sheet->rows);
    if (!accept_header(header, progress)) return;
    int total = 0;
    const std::optional<ImportOutcome> outcome = test_rows(*sheet, header, progress, &total);
    if (!outcome) return;
    // With no accepted row there is nothing to write, but the report still follows: a sheet with 0
    // accepted and 3 refused rows skips write_rows and gets its failure workbook.
    if (!outcome->records.empty() && !write_rows(*outcome, total, progress)) return;
    report(*outcome, total, progress);
}

std::optional<XlsxSheetData> IngredientSheetCommands::read_sheet(const QString& path,
                                                                 ImportProgress& progress) {
    SheetError error;
    XlsxReadOptions read_options;
    const QString reading = QStringLiteral("正在读取工作簿…");
    // The number of rows is not known while reading, so the progress gets 0 of 0 here; real counts
    // start in test_rows.
    read_options.on_row = [&](int) { progress.update(reading, 0, 0, true); };
    read_options.stop = [&] { return progress.cancelled(); };
    std::optional<XlsxSheetData> sheet = read_xlsx_first_sheet(path, &error, read_options);
    // Asked before the missing sheet is looked at, so that a read stopped by the user is reported
    // as cancelled and not as a failure with an error text.
    if (progress.cancelled()) {
        cancelled(progress);
        return std::nullopt;
    }
    if (!sheet) fail(progress, error.text);
    return sheet;
}

bool IngredientSheetCommands::accept_header(const ImportHeader& header, ImportProgress& progress) {
    // Missing columns come first and have their own message; extra columns are only asked about
    // once nothing else stops the import.
    if (!header.missing.isEmpty()) {
        progress.close();
        dialogs().error(window_, QStringLiteral("字段验证失败"), missing_columns_text(header.missing));
        return false;
    }
    if (!header.failure.isEmpty()) {
        fail(progress, header.failure);
        return false;
    }
    if (header.extra.isEmpty()) return true;
    progress.close();
    if (!dialogs().question(window_, QStringLiteral("字段警告"), extra_columns_text(header.extra)))
        return false;
    // The progress was closed for the question and has to be opened again for the row tests.
    progress.restart();
    return true;
}

std::optional<ImportOutcome> IngredientSheetCommands::test_rows(const XlsxSheetData& sheet,
                                                                const ImportHeader& header,
                                                                ImportProgress& progress, int* row_count) {
    const QString testing = QStringLiteral("正在检查导入的数据…");
    IngredientImporter importer(sheet.rows, header, repository_->table());
    progress.update(testing, 0, importer.row_count());
    // Cancelling takes effect between chunks: 1200 rows are tested in rounds that end at 500, 1000
    // and 1200, with the progress updated after each.
    while (!importer.finished()) {
        if (progress.cancelled()) break;
        importer.process(kRowsPerChunk);
        progress.update(testing, importer.rows_done(), importer.row_count());
    }
    // Asked again after the loop, because a cancel during the last update finds the importer
    // finished and never reaches the check inside.
    if (progress.cancelled()) {
        cancelled(progress);
        return std::nullopt;
    }
    // From here on the accepted rows get written, so a cancel could no longer keep the promise
    // that nothing was written.
    progress.forbid_cancel();
    *row_count = importer.row_count();
    return importer.take_outcome();
}

bool IngredientSheetCommands::write_rows(const ImportOutcome& outcome, int total, ImportProgress& progress) {
    progress.update(QStringLiteral("正在保存食材数据…"), total, total);
    // Appending and writing happen without events in between; a failed
    // write takes the rows out of the table again, so that table and file
    // still agree.
    QString write_error;
    if (!repository_->apply(IngredientChange::import(outcome.records), &write_error)) {
        fail(progress, write_error);
        return false;
    }
    // The signal follows the reread, so that its slots work on the table as read back, and it goes
    // out before the result message opens.
    repository_->reread();
    emit rows_imported();
    return true;
}

void IngredientSheetCommands::report(const ImportOutcome& outcome, int total, ImportProgress& progress) {
    if (outcome.refused_count() > 0) {
        progress.update(QStringLiteral("正在写入未导入的数据…"), total, total);
        SheetError error;
        const QString failure_path = import_failure_file_path(documents_folder(), &error);
        // An empty path skips the writing; either failure leaves its text in the same error.
        if (failure_path.isEmpty() || !write_xlsx(failure_path, import_failure_workbook(outcome), &error))
            return fail(progress, error.text);
        progress.close();
        dialogs().warning(window_, QStringLiteral("导入结果"),
                          import_result_text(outcome, QDir::toNativeSeparators(failure_path)));
        return;
    }
    progress.close();
    // Reached when no row was refused; the count is that of the accepted records.
    dialogs().information(window_, QStringLiteral("成功"),
                          import_success_text(static_cast<int>(outcome.records.size())));
}

void IngredientSheetCommands::fail(ImportProgress& progress, const QString& reason) {
    progress.close();
    console_line(reason);
    dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("导入失败:\n") + reason);
}

// Called only from the reading and testing steps, which run before write_rows; that is what makes
// the message true.
void IngredientSheetCommands::cancelled(ImportProgress& progress) {
    progress.close();
    dialogs().information(window_, QStringLiteral("提示"), QStringLiteral("导入已取消，未写入任何数据。"));
}

void IngredientSheetCommands::export_data() {
    // The permission is checked before the file dialog, so a user without it is never asked for a
    // target.
    if (!session_.may(Permission::EXPORT_DATA)) {
        dialogs().error(window_, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    const QString path =
        choose_save_target(window_, QStringLiteral("导出数据"),
                           {QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("CSV文件 (*.csv)")},
                           QStringLiteral("xlsx"), QString());
    if (path.isEmpty()) return;
    SheetError error;
    // Exports the repository's whole table, whatever query the view is showing.
    if (!export_ingredient_file(path, repository_->table(), &error)) {
        dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("导出失败: ") + error.text);
        return;
    }
    dialogs().information(window_, QStringLiteral("成功"), QStringLiteral("数据已导出至:\n") + path);
}

}  // namespace heheng
