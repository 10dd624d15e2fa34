#include "ingredients/ingredient_table.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "common/text_file.h"

const QStringList& COLUMNS() {
    static const QStringList cols = {
        QStringLiteral("食物名称"),  QStringLiteral("食物产地"),      QStringLiteral("数据来源"),
        QStringLiteral("食物分类"),  QStringLiteral("能量(kJ)"),      QStringLiteral("蛋白质(g)"),
        QStringLiteral("脂肪(g)"),   QStringLiteral("饱和脂肪(g)"),   QStringLiteral("碳水化合物(g)"),
        QStringLiteral("糖(g)"),     QStringLiteral("钠(mg)")};
    return cols;
}

const std::vector<int>& COL_WIDTHS() {
    static const std::vector<int> widths = {90, 60, 60, 60, 60, 60, 60, 60, 80, 60, 60};
    return widths;
}

const Field* FieldMap::find(const QString& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

void FieldMap::set(const QString& name, const Field& value) {
    for (auto& e : entries_) {
        if (e.first == name) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

IngredientTable IngredientTable::empty_with_columns() {
    IngredientTable t;
    t.columns = COLUMNS();
    return t;
}

Field IngredientTable::field(size_t row, const QString& name) const {
    int c = column_index(name);
    if (c < 0 || row >= rows.size()) return std::nullopt;
    const auto& r = rows[row];
    return static_cast<size_t>(c) < r.size() ? r[static_cast<size_t>(c)] : Field();
}

long IngredientTable::find_first(const QString& name) const {
    int c = column_index(COLUMNS().at(0));
    if (c < 0) return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<size_t>(c) >= rows[i].size()) continue;
        const Field& f = rows[i][static_cast<size_t>(c)];
        if (f && *f == name) return static_cast<long>(i);
    }
    return -1;
}

IngredientRecord IngredientTable::record(size_t row) const {
    std::vector<std::pair<QString, Field>> entries;
    entries.reserve(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const auto& r = rows[row];
        entries.emplace_back(columns[c], static_cast<size_t>(c) < r.size() ? r[static_cast<size_t>(c)] : Field());
    }
    return IngredientRecord(std::move(entries));
}

FieldMap IngredientTable::columns_text_copy(size_t row) const {
    std::vector<std::pair<QString, Field>> entries;
    entries.reserve(11);
    for (const QString& col : COLUMNS()) entries.emplace_back(col, Field(text(row, col)));
    return FieldMap(std::move(entries));
}

void IngredientTable::append(const IngredientRecord& record) {
    std::vector<Field> r(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const Field* f = record.find(columns[c]);
        if (f) r[static_cast<size_t>(c)] = *f;
    }
    rows.push_back(std::move(r));
}

namespace {

// ---- reading -----------------------------------------------------------
// The reader works on the UTF-8 bytes: it splits lines and fields on the
// bytes and decodes each field straight into its own QString, checking the
// encoding as it goes. Equal bare fields of a column (categories, sources,
// common amounts) share one string, which saves allocations and memory on
// large tables.

// The texts that read as a missing field (besides the empty text).
const QLatin1String kMissingMarkers[] = {
    QLatin1String("#N/A"),     QLatin1String("#N/A N/A"), QLatin1String("#NA"),  QLatin1String("-1.#IND"),
    QLatin1String("-1.#QNAN"), QLatin1String("-NaN"),     QLatin1String("-nan"), QLatin1String("1.#IND"),
    QLatin1String("1.#QNAN"),  QLatin1String("<NA>"),     QLatin1String("N/A"),  QLatin1String("NA"),
    QLatin1String("NULL"),     QLatin1String("NaN"),      QLatin1String("None"), QLatin1String("n/a"),
    QLatin1String("nan"),      QLatin1String("null")};

// Every marker is 2 to 8 characters long and starts with one of # - 1 < N n;
// most fields are ruled out by that before any comparison.
bool may_be_marker(qsizetype size, char16_t first) {
    if (size < 2 || size > 8) return false;
    switch (first) {
        case '#':
        case '-':
        case '1':
        case '<':
        case 'N':
        case 'n':
            return true;
        default:
            return false;
    }
}

bool is_marker_bytes(QByteArrayView bytes) {
    if (!may_be_marker(bytes.size(), static_cast<unsigned char>(bytes.front()))) return false;
    for (QLatin1String marker : kMissingMarkers)
        if (bytes == QByteArrayView(marker.data(), marker.size())) return true;
    return false;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence.
bool is_valid_utf8(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        while (end - p >= 8) {  // runs of ASCII, eight bytes at a time
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        auto cont = [&](std::ptrdiff_t k) { return (p[k] & 0xC0) == 0x80; };
        if (c < 0xC2) return false;
        if (c < 0xE0) {
            if (end - p < 2 || !cont(1)) return false;
            p += 2;
        } else if (c < 0xF0) {
            if (end - p < 3 || !cont(1) || !cont(2)) return false;
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)) return false;
            p += 3;
        } else if (c < 0xF5) {
            if (end - p < 4 || !cont(1) || !cont(2) || !cont(3)) return false;
            if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Decodes field bytes, checking them as strict UTF-8 on the way (the rule of
// is_valid_utf8); a failure is remembered in ok(). Every byte of a file that
// is not a tab, a line end or a quote ends up in a decoded field, or equals
// one already decoded, or is part of an ASCII missing marker, so decoding
// the fields checks the whole file.
class Utf8Decoder {
public:
    bool ok() const { return ok_; }

    QString decode(QByteArrayView bytes) {
        if (static_cast<size_t>(bytes.size()) > buffer_.size())
            buffer_.resize(static_cast<size_t>(bytes.size()));
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* end = p + bytes.size();
        char16_t* out = buffer_.data();
        auto cont = [&](std::ptrdiff_t k) { return (p[k] & 0xC0) == 0x80; };
        while (p < end) {
            const unsigned c = *p;
            if (c < 0x80) {
                *out++ = static_cast<char16_t>(c);
                p += 1;
            } else if (c >= 0xE1 && c <= 0xEF && c != 0xED && end - p >= 3 && cont(1) && cont(2)) {
                // The common case of Chinese text, tested first.
                *out++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                p += 3;
            } else if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && cont(1)) {
                *out++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else if ((c == 0xE0 || c == 0xED) && end - p >= 3 && cont(1) && cont(2) &&
                       (c == 0xE0 ? p[1] >= 0xA0 : p[1] < 0xA0)) {
                *out++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                p += 3;
            } else if (c >= 0xF0 && c < 0xF5 && end - p >= 4 && cont(1) && cont(2) && cont(3) &&
                       (c != 0xF0 || p[1] >= 0x90) && (c != 0xF4 || p[1] < 0x90)) {
                const char32_t u =
                    ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
                *out++ = QChar::highSurrogate(u);
                *out++ = QChar::lowSurrogate(u);
                p += 4;
            } else {
                ok_ = false;
                return QString();
            }
        }
        const qsizetype units = out - buffer_.data();
        return QString(reinterpret_cast<const QChar*>(buffer_.data()), units);
    }

private:
    std::vector<char16_t> buffer_;  // a field has at most as many UTF-16 units as bytes
    bool ok_ = true;
};

// Shares equal texts of one column while a file is read, so that repeated
// values (categories, sources, origins, common amounts) take one allocation
// instead of one per record. The pool keeps its own copy of the key bytes in
// one block, takes at most kMaxTexts texts, and gives up on a column whose
// values rarely repeat (names), which then costs nothing further.
class TextPool {
public:
    QString get(QByteArrayView bytes, Utf8Decoder& decoder) {
        if (!active_) return decoder.decode(bytes);
        if (slots_.empty()) slots_.resize(kSlots);
        const std::uint64_t h = hash(bytes);
        // A slot holds 32 bits of the hash (never 0: 0 marks a free slot) and
        // the index of its entry; the slots lie in one small array, so that a
        // probe rarely leaves the cache.
        const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
        size_t i = static_cast<size_t>(h) & (kSlots - 1);
        for (; slots_[i].tag != 0; i = (i + 1) & (kSlots - 1)) {
            if (slots_[i].tag != tag) continue;
            const Entry& e = entries_[slots_[i].entry];
            if (e.size == static_cast<std::uint32_t>(bytes.size()) &&
                std::memcmp(keys_.data() + e.offset, bytes.data(), e.size) == 0) {
                ++hits_;
                count_lookup();
                return e.text;
            }
        }
        QString text = decoder.decode(bytes);
        if (entries_.size() < kMaxTexts && decoder.ok()) {
            slots_[i] = Slot{tag, static_cast<std::uint32_t>(entries_.size())};
            entries_.push_back(Entry{static_cast<std::uint32_t>(keys_.size()),
                                     static_cast<std::uint32_t>(bytes.size()), text});
            keys_.append(bytes.data(), static_cast<size_t>(bytes.size()));
        }
        count_lookup();
        return text;
    }

private:
    static constexpr size_t kSlots = 8192;  // a power of two, twice kMaxTexts
    static constexpr size_t kMaxTexts = kSlots / 2;
    static constexpr int kWindow = 2048;

    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;
    };
    struct Entry {
        std::uint32_t offset = 0;  // of the key bytes in keys_
        std::uint32_t size = 0;
        QString text;
    };

    // Eight bytes at a time, each word mixed in by a multiplication.
    static std::uint64_t hash(QByteArrayView bytes) {
        constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
        std::uint64_t h = static_cast<std::uint64_t>(bytes.size()) * k;
        const char* p = bytes.data();
        qsizetype n = bytes.size();
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * k;
            h ^= h >> 29;
        }
        if (n > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, static_cast<size_t>(n));
            h = (h ^ w) * k;
            h ^= h >> 29;
        }
        h *= k;
        return h ^ (h >> 32);
    }

    // Every kWindow lookups: stop pooling when fewer than one in eight hit.
    void count_lookup() {
        if (++lookups_ < kWindow) return;
        if (hits_ * 8 < lookups_) {
            active_ = false;
            std::vector<Slot>().swap(slots_);
            std::vector<Entry>().swap(entries_);
            std::string().swap(keys_);
        }
        lookups_ = hits_ = 0;
    }

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    std::string keys_;
    int lookups_ = 0;
    int hits_ = 0;
    bool active_ = true;
};

// Walks the bytes line by line. A logical line hands each field's bytes to a
// sink; a quoted field is handed over unquoted (from a scratch buffer, with
// `quoted` set). A quoted field may span physical lines; `line` counts the
// physical lines passed, so that failures name the line where they start.
class LineReader {
public:
    LineReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    long line() const { return line_; }

    // Skips line ends; false at the end of the bytes.
    bool skip_empty_lines() {
        while (p_ < end_ && is_line_end(*p_)) skip_line_end();
        return p_ < end_;
    }

    // Reads one line's fields; false on a quote that is never closed.
    template <typename Sink>
    bool read_line(Sink&& sink) {
        for (;;) {
            if (p_ < end_ && *p_ == '"') {
                if (!read_quoted()) return false;
                sink(QByteArrayView(scratch_.data(), static_cast<qsizetype>(scratch_.size())), true);
            } else {
                const char* start = p_;
                skip_to_field_end();
                sink(QByteArrayView(start, p_ - start), false);
            }
            if (p_ < end_ && *p_ == '\t') {
                ++p_;
                continue;
            }
            if (p_ < end_) skip_line_end();
            return true;
        }
    }

private:
    static bool is_line_end(char c) { return c == '\n' || c == '\r'; }

    // Moves to the next tab or line end, eight bytes at a time where it can.
    void skip_to_field_end() {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        const auto has_byte = [](std::uint64_t w, unsigned char b) {
            const std::uint64_t x = w ^ (ones * b);
            return ((x - ones) & ~x & highs) != 0;
        };
        while (end_ - p_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p_, 8);
            if (has_byte(w, '\t') || has_byte(w, '\n') || has_byte(w, '\r')) break;
            p_ += 8;
        }
        while (p_ < end_ && !is_field_end(*p_)) ++p_;
    }
    static bool is_field_end(char c) { return c == '\t' || c == '\n' || c == '\r'; }

    void skip_line_end() {
        if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
        ++p_;
        ++line_;
    }

    // A field that starts with a quote runs to the closing quote; a doubled
    // quote inside stands for one quote, tabs and line breaks inside belong
    // to the field, and what follows the closing quote up to the next tab or
    // line end is appended to it.
    bool read_quoted() {
        scratch_.clear();
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && *p_ != '"') {
                if (*p_ == '\n' || (*p_ == '\r' && !(p_ + 1 < end_ && p_[1] == '\n'))) ++line_;
                ++p_;
            }
            scratch_.append(run, static_cast<size_t>(p_ - run));
            if (p_ >= end_) return false;
            if (p_ + 1 < end_ && p_[1] == '"') {
                scratch_.push_back('"');
                p_ += 2;
                continue;
            }
            ++p_;
            break;
        }
        const char* rest = p_;
        skip_to_field_end();
        scratch_.append(rest, static_cast<size_t>(p_ - rest));
        return true;
    }

    const char* p_;
    const char* end_;
    long line_ = 1;
    std::string scratch_;
};

}  // namespace

bool is_missing_marker(const QString& text) {
    if (text.isEmpty() || !may_be_marker(text.size(), text.front().unicode())) return false;
    for (QLatin1String marker : kMissingMarkers)
        if (text == marker) return true;
    return false;
}

std::optional<IngredientTable> parse_ingredient_file(const QByteArray& raw, QString* error) {
    const char* begin = raw.constData();
    const char* end = begin + raw.size();
    // Skip one byte-order mark; a second one is part of the first name.
    if (raw.startsWith("\xEF\xBB\xBF")) begin += 3;

    // A file that is not UTF-8 is reported as such, whatever else is wrong
    // with it; the fields are checked as they are decoded, the whole file
    // only when reading fails for another reason.
    const auto fail = [&](const QString& reason) -> std::optional<IngredientTable> {
        const bool utf8 = is_valid_utf8(reinterpret_cast<const unsigned char*>(begin),
                                        reinterpret_cast<const unsigned char*>(end));
        if (error) *error = utf8 ? reason : QStringLiteral("文件不是有效的 UTF-8 文本");
        return std::nullopt;
    };

    IngredientTable table;
    LineReader reader(begin, end);
    if (!reader.skip_empty_lines()) return fail(QStringLiteral("文件为空或没有表头"));
    long start_line = reader.line();
    const auto unterminated = [&] { return fail(QStringLiteral("第 %1 行的引号没有结束").arg(start_line)); };
    Utf8Decoder decoder;
    if (!reader.read_line([&](QByteArrayView bytes, bool) { table.columns.append(decoder.decode(bytes)); }))
        return unterminated();
    const size_t width = static_cast<size_t>(table.columns.size());

    std::vector<TextPool> pools(width);
    size_t column = 0;
    const auto field_of = [&](QByteArrayView bytes, bool quoted) -> Field {
        if (bytes.isEmpty() || is_marker_bytes(bytes)) return std::nullopt;
        return quoted ? decoder.decode(bytes) : pools[column].get(bytes, decoder);
    };
    while (decoder.ok() && reader.skip_empty_lines()) {
        start_line = reader.line();
        std::vector<Field> row;
        row.reserve(width);
        size_t count = 0;
        const bool ok = reader.read_line([&](QByteArrayView bytes, bool quoted) {
            column = count;
            if (++count <= width) row.push_back(field_of(bytes, quoted));
        });
        if (!ok) return unterminated();
        if (count > width)
            return fail(
                QStringLiteral("第 %1 行有 %2 个字段，表头只有 %3 个").arg(start_line).arg(count).arg(width));
        row.resize(width);
        table.rows.push_back(std::move(row));
    }
    if (!decoder.ok()) return fail(QString());
    return table;
}

std::optional<IngredientTable> read_ingredient_file(const QString& path, QString* error) {
    auto bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    return parse_ingredient_file(*bytes, error);
}

void complete_columns(IngredientTable* table) {
    for (const QString& col : COLUMNS()) {
        if (table->columns.contains(col)) continue;
        table->columns << col;
        for (auto& r : table->rows) {
            r.resize(static_cast<size_t>(table->columns.size()) - 1);
            r.push_back(Field(QString()));
        }
    }
}

namespace {

// ---- writing -----------------------------------------------------------
// The writer encodes UTF-8 straight into the output bytes, one pass per field.

bool needs_quotes(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '"' || u == '\r' || u == '\n') return true;
    }
    return false;
}

class FileWriter {
public:
    explicit FileWriter(qsizetype expected) : out_(expected, Qt::Uninitialized) {}

    void tab() { put('\t'); }
    void line_end() {
        put('\r');
        put('\n');
    }

    // A field bare, or in double quotes with its quotes doubled when it holds
    // a tab, a double quote, a CR or an LF. An unpaired surrogate, which has
    // no UTF-8 form, is written as '?', as QString::toUtf8 does.
    void field(const QString& text) {
        const bool quoted = needs_quotes(text);
        // At most three bytes per UTF-16 unit (a doubled quote takes two, a
        // surrogate pair four), plus the two quotes.
        reserve(3 * text.size() + 2);
        char* out = out_.data() + size_;
        const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = p + text.size();
        if (quoted) *out++ = '"';
        for (; p < end; ++p) {
            const char16_t u = *p;
            if (u < 0x80) {
                *out++ = static_cast<char>(u);
                if (u == '"') *out++ = '"';
            } else if (u < 0x800) {
                *out++ = static_cast<char>(0xC0 | (u >> 6));
                *out++ = static_cast<char>(0x80 | (u & 0x3F));
            } else if (!QChar::isSurrogate(u)) {
                *out++ = static_cast<char>(0xE0 | (u >> 12));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
                const char32_t cp = QChar::surrogateToUcs4(u, p[1]);
                ++p;
                *out++ = static_cast<char>(0xF0 | (cp >> 18));
                *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                *out++ = '?';
            }
        }
        if (quoted) *out++ = '"';
        size_ = out - out_.data();
    }

    QByteArray take() {
        out_.truncate(size_);
        return std::move(out_);
    }

private:
    void put(char c) {
        reserve(1);
        out_.data()[size_++] = c;
    }
    void reserve(qsizetype more) {
        if (size_ + more > out_.size()) out_.resize(std::max(2 * out_.size(), size_ + more));
    }

    QByteArray out_;  // its size is the capacity; size_ bytes are written
    qsizetype size_ = 0;
};

}  // namespace

QByteArray serialize_ingredient_file(const IngredientTable& table) {
    // Expect one to three bytes per character (digits, Chinese text).
    qsizetype chars = 0;
    for (const auto& r : table.rows)
        for (const Field& f : r)
            if (f) chars += f->size();
    const qsizetype width = table.columns.size();
    FileWriter w(chars * 2 + static_cast<qsizetype>(table.rows.size()) * (width + 1) + 256);
    for (qsizetype c = 0; c < width; ++c) {
        if (c) w.tab();
        w.field(table.columns[c]);
    }
    w.line_end();
    for (const auto& r : table.rows) {
        for (qsizetype c = 0; c < width; ++c) {
            if (c) w.tab();
            const size_t k = static_cast<size_t>(c);
            if (k < r.size() && r[k]) w.field(*r[k]);
        }
        w.line_end();
    }
    return w.take();
}

bool write_ingredient_file(const QString& path, const IngredientTable& table, QString* error) {
    return write_file_atomic(path, serialize_ingredient_file(table), error);
}
