#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "common/xlsx_reader.h"
#include "ingredients/ingredient_sheets.h"
#include "users/session.h"

class QWidget;

namespace heheng {

class ImportProgress;
class IngredientRepository;

// The spreadsheet commands of the ingredient tab: the import template, the
// import with its workbook of refused rows, and the export of the table.
// Their boxes stand over `window`.
class IngredientSheetCommands : public QObject {
    Q_OBJECT

public:
    IngredientSheetCommands(IngredientRepository* repository, Session session, QWidget* window);

    void download_template();
    void import_ingredients();
    void export_data();

signals:
    // An import wrote rows and read the table again.
    void rows_imported();

private:
    void run_import(const QString& path, ImportProgress& progress);
    // The import's steps; each one that stops the import has said why.
    std::optional<XlsxSheetData> read_sheet(const QString& path, ImportProgress& progress);
    bool accept_header(const ImportHeader& header, ImportProgress& progress);
    // The outcome of testing every data row (*row_count of them).
    std::optional<ImportOutcome> test_rows(const XlsxSheetData& sheet, const ImportHeader& header,
                                           ImportProgress& progress, int* row_count);
    bool write_rows(const ImportOutcome& outcome, int total, ImportProgress& progress);
    void report(const ImportOutcome& outcome, int total, ImportProgress& progress);
    // A failure after the file was chosen: on the console and in a box.
    void fail(ImportProgress& progress, const QString& reason);
    // 取消 before anything was written.
    void cancelled(ImportProgress& progress);

    IngredientRepository* repository_;
    Session session_;
    QWidget* window_;
    // Events are processed while an import runs; a second one must not
    // start inside it.
    bool importing_ = false;
};

}  // namespace heheng
