// The spreadsheet commands of the ingredient tab: the import template, the
// import with its workbook of refused rows, and the export.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include "common/console.h"
#include "common/documents_folder.h"
#include "common/ui/dialogs.h"
#include "common/xlsx_reader.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ingredient_importer.h"
#include "ingredients/ingredient_sheets.h"
#include "ingredients/ui/ingredient_table_model.h"
#include "ingredients/ui/ingredient_tab.h"
#include "users/permission.h"

namespace heheng {

namespace {

int& progress_delay_ms() {
    static int ms = 500;
    return ms;
}

// Rows tested between two looks at the event queue.
constexpr int kRowsPerChunk = 500;
// While the workbook is read, the queue is looked at every row, but events
// are processed at most this often.
constexpr int kReadPollMs = 30;

const QStringList& excel_filter() {
    static const QStringList f = {QStringLiteral("Excel文件 (*.xlsx)")};
    return f;
}

// A progress dialog that only the import closes: the close button would
// hide it and give the window back to the user mid-import. Its 取消 button,
// and Escape as long as the button is there, ask the import to stop before
// it writes anything.
class ImportProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void set_cancellable(bool cancellable) { cancellable_ = cancellable; }
    void reject() override {
        if (cancellable_) emit canceled();
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

private:
    bool cancellable_ = false;
};

// The progress of a running import. The dialog appears only once the import
// has run for the delay; until then the window still repaints but takes no
// input, and afterwards the window-modal dialog keeps input away from it,
// except for its 取消 button, which the import asks about between steps.
class ImportProgress {
public:
    explicit ImportProgress(QWidget* parent) : parent_(parent) { clock_.start(); }
    ~ImportProgress() { close(); }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // The time spent waiting for the user does not count.
    void restart() { clock_.restart(); }

    // True once 取消 was pressed.
    bool cancelled() const { return cancelled_; }
    // From here on the import writes: the button goes, since a write is not
    // stopped half-way.
    void forbid_cancel() {
        cancellable_ = false;
        if (!dialog_) return;
        dialog_->setCancelButton(nullptr);
        dialog_->set_cancellable(false);
    }

    // Shows the state (a total of 0: no count known yet) and processes the
    // pending events. A throttled update does nothing if the last one was
    // less than kReadPollMs ago.
    void update(const QString& label, int done, int total, bool throttled = false) {
        if (throttled && polled_.isValid() && polled_.elapsed() < kReadPollMs) return;
        polled_.start();
        if (!dialog_ && clock_.elapsed() >= progress_delay_ms()) {
            // No default button: each cancel button brings its own Escape
            // shortcut, and two of them would leave Escape to neither.
            dialog_ = new ImportProgressDialog(QString(), QString(), 0, 0, parent_);
            dialog_->setObjectName(QStringLiteral("import_progress_dialog"));
            dialog_->setWindowTitle(QStringLiteral("导入数据"));
            if (cancellable_) {
                auto* cancel = new QPushButton(QStringLiteral("取消"), dialog_);
                cancel->setObjectName(QStringLiteral("import_cancel_button"));
                dialog_->setCancelButton(cancel);
                QObject::connect(dialog_.data(), &QProgressDialog::canceled, dialog_.data(),
                                 [this] { cancelled_ = true; });
                dialog_->set_cancellable(true);
            } else {
                dialog_->setCancelButton(nullptr);
            }
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            dialog_->setMinimumDuration(0);
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->show();
        }
        if (dialog_) {
            dialog_->setLabelText(label);
            dialog_->setRange(0, total);
            dialog_->setValue(done);
        }
        QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }

    void close() {
        if (!dialog_) return;
        dialog_->hide();
        delete dialog_.data();
    }

private:
    QWidget* parent_;
    QElapsedTimer clock_;
    QElapsedTimer polled_;
    QPointer<ImportProgressDialog> dialog_;
    bool cancellable_ = true;
    bool cancelled_ = false;
};

}  // namespace

void IngredientTab::set_import_progress_delay(int ms) {
    progress_delay_ms() = ms;
}

void IngredientTab::download_template() {
    const QString path = choose_save_target(this, QStringLiteral("保存模板文件"), excel_filter(),
                                            QStringLiteral("xlsx"), QString());
    if (path.isEmpty()) return;
    SheetError error;
    if (!write_ingredient_template(path, &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("保存模板失败: ") + error.text);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("模板已保存至:\n") + path);
}

void IngredientTab::import_ingredients() {
    // Events are processed while an import runs; a second one must not
    // start inside it.
    static bool running = false;
    if (running) return;
    const QString path =
        choose_open_file(this, QStringLiteral("选择Excel文件"),
                         {QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("所有文件 (*.*)")});
    if (path.isEmpty()) return;
    running = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running};

    ImportProgress progress(this);
    auto fail = [&](const QString& reason) {
        progress.close();
        console_line(reason);
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("导入失败:\n") + reason);
    };

    // Until the table is written, 取消 ends the import with nothing written.
    auto cancelled = [&] {
        progress.close();
        dialogs().information(this, QStringLiteral("提示"), QStringLiteral("导入已取消，未写入任何数据。"));
    };

    SheetError error;
    XlsxReadOptions read_options;
    const QString reading = QStringLiteral("正在读取工作簿…");
    read_options.on_row = [&](int) { progress.update(reading, 0, 0, true); };
    read_options.stop = [&] { return progress.cancelled(); };
    std::optional<XlsxSheetData> sheet = read_xlsx_first_sheet(path, &error, read_options);
    if (progress.cancelled()) return cancelled();
    if (!sheet) return fail(error.text);
    const ImportHeader header = read_import_header(sheet->rows);
    if (!header.missing.isEmpty()) {
        progress.close();
        dialogs().error(this, QStringLiteral("字段验证失败"), missing_columns_text(header.missing));
        return;
    }
    if (!header.failure.isEmpty()) return fail(header.failure);
    if (!header.extra.isEmpty()) {
        progress.close();
        if (!dialogs().question(this, QStringLiteral("字段警告"), extra_columns_text(header.extra))) return;
        progress.restart();
    }

    const QString testing = QStringLiteral("正在检查导入的数据…");
    IngredientImporter importer(sheet->rows, header, repository_->table());
    progress.update(testing, 0, importer.row_count());
    while (!importer.finished()) {
        if (progress.cancelled()) return cancelled();
        importer.process(kRowsPerChunk);
        progress.update(testing, importer.rows_done(), importer.row_count());
    }
    if (progress.cancelled()) return cancelled();
    progress.forbid_cancel();
    const int total = importer.row_count();
    const ImportOutcome outcome = importer.take_outcome();

    if (!outcome.records.empty()) {
        progress.update(QStringLiteral("正在保存食材数据…"), total, total);
        // Appending and writing happen without events in between; a failed
        // write takes the rows out of the table again, so that table and
        // file still agree.
        const QStringList old_columns = repository_->table().columns;
        const size_t old_rows = repository_->table().rows.size();
        QString write_error;
        if (!repository_->change([&](IngredientTable& table) { append_imported(&table, outcome); },
                                 &write_error,
                                 [&](IngredientTable& table) {
                                     table.rows.resize(old_rows);
                                     if (table.columns != old_columns) {
                                         table.columns = old_columns;
                                         for (auto& row : table.rows)
                                             row.resize(static_cast<size_t>(old_columns.size()));
                                     }
                                 }))
            return fail(write_error);
        repository_->reread();
        update_ingredient_tree();
        update_query_dropdowns();
    }

    if (outcome.refused_count() > 0) {
        progress.update(QStringLiteral("正在写入未导入的数据…"), total, total);
        const QString failure_path = import_failure_file_path(documents_folder(), &error);
        if (failure_path.isEmpty() || !write_xlsx(failure_path, import_failure_workbook(outcome), &error))
            return fail(error.text);
        progress.close();
        dialogs().warning(this, QStringLiteral("导入结果"),
                          import_result_text(outcome, QDir::toNativeSeparators(failure_path)));
        return;
    }
    progress.close();
    dialogs().information(this, QStringLiteral("成功"),
                          import_success_text(static_cast<int>(outcome.records.size())));
}

void IngredientTab::export_data() {
    if (!session_.may(Permission::EXPORT_DATA)) {
        dialogs().error(this, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    const QString path =
        choose_save_target(this, QStringLiteral("导出数据"),
                           {QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("CSV文件 (*.csv)")},
                           QStringLiteral("xlsx"), QString());
    if (path.isEmpty()) return;
    SheetError error;
    if (!export_ingredient_file(path, repository_->table(), &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("导出失败: ") + error.text);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("数据已导出至:\n") + path);
}

}  // namespace heheng
