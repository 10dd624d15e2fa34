#include "ingredients/ingredient_table.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/text_file.h"

const QStringList& COLUMNS() {
    static const QStringList cols = {
        QStringLiteral("食物名称"), QStringLiteral("食物产地"),    QStringLiteral("数据来源"),
        QStringLiteral("食物分类"), QStringLiteral("能量(kJ)"),    QStringLiteral("蛋白质(g)"),
        QStringLiteral("脂肪(g)"),  QStringLiteral("饱和脂肪(g)"), QStringLiteral("碳水化合物(g)"),
        QStringLiteral("糖(g)"),    QStringLiteral("钠(mg)")};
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

// ---- stored bytes ------------------------------------------------------

QString stored_text(std::string_view bytes) {
    QString out;
    stored_text_into(bytes, &out);
    return out;
}

void stored_text_into(std::string_view bytes, QString* text) {
    QString& out = *text;
    out.resize(static_cast<qsizetype>(bytes.size()));
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const first = o;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<char16_t>(c);
            p += 1;
        } else if (c >= 0xE0 && c < 0xF0) {  // lone surrogates too (ED A0..BF)
            *o++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c < 0xE0) {
            *o++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            const char32_t u =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        }
    }
    out.resize(o - first);
}

void append_stored_bytes(std::string* out, QStringView text) {
    const size_t start = out->size();
    out->resize(start + 3 * static_cast<size_t>(text.size()));
    char* o = out->data() + start;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *o++ = static_cast<char>(0xC0 | (u >> 6));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            const char32_t cp = QChar::surrogateToUcs4(u, p[1]);
            ++p;
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {  // the basic plane, lone surrogates included
            *o++ = static_cast<char>(0xE0 | (u >> 12));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out->resize(static_cast<size_t>(o - out->data()));
}

namespace {

// Appends a field's stored bytes to a column; the column buffer is indexed
// by 32-bit offsets.
IngredientRows::Cell store_in(IngredientRows::Column* column, const Field& value) {
    IngredientRows::Cell cell;
    if (!value) return cell;
    const size_t offset = column->bytes.size();
    append_stored_bytes(&column->bytes, *value);
    const size_t size = column->bytes.size() - offset;
    if (column->bytes.size() >= IngredientRows::kMissing)
        throw std::length_error("ingredient column too large");
    cell.offset = static_cast<std::uint32_t>(offset);
    cell.size = static_cast<std::uint32_t>(size);
    return cell;
}

}  // namespace

// ---- the records -----------------------------------------------------------

IngredientRows& IngredientRows::operator=(std::initializer_list<std::vector<Field>> rows) {
    clear();
    for (const auto& r : rows) push_back(r);
    return *this;
}

IngredientRows& IngredientRows::operator=(const std::vector<std::vector<Field>>& rows) {
    clear();
    for (const auto& r : rows) push_back(r);
    return *this;
}

void IngredientRows::set_width(size_t width, const Field& fill) {
    if (width <= columns_.size()) {
        columns_.resize(width);
        return;
    }
    while (columns_.size() < width) {
        Column c;
        const Cell cell = store_in(&c, fill);
        c.cells.assign(count_, cell);
        columns_.push_back(std::move(c));
    }
}

void IngredientRows::push_back(const std::vector<Field>& row) {
    if (row.size() > columns_.size()) set_width(row.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].cells.push_back(c < row.size() ? store_in(&columns_[c], row[c]) : Cell());
    ++count_;
}

void IngredientRows::reserve(size_t rows) {
    for (Column& c : columns_) c.cells.reserve(rows);
}

void IngredientRows::resize(size_t rows) {
    for (Column& c : columns_) c.cells.resize(rows);
    count_ = rows;
}

void IngredientRows::clear() {
    columns_.clear();
    count_ = 0;
}

Field IngredientRows::field(size_t row, size_t column) const {
    if (is_missing(row, column)) return std::nullopt;
    return stored_text(bytes(row, column));
}

std::vector<Field> IngredientRows::row_fields(size_t row) const {
    std::vector<Field> out;
    out.reserve(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) out.push_back(field(row, c));
    return out;
}

void IngredientRows::set(size_t row, size_t column, const Field& value) {
    if (column >= columns_.size()) set_width(column + 1);
    Column& c = columns_[column];
    c.cells[row] = store_in(&c, value);
}

bool IngredientRows::operator==(const IngredientRows& o) const {
    if (count_ != o.count_) return false;
    if (count_ == 0) return true;
    if (columns_.size() != o.columns_.size()) return false;
    for (size_t c = 0; c < columns_.size(); ++c)
        for (size_t r = 0; r < count_; ++r)
            if (is_missing(r, c) != o.is_missing(r, c) || bytes(r, c) != o.bytes(r, c)) return false;
    return true;
}

// ---- the table -------------------------------------------------------------

IngredientTable IngredientTable::empty_with_columns() {
    IngredientTable t;
    t.columns = COLUMNS();
    return t;
}

Field IngredientTable::field(size_t row, const QString& name) const {
    int c = column_index(name);
    if (c < 0 || row >= rows.size()) return std::nullopt;
    return rows.field(row, static_cast<size_t>(c));
}

long IngredientTable::find_first(const QString& name) const {
    int c = column_index(COLUMNS().at(0));
    if (c < 0) return -1;
    std::string key;
    append_stored_bytes(&key, name);
    const size_t col = static_cast<size_t>(c);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows.is_missing(i, col) && rows.bytes(i, col) == key) return static_cast<long>(i);
    return -1;
}

IngredientRecord IngredientTable::record(size_t row) const {
    std::vector<std::pair<QString, Field>> entries;
    entries.reserve(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c)
        entries.emplace_back(columns[c], rows.field(row, static_cast<size_t>(c)));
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
    rows.push_back(r);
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

// Shares equal texts of one column while a file is read: a repeated value
// (categories, sources, origins, common amounts) is stored once and every
// record points at the same bytes. The pool compares against the column's
// own buffer, takes at most kMaxTexts texts, and gives up on a column whose
// values rarely repeat (names), which then costs nothing further.
class TextPool {
public:
    // The cell of an equal text stored before, or a missing cell; *slot is
    // where a new text goes (pass it to add).
    IngredientRows::Cell find(QByteArrayView bytes, const std::string& column, size_t* slot,
                              std::uint32_t* tag) {
        IngredientRows::Cell none;
        if (!active_) return none;
        if (slots_.empty()) slots_.resize(kSlots);
        const std::uint64_t h = hash(bytes);
        // A slot holds 32 bits of the hash (never 0: 0 marks a free slot) and
        // the index of its entry; the slots lie in one small array, so that a
        // probe rarely leaves the cache.
        *tag = static_cast<std::uint32_t>(h >> 32) | 1u;
        size_t i = static_cast<size_t>(h) & (kSlots - 1);
        for (; slots_[i].tag != 0; i = (i + 1) & (kSlots - 1)) {
            if (slots_[i].tag != *tag) continue;
            const IngredientRows::Cell& e = entries_[slots_[i].entry];
            if (e.size == static_cast<std::uint32_t>(bytes.size()) &&
                std::memcmp(column.data() + e.offset, bytes.data(), e.size) == 0) {
                ++hits_;
                count_lookup();
                return e;
            }
        }
        *slot = i;
        count_lookup();
        return none;
    }

    void add(size_t slot, std::uint32_t tag, IngredientRows::Cell cell) {
        if (!active_ || entries_.size() >= kMaxTexts) return;
        slots_[slot] = Slot{tag, static_cast<std::uint32_t>(entries_.size())};
        entries_.push_back(cell);
    }

    bool active() const { return active_; }

private:
    static constexpr size_t kSlots = 8192;  // a power of two, twice kMaxTexts
    static constexpr size_t kMaxTexts = kSlots / 2;
    static constexpr int kWindow = 2048;

    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;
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
            std::vector<IngredientRows::Cell>().swap(entries_);
        }
        lookups_ = hits_ = 0;
    }

    std::vector<Slot> slots_;
    std::vector<IngredientRows::Cell> entries_;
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
    // with it; the fields are checked as they are stored, the whole file
    // only when reading fails for another reason.
    const auto fail = [&](const QString& reason) -> std::optional<IngredientTable> {
        const bool utf8 = is_valid_utf8(reinterpret_cast<const unsigned char*>(begin),
                                        reinterpret_cast<const unsigned char*>(end));
        if (error) *error = utf8 ? reason : QStringLiteral("文件不是有效的 UTF-8 文本");
        return std::nullopt;
    };
    const auto valid = [](QByteArrayView bytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        return is_valid_utf8(p, p + bytes.size());
    };

    IngredientTable table;
    LineReader reader(begin, end);
    if (!reader.skip_empty_lines()) return fail(QStringLiteral("文件为空或没有表头"));
    long start_line = reader.line();
    const auto unterminated = [&] { return fail(QStringLiteral("第 %1 行的引号没有结束").arg(start_line)); };
    bool utf8 = true;
    if (!reader.read_line([&](QByteArrayView bytes, bool) {
            if (!valid(bytes)) utf8 = false;
            table.columns.append(
                utf8 ? stored_text(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())))
                     : QString());
        }))
        return unterminated();
    if (!utf8) return fail(QString());
    const size_t width = static_cast<size_t>(table.columns.size());

    // Column offsets are 32-bit: a column holds less than 4 GiB, which any
    // file below that size guarantees.
    if (static_cast<std::uint64_t>(end - begin) >= IngredientRows::kMissing)
        return fail(QStringLiteral("文件过大"));

    // One record a line is the usual case; count the line ends once so that
    // the cell vectors are allocated once.
    size_t lines = 1;
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
        ++lines;
    auto& columns = table.rows.columns_storage();
    columns.resize(width);
    for (auto& c : columns) c.cells.reserve(lines);

    std::vector<TextPool> pools(width);
    const auto store = [&](IngredientRows::Column& column, QByteArrayView bytes) {
        IngredientRows::Cell cell;
        if (!valid(bytes)) {
            utf8 = false;
            return cell;
        }
        cell.offset = static_cast<std::uint32_t>(column.bytes.size());
        cell.size = static_cast<std::uint32_t>(bytes.size());
        column.bytes.append(bytes.data(), static_cast<size_t>(bytes.size()));
        return cell;
    };
    size_t records = 0;
    while (utf8 && reader.skip_empty_lines()) {
        start_line = reader.line();
        size_t count = 0;
        const bool ok = reader.read_line([&](QByteArrayView bytes, bool quoted) {
            const size_t c = count++;
            if (c >= width) return;
            IngredientRows::Column& column = columns[c];
            IngredientRows::Cell cell;
            if (!bytes.isEmpty() && !is_marker_bytes(bytes)) {
                if (quoted) {
                    cell = store(column, bytes);
                } else {
                    size_t slot = 0;
                    std::uint32_t tag = 0;
                    cell = pools[c].find(bytes, column.bytes, &slot, &tag);
                    if (cell.size == IngredientRows::kMissing) {
                        cell = store(column, bytes);
                        if (utf8) pools[c].add(slot, tag, cell);
                    }
                }
            }
            column.cells.push_back(cell);
        });
        if (!ok) return unterminated();
        if (count > width)
            return fail(
                QStringLiteral("第 %1 行有 %2 个字段，表头只有 %3 个").arg(start_line).arg(count).arg(width));
        for (size_t c = count; c < width; ++c) columns[c].cells.push_back(IngredientRows::Cell());
        ++records;
    }
    if (!utf8) return fail(QString());
    table.rows.set_size(records);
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
        const size_t width = static_cast<size_t>(table->columns.size());
        table->rows.set_width(width - 1);
        table->rows.set_width(width, Field(QString()));
    }
}

namespace {

// ---- writing -----------------------------------------------------------
// The stored bytes are the file's bytes: a field is copied as it is, unless
// it needs quotes (a tab, quote, CR or LF) or holds a lone surrogate, which
// has no UTF-8 form and is written as '?', as QString::toUtf8 does. Columns
// whose buffer holds none of these bytes are copied without looking.

bool is_special_byte(unsigned char b) {
    return b == '\t' || b == '"' || b == '\r' || b == '\n' || b == 0xED;
}

bool has_special_byte(std::string_view bytes) {
    for (unsigned char b : bytes)
        if (is_special_byte(b)) return true;
    return false;
}

bool is_lone_surrogate_at(const unsigned char* p, const unsigned char* end) {
    return p[0] == 0xED && end - p >= 3 && p[1] >= 0xA0;
}

// Writes a field that may need quotes or hold lone surrogates; returns the
// position after it. `out` has room for 2 * size + 2 bytes.
char* write_field_checked(char* out, std::string_view field) {
    const auto* p = reinterpret_cast<const unsigned char*>(field.data());
    const auto* end = p + field.size();
    bool quoted = false;
    for (const auto* q = p; q < end; ++q)
        if (*q == '\t' || *q == '"' || *q == '\r' || *q == '\n') {
            quoted = true;
            break;
        }
    if (quoted) *out++ = '"';
    while (p < end) {
        if (is_lone_surrogate_at(p, end)) {
            *out++ = '?';
            p += 3;
            continue;
        }
        *out++ = static_cast<char>(*p);
        if (*p == '"') *out++ = '"';
        ++p;
    }
    if (quoted) *out++ = '"';
    return out;
}

}  // namespace

QByteArray serialize_ingredient_file(const IngredientTable& table) {
    const auto& columns = table.rows.columns_storage();
    const size_t width = static_cast<size_t>(table.columns.size());
    const size_t stored = std::min(width, columns.size());
    const size_t n = table.rows.size();

    std::string header;
    for (size_t c = 0; c < width; ++c) append_stored_bytes(&header, table.columns[static_cast<qsizetype>(c)]);

    // An upper bound of the output: every field at most doubled plus quotes
    // where a column has special bytes, a tab or line end after each field.
    std::vector<char> checked(stored);
    size_t bound = 2 * header.size() + 2 * width + 2 + n * (width + 2);
    for (size_t c = 0; c < stored; ++c) {
        checked[c] = has_special_byte(columns[c].bytes);
        size_t sum = 0;
        for (const auto& cell : columns[c].cells)
            if (cell.size != IngredientRows::kMissing) sum += cell.size;
        bound += checked[c] ? 2 * sum + 2 * n : sum;
    }
    QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
    char* o = out.data();

    for (size_t c = 0; c < width; ++c) {
        if (c) *o++ = '\t';
        std::string one;
        append_stored_bytes(&one, table.columns[static_cast<qsizetype>(c)]);
        o = write_field_checked(o, one);
    }
    *o++ = '\r';
    *o++ = '\n';
    for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < width; ++c) {
            if (c) *o++ = '\t';
            if (c >= stored) continue;
            const IngredientRows::Column& column = columns[c];
            const IngredientRows::Cell cell = column.cells[r];
            if (cell.size == IngredientRows::kMissing || cell.size == 0) continue;
            const char* bytes = column.bytes.data() + cell.offset;
            if (checked[c]) {
                o = write_field_checked(o, std::string_view(bytes, cell.size));
            } else {
                std::memcpy(o, bytes, cell.size);
                o += cell.size;
            }
        }
        *o++ = '\r';
        *o++ = '\n';
    }
    out.truncate(o - out.data());
    return out;
}

bool write_ingredient_file(const QString& path, const IngredientTable& table, QString* error) {
    return write_file_atomic(path, serialize_ingredient_file(table), error);
}
