/*
 * Appends named sheets; a later append may invalidate the returned reference.
 */
#include "common/xlsx_workbook.h"

namespace heheng {

XlsxSheet& XlsxWorkbook::add_sheet(const QString& name) {
    sheets.emplace_back();
    sheets.back().name = name;
    return sheets.back();
}

}  // namespace heheng
