/*
 * Scans the raw bytes of a PDF for bfrange and bfchar sections, splits each into hex strings and
 * brackets, and hands the position of each destination that belongs to a single glyph code to a
 * callback. One public function collects the characters found there, the other overwrites them in
 * a copy. Tokens hold byte offsets into the scanned input, not text, so an edit must keep the
 * length or later offsets would miss.
 */
#include "common/pdf_unicode_map.h"

#include <functional>

namespace heheng {

namespace {

// One hex token <...> of a map: the offset of its first digit and its digit count.
struct Token {
    qsizetype digits_at = 0;
    qsizetype digits = 0;
    bool open_array = false;
    bool close_array = false;
};

// The tokens between `from` and `to`: hex strings and array brackets.
std::vector<Token> tokens(const QByteArray& pdf, qsizetype from, qsizetype to) {
    std::vector<Token> out;
    for (qsizetype i = from; i < to; ++i) {
        const char c = pdf[i];
        if (c == '[') {
            // Brackets carry zero digits, so the four-digit test in both callbacks drops one that
            // turns up as a destination.
            out.push_back(Token{i, 0, true, false});
        } else if (c == ']') {
            out.push_back(Token{i, 0, false, true});
        } else if (c == '<') {
            qsizetype end = pdf.indexOf('>', i + 1);
            // A string left open, or closed only beyond the section, ends the scan; the tokens
            // before it are kept.
            if (end < 0 || end > to) break;
            out.push_back(Token{i + 1, end - i - 1, false, false});
            i = end;
        }
    }
    return out;
}

// Calls `visit` with every single destination token of the maps.
void for_each_destination(const QByteArray& pdf, const std::function<void(const Token&)>& visit) {
    struct Section {
        const char* begin;
        const char* end;
        bool ranges;
    };
    for (const Section& s :
         {Section{"beginbfrange", "endbfrange", true}, Section{"beginbfchar", "endbfchar", false}}) {
        qsizetype at = 0;
        while ((at = pdf.indexOf(s.begin, at)) >= 0) {
            const qsizetype from = at + static_cast<qsizetype>(qstrlen(s.begin));
            const qsizetype to = pdf.indexOf(s.end, from);
            if (to < 0) break;
            const std::vector<Token> t = tokens(pdf, from, to);
            size_t i = 0;
            while (i < t.size()) {
                if (!s.ranges) {  // <code> <destination>
                    // A last code without a destination is passed over.
                    if (i + 1 < t.size() && !t[i + 1].open_array) visit(t[i + 1]);
                    i += 2;
                    continue;
                }
                // <low> <high> <destination>, or <low> <high> [<destination> ...]
                if (i + 2 >= t.size()) break;
                const Token& low = t[i];
                const Token& high = t[i + 1];
                if (t[i + 2].open_array) {
                    // Each array element serves one code of the range, so each can be visited on
                    // its own.
                    i += 3;
                    while (i < t.size() && !t[i].close_array) visit(t[i++]);
                    ++i;
                } else {
                    const QByteArray lo = pdf.mid(low.digits_at, low.digits);
                    const QByteArray hi = pdf.mid(high.digits_at, high.digits);
                    // A range of one code, <0041> <0041> <2F29>, has a destination of its own. In
                    // <0041> <0043> <2F29> the codes count up to 2F2B, so a new start would shift
                    // all three. The digits are compared as text: <00af> and <00AF> count as
                    // different.
                    if (lo == hi) visit(t[i + 2]);
                    i += 3;
                }
            }
            at = to;
        }
    }
}

}  // namespace

std::vector<char16_t> pdf_to_unicode_characters(const QByteArray& pdf) {
    std::vector<char16_t> out;
    for_each_destination(pdf, [&](const Token& t) {
        // Four digits are one UTF-16 unit; longer destinations, such as surrogate pairs, are
        // skipped.
        if (t.digits != 4) return;
        bool ok = false;
        const uint v = pdf.mid(t.digits_at, 4).toUInt(&ok, 16);
        if (ok) out.push_back(static_cast<char16_t>(v));
    });
    return out;
}

QByteArray replace_pdf_to_unicode_characters(const QByteArray& pdf,
                                             const std::map<char16_t, char16_t>& replacements) {
    QByteArray out = pdf;
    for_each_destination(pdf, [&](const Token& t) {
        if (t.digits != 4) return;
        bool ok = false;
        const uint v = pdf.mid(t.digits_at, 4).toUInt(&ok, 16);
        if (!ok) return;
        const auto it = replacements.find(static_cast<char16_t>(v));
        if (it == replacements.end()) return;
        // Padding keeps the width at four: 0x41 becomes "0041".
        const QByteArray digits =
            QByteArray::number(static_cast<uint>(it->second), 16).toUpper().rightJustified(4, '0');
        out.replace(t.digits_at, 4, digits);
    });
    return out;
}

}  // namespace heheng
