#pragma once

#include <QString>
#include <vector>

#include "common/xlsx_sheet.h"

namespace heheng {

// A workbook described in memory, for write_xlsx (xlsx_writer.h).
struct XlsxWorkbook {
    std::vector<XlsxSheet> sheets;
    int active_sheet = 0;  // index of the sheet shown when the file is opened

    XlsxSheet& add_sheet(const QString& name);
};

}  // namespace heheng
