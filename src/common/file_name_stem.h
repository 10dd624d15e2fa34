#pragma once

#include <QString>

namespace heheng {

// The longest stem that safe_file_name_stem gives, in code points: at most
// 200 UTF-16 units, which leaves room for an added part and a suffix below
// the 255 units that Windows allows for a file name.
constexpr int kMaxFileNameStemCodePoints = 100;

// A text of the user (a formula or food name) made into the stem of a file
// name that a save dialog proposes, so that the name stays in the folder the
// dialog shows and Windows accepts it as it reads:
// - blanks at both ends are dropped;
// - path separators (/ \), the characters Windows refuses (< > : " | ? *),
//   control characters, line and paragraph separators, bidirectional and
//   other format characters (Unicode Cf) and lone surrogates become "_";
// - a run of two or more dots becomes "_", so no ".." is left;
// - the text is cut after kMaxFileNameStemCodePoints code points, and
//   blanks and dots at its end are dropped;
// - a device name of Windows (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
//   CONOUT$, in any letter case, also before a dot) gets a "_" after it.
// `fallback` (a safe stem itself) when nothing is left.
QString safe_file_name_stem(const QString& text, const QString& fallback);

}  // namespace heheng
