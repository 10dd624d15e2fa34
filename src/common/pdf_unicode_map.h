#pragma once

#include <QByteArray>
#include <map>
#include <vector>

namespace heheng {

// The text layer of a PDF is its fonts' ToUnicode maps: for every glyph code
// the character it stands for. Writers that derive the map from a font's
// character map give a glyph that several characters share the lowest of
// them: CJK fonts share the glyphs of the radicals (U+2E80 to U+2FDF) with
// the ideographs, so 小 would be copied and searched as ⼩ (U+2F29). These
// functions read and correct such maps in the bytes of a written file.

// The characters (one UTF-16 unit each) that the uncompressed ToUnicode maps
// of a PDF assign to glyphs, in file order.
std::vector<char16_t> pdf_to_unicode_characters(const QByteArray& pdf);

// Replaces characters of the uncompressed ToUnicode maps: each single
// destination of four hex digits found among the keys of `replacements`
// becomes its value. Ranges that count upwards from one destination are
// left alone. The file keeps its length, so its cross-reference table stays
// valid.
QByteArray replace_pdf_to_unicode_characters(const QByteArray& pdf,
                                             const std::map<char16_t, char16_t>& replacements);

}  // namespace heheng
