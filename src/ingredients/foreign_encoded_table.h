#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "ingredients/ingredient_table.h"

namespace heheng {

// An ingredient file written in another encoding than UTF-8 (Excel saves
// "Unicode text" as UTF-16 and "text" as GBK on a Chinese Windows) that reads
// as the table once decoded.
struct ForeignEncodedTable {
    // The encoding as the user is asked about it: "GB18030" or "UTF-16".
    QString encoding;
    // The encoding in the name of the original's copy: "gb18030", "utf16le"
    // or "utf16be".
    QString file_tag;
    IngredientTable table;
};

// The table of file bytes that are not UTF-8 but read strictly as UTF-16
// (little or big endian, with or without a byte-order mark) or as GB 18030,
// tried in that order, and whose decoded text reads as an ingredient file
// with the column 食物名称. nullopt when the bytes are UTF-8 or no encoding
// reads them so.
std::optional<ForeignEncodedTable> read_foreign_encoded_table(const QByteArray& bytes);

}  // namespace heheng
