#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace heheng {

// Decodes GB 18030 text (what Excel and Notepad write as "ANSI" on a Chinese
// Windows: GBK, of which GB 18030 is the superset): one-byte ASCII, two-byte
// codes, four-byte codes of the basic plane (a table) and of the planes
// beyond (arithmetic). nullopt when any byte sequence is not valid GB 18030:
// a single byte 0x80 or 0xFF, a lead byte without a valid second byte, a
// four-byte code that maps to nothing, a sequence cut off at the end.
std::optional<QString> decode_gb18030(QByteArrayView bytes);

}  // namespace heheng
