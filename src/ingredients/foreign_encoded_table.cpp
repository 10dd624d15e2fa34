#include "ingredients/foreign_encoded_table.h"

#include <vector>

#include "common/gb18030.h"
#include "common/text_file.h"

namespace heheng {

namespace {

struct Candidate {
    const char* encoding;
    const char* file_tag;
    std::optional<QString> text;
};

}  // namespace

std::optional<ForeignEncodedTable> read_foreign_encoded_table(const QByteArray& bytes) {
    if (bytes.isEmpty() || is_valid_utf8(bytes)) return std::nullopt;
    // A byte-order mark settles the byte order of UTF-16 (and rules out
    // GB 18030, where 0xFF is no valid byte); without one every encoding is
    // tried, and only the one whose text holds the table's header is taken.
    std::vector<Candidate> candidates;
    if (bytes.startsWith("\xFF\xFE")) {
        candidates.push_back({"UTF-16", "utf16le", decode_utf16(QByteArrayView(bytes).sliced(2), false)});
    } else if (bytes.startsWith("\xFE\xFF")) {
        candidates.push_back({"UTF-16", "utf16be", decode_utf16(QByteArrayView(bytes).sliced(2), true)});
    } else {
        candidates.push_back({"UTF-16", "utf16le", decode_utf16(bytes, false)});
        candidates.push_back({"UTF-16", "utf16be", decode_utf16(bytes, true)});
        candidates.push_back({"GB18030", "gb18030", decode_gb18030(bytes)});
    }
    for (const Candidate& c : candidates) {
        if (!c.text) continue;
        std::optional<IngredientTable> table = parse_ingredient_file(c.text->toUtf8(), nullptr);
        if (!table || !table->columns.contains(COLUMNS().at(0))) continue;
        return ForeignEncodedTable{QString::fromLatin1(c.encoding), QString::fromLatin1(c.file_tag),
                                   std::move(*table)};
    }
    return std::nullopt;
}

}  // namespace heheng
