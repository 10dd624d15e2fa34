#include "ingredients/ingredient_table.h"

#include <QByteArrayView>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/share_out.h"

namespace heheng {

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

const QStringList& LABEL_COLUMNS() {
    static const QStringList cols = {ALLERGEN_COLUMN(), MAY_CONTAIN_COLUMN(), COMPOSITION_COLUMN()};
    return cols;
}

const QString& ALLERGEN_COLUMN() {
    static const QString name = QStringLiteral("致敏物质");
    return name;
}

const QString& MAY_CONTAIN_COLUMN() {
    static const QString name = QStringLiteral("可能含有致敏物质");
    return name;
}

const QString& COMPOSITION_COLUMN() {
    static const QString name = QStringLiteral("配料组成");
    return name;
}

const QStringList& LOGGED_COLUMNS() {
    static const QStringList cols = COLUMNS() + LABEL_COLUMNS();
    return cols;
}

bool is_recorded(const Field& field) {
    return field && !trimmed_text(*field).isEmpty();
}

bool needs_column(const QString& column, const Field& value) {
    return !LABEL_COLUMNS().contains(column) || is_recorded(value);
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

std::vector<long> IngredientTable::find_first_of_each(const QStringList& names) const {
    std::vector<long> found(static_cast<size_t>(names.size()), -1);
    const int c = column_index(COLUMNS().at(0));
    if (c < 0 || names.isEmpty()) return found;
    // The wanted names by their stored bytes, each with the positions that
    // ask for it; one pass over the column then settles each name at its
    // first row and stops once every name is settled.
    std::vector<std::string> keys(static_cast<size_t>(names.size()));
    std::unordered_map<std::string_view, std::vector<size_t>> wanted;
    wanted.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        append_stored_bytes(&keys[i], names[static_cast<qsizetype>(i)]);
        wanted[keys[i]].push_back(i);
    }
    const size_t col = static_cast<size_t>(c);
    for (size_t row = 0; row < rows.size() && !wanted.empty(); ++row) {
        if (rows.is_missing(row, col)) continue;
        const auto hit = wanted.find(rows.bytes(row, col));
        if (hit == wanted.end()) continue;
        for (size_t i : hit->second) found[i] = static_cast<long>(row);
        wanted.erase(hit);
    }
    return found;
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
// The reader works on the UTF-8 bytes: the whole file is checked once, then
// lines and fields are split on the bytes and each field's bytes are stored
// as they are in its column. Equal bare fields of a column (categories,
// sources, common amounts) share one stored text, which saves memory on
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

bool is_marker_bytes(const char* p, size_t n) {
    if (!may_be_marker(static_cast<qsizetype>(n), static_cast<unsigned char>(p[0]))) return false;
    // Numbers start with 1 or - too: only "1.#" and "-1.#" or "-N", "-n" can
    // begin a marker there.
    if (p[0] == '1' && (n < 6 || p[1] != '.' || p[2] != '#')) return false;
    if (p[0] == '-' && !(p[1] == 'N' || p[1] == 'n' || (n >= 7 && p[1] == '1' && p[2] == '.' && p[3] == '#')))
        return false;
    for (QLatin1String marker : kMissingMarkers)
        if (static_cast<size_t>(marker.size()) == n && std::memcmp(marker.data(), p, n) == 0) return true;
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
        // The common three-byte characters (CJK among them): lead bytes E1 to
        // EC and EE, EF take any two continuation bytes.
        if (c >= 0xE1 && c != 0xED && c <= 0xEF && end - p >= 3 && cont(1) && cont(2)) {
            p += 3;
            continue;
        }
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

bool is_valid_utf8_range(const char* p, size_t n) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return is_valid_utf8(u, u + n);
}

// Whether a word read from memory holds the first byte in its low bits (true
// on every platform the program is built for; the readers below fall back to
// bytes otherwise).
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kLittleEndian = false;
#else
constexpr bool kLittleEndian = true;
#endif

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of w that is not zero, exactly.
inline std::uint64_t nonzero_bytes(std::uint64_t w) {
    return (((w & kLow7) + kLow7) | w) & kHighs;
}

// The high bit of every byte of w that is a tab, CR or LF.
inline std::uint64_t field_end_bytes(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    return ~(nonzero_bytes(w ^ (kOnes * '\t')) & nonzero_bytes(w ^ (kOnes * '\n')) &
             nonzero_bytes(w ^ (kOnes * '\r'))) &
           kHighs;
}

// The index (in memory order, little-endian) of the first byte flagged in a
// non-zero mask of high bits.
inline size_t lowest_flagged_byte(std::uint64_t m) {
    // The lowest flag alone is 2^(8k+7); shifted down it is byte k set to 1,
    // and the multiplication moves 7 - (7 - k) = k into the top byte.
    return static_cast<size_t>((((m & (0 - m)) >> 7) * 0x0001020304050607ull) >> 56);
}

// Up to eight bytes at p as a word, the bytes after the first n zero. Reads
// a whole word when `limit` (the end of the readable bytes) allows.
std::uint64_t load_word(const char* p, size_t n, const char* limit) {
    // kKeep + 8 - n holds n bytes 0xFF followed by zeros, in memory order.
    static constexpr unsigned char kKeep[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0,    0,    0,    0,    0,    0,    0,    0};
    std::uint64_t w = 0;
    if (limit - p >= 8) {
        std::uint64_t keep;
        std::memcpy(&w, p, 8);
        std::memcpy(&keep, kKeep + 8 - n, 8);
        return w & keep;
    }
    std::memcpy(&w, p, n);
    return w;
}

// Shares equal texts of one column while a file is read: a repeated value
// (categories, sources, origins, common amounts) is stored once and every
// record points at the same bytes. The pool takes at most kMaxTexts texts
// and gives up on a column whose values rarely repeat (names), which then
// costs nothing further.
class TextPool {
public:
    // A looked-up text: its hash, its first sixteen bytes and its size.
    struct Key {
        std::uint64_t hash;
        std::uint64_t head;
        std::uint64_t second;
        std::uint32_t size;
    };

    bool active() const { return active_; }

    static Key key(const char* p, size_t n, const char* limit) {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
        Key key;
        key.size = static_cast<std::uint32_t>(n);
        key.head = load_word(p, std::min<size_t>(n, 8), limit);
        key.second = n > 8 ? load_word(p + 8, std::min<size_t>(n - 8, 8), limit) : 0;
        std::uint64_t h = (static_cast<std::uint64_t>(n) * kGoldenRatio) ^ key.head;
        h *= kGoldenRatio;
        h ^= (h >> 29) ^ key.second;
        for (size_t i = 16; i < n; i += 8) {
            h *= kGoldenRatio;
            h ^= h >> 29;
            h ^= load_word(p + i, std::min<size_t>(n - i, 8), limit);
        }
        h *= kGoldenRatio;
        key.hash = h ^ (h >> 32);
        return key;
    }

    // The position of an equal text stored before, or kMissing.
    std::uint32_t find(const Key& key, const char* p, const IngredientRows::Column& column) {
        if (slots_.empty()) slots_.assign(kFirstSlots, Slot());
        const size_t mask = slots_.size() - 1;
        const std::uint32_t tag = static_cast<std::uint32_t>(key.hash >> 32) | 1u;
        for (size_t i = static_cast<size_t>(key.hash) & mask; slots_[i].tag != 0; i = (i + 1) & mask) {
            if (slots_[i].tag != tag) continue;
            const Entry& e = entries_[slots_[i].entry];
            // Texts up to eight bytes are told apart by their first word.
            if (e.size == key.size && e.head == key.head &&
                (key.size <= 8 || std::memcmp(column.text_at(e.at).data() + 8, p + 8, key.size - 8) == 0)) {
                ++hits_;
                count_lookup();
                return e.at;
            }
        }
        count_lookup();
        return IngredientRows::kMissing;
    }

    // Remembers a text just stored at `at` (after a find that missed).
    void add(const Key& key, std::uint32_t at) {
        if (!active_ || entries_.size() >= kMaxTexts) return;
        if (2 * (entries_.size() + 1) > slots_.size()) rehash(2 * slots_.size());
        entries_.push_back(Entry{key.hash, key.head, key.second, at, key.size});
        place(entries_.size() - 1);
    }

private:
    static constexpr size_t kFirstSlots = 64;  // powers of two, at least twice the texts
    // Few enough texts that the pools of all columns stay in the cache: a
    // lookup that misses it costs more than storing the text again.
    static constexpr size_t kMaxTexts = 256;
    static constexpr int kWindow = 2048;

    struct Slot {
        std::uint32_t tag = 0;  // 32 bits of the hash, never 0 (0 marks a free slot)
        std::uint32_t entry = 0;
    };
    struct Entry {
        std::uint64_t hash;
        std::uint64_t head;
        std::uint64_t second;
        std::uint32_t at;
        std::uint32_t size;
    };

    void place(size_t entry) {
        const size_t mask = slots_.size() - 1;
        const std::uint64_t h = entries_[entry].hash;
        size_t i = static_cast<size_t>(h) & mask;
        while (slots_[i].tag != 0) i = (i + 1) & mask;
        slots_[i] = Slot{static_cast<std::uint32_t>(h >> 32) | 1u, static_cast<std::uint32_t>(entry)};
    }

    void rehash(size_t slot_count) {
        slots_.assign(slot_count, Slot());
        for (size_t e = 0; e < entries_.size(); ++e) place(e);
    }

    // Every kWindow lookups: stop pooling when fewer than one in eight hit.
    void count_lookup() {
        if (++lookups_ < kWindow) return;
        if (hits_ * 8 < lookups_) {
            active_ = false;
            std::vector<Slot>().swap(slots_);
            std::vector<Entry>().swap(entries_);
        }
        lookups_ = hits_ = 0;
    }

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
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
    const char* position() const { return p_; }
    const char* end() const { return end_; }

    // Skips line ends; false at the end of the bytes.
    bool skip_empty_lines() {
        while (p_ < end_ && is_line_end(*p_)) skip_line_end();
        return p_ < end_;
    }

    // Skips a UTF-8 byte-order mark at the current position; false when
    // there is none.
    bool skip_byte_order_mark() {
        if (end_ - p_ < 3 || std::memcmp(p_, "\xEF\xBB\xBF", 3) != 0) return false;
        p_ += 3;
        return true;
    }

    // Reads one line's fields; false on a quote that is never closed.
    template <typename Sink>
    bool read_line(Sink&& sink) {
        for (;;) {
            if (p_ < end_ && *p_ == '"') {
                if (!read_quoted()) return false;
                sink(scratch_.data(), scratch_.size(), true);
            } else {
                const char* start = p_;
                skip_to_field_end();
                sink(start, static_cast<size_t>(p_ - start), false);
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
        if (kLittleEndian) {
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p_, 8);
                if (const std::uint64_t m = field_end_bytes(w)) {
                    p_ += lowest_flagged_byte(m);
                    return;
                }
                p_ += 8;
            }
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

namespace {

// Whether n bytes at p are valid UTF-8; `limit` ends the readable bytes.
bool is_valid_text(const char* p, size_t n, const char* limit) {
    if (n <= 8) return (load_word(p, n, limit) & kHighs) == 0 || is_valid_utf8_range(p, n);
    return is_valid_utf8_range(p, n);
}

// Stores a field's bytes in a column; `limit` ends the readable bytes after
// p. Short texts are copied a word at a time.
std::uint32_t store_text(IngredientRows::Column& column, const char* p, size_t n, const char* limit) {
    if (n <= 16 && limit - p >= 16) {
        const size_t at = column.bytes.size();
        if (at + 17 >= IngredientRows::kMissing) throw std::length_error("ingredient column too large");
        char* o = column.bytes.room(17);
        o[0] = static_cast<char>(n);
        std::memcpy(o + 1, p, 16);
        column.bytes.commit(n + 1);
        return static_cast<std::uint32_t>(at);
    }
    return column.append(p, n);
}

// Stores one field of a record in its column: the missing mark for an empty
// field or a marker, else the text, shared through the column's pool where
// it repeats. A text that is not UTF-8 clears *utf8 and is not stored.
inline std::uint32_t store_field(IngredientRows::Column& column, TextPool& pool, const char* p, size_t n,
                                 const char* limit, bool quoted, bool* utf8) {
    if (n == 0 || is_marker_bytes(p, n)) return IngredientRows::kMissing;
    if (quoted || !pool.active()) {
        if (!is_valid_text(p, n, limit)) {
            *utf8 = false;
            return IngredientRows::kMissing;
        }
        return store_text(column, p, n, limit);
    }
    const TextPool::Key key = TextPool::key(p, n, limit);
    std::uint32_t at = pool.find(key, p, column);
    if (at != IngredientRows::kMissing) return at;
    if (!is_valid_text(p, n, limit)) {
        *utf8 = false;
        return IngredientRows::kMissing;
    }
    at = store_text(column, p, n, limit);
    pool.add(key, at);
    return at;
}

const QString& too_large_reason() {
    static const QString reason = QStringLiteral("文件过大");
    return reason;
}

QString unterminated_quote_reason(long line) {
    return QStringLiteral("第 %1 行的引号没有结束").arg(line);
}

// Reads the header line into `columns`, past the empty lines before it. A
// header line behind empty lines may start with a byte-order mark of its own
// (text pasted together from files): it is skipped there too, and so are
// empty lines behind it, so that the first column keeps its plain name.
// False with the reason (empty for a header that is not UTF-8).
bool read_header(LineReader& reader, const char* begin, QStringList* columns, QString* reason) {
    bool has_header = reader.skip_empty_lines();
    for (const char* start = begin;
         has_header && reader.position() != start && reader.skip_byte_order_mark();) {
        start = reader.position();
        has_header = reader.skip_empty_lines();
    }
    if (!has_header) {
        *reason = QStringLiteral("文件为空或没有表头");
        return false;
    }
    const long start_line = reader.line();
    bool utf8 = true;
    if (!reader.read_line([&](const char* p, size_t n, bool) {
            if (!is_valid_utf8_range(p, n)) utf8 = false;
            columns->append(utf8 ? stored_text(std::string_view(p, n)) : QString());
        })) {
        *reason = unterminated_quote_reason(start_line);
        return false;
    }
    return utf8;
}

// The number of lines from `from` to `end` if every line ends in LF.
size_t count_lines(const char* from, const char* end) {
    size_t lines = 1;
    for (const char* p = from;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
        ++lines;
    return lines;
}

// One record a line is the usual case: the line ends are counted once, so
// that the cell vectors are allocated once.
void reserve_cells(std::vector<IngredientRows::Column>& columns, const char* from, const char* end) {
    const size_t lines = count_lines(from, end);
    for (auto& c : columns) c.cells.reserve(lines);
}

// Reserves each column's buffer for the rest of the file at the rate that
// the `read` bytes so far used (the unused rest is given back at the end
// and is never touched), so that it rarely grows again.
void reserve_for_rest(std::vector<IngredientRows::Column>& columns, double read, double rest) {
    for (auto& c : columns) {
        const double rate = static_cast<double>(c.bytes.size()) / read;
        c.bytes.reserve(c.bytes.size() + static_cast<size_t>(rate * rest * 1.1) + 256);
    }
}

// Reads the records from the reader's position to its end into `columns`
// (one a header column) and sets *records to their count; `limit` ends the
// readable bytes, which may lie behind the reader's end. False with the
// reason (empty for a field that is not UTF-8); a column that would outgrow
// its 32-bit positions throws std::length_error.
bool read_records(LineReader& reader, const char* limit, std::vector<IngredientRows::Column>& columns,
                  size_t* records, QString* reason) {
    const size_t width = columns.size();
    std::vector<TextPool> pools(width);
    // After the first kSample records the buffers are reserved for the rest.
    constexpr size_t kSample = 1024;
    const char* const sample_start = reader.position();
    size_t count_read = 0;
    bool utf8 = true;
    while (utf8 && reader.skip_empty_lines()) {
        const long start_line = reader.line();
        size_t count = 0;
        const bool ok = reader.read_line([&](const char* p, size_t n, bool quoted) {
            const size_t c = count++;
            if (c >= width) return;
            columns[c].cells.push_back(
                store_field(columns[c], pools[c], p, n, quoted ? p + n : limit, quoted, &utf8));
        });
        if (!ok) {
            *reason = unterminated_quote_reason(start_line);
            return false;
        }
        if (count > width) {
            *reason =
                QStringLiteral("第 %1 行有 %2 个字段，表头只有 %3 个").arg(start_line).arg(count).arg(width);
            return false;
        }
        for (size_t c = count; c < width; ++c) columns[c].cells.push_back(IngredientRows::kMissing);
        if (++count_read == kSample)
            reserve_for_rest(columns, static_cast<double>(reader.position() - sample_start),
                             static_cast<double>(reader.end() - reader.position()));
    }
    *records = count_read;
    return utf8;
}

// The position behind the first CR or LF at or behind p, or `end`. A CR LF
// cut behind its CR reads there as a line end and then an empty line, which
// gives the records of one pass.
const char* next_line_start(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p == end ? end : p + 1;
}

// The first room of each column's buffer in a part.
constexpr size_t kFirstPartBytes = 4096;

// One part of the records, read on a thread of its own.
struct RecordPart {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<IngredientRows::Column> columns;
    size_t records = 0;
    bool ok = false;
};

void read_part(RecordPart* part, const char* limit) {
    try {
        LineReader reader(part->begin, part->end);
        QString reason;
        part->ok = read_records(reader, limit, part->columns, &part->records, &reason);
    } catch (...) {
        // Whatever went wrong, the one pass over the whole file reads it
        // again and reports it.
        part->ok = false;
    }
}

// Joins column c of every part into the first part's: the others' bytes
// follow its bytes and their positions move by where their bytes now start.
// Each part's column is freed once copied, so that the join holds little
// more than the table.
void join_column(std::vector<RecordPart>& parts, size_t c, size_t total_bytes) {
    IngredientRows::Column& to = parts[0].columns[c];
    to.bytes.reserve(total_bytes);
    for (size_t k = 1; k < parts.size(); ++k) {
        IngredientRows::Column& from = parts[k].columns[c];
        const auto shift = static_cast<std::uint32_t>(to.bytes.size());
        if (from.bytes.size())
            std::memcpy(to.bytes.extend(from.bytes.size()), from.bytes.data(), from.bytes.size());
        for (const std::uint32_t at : from.cells)
            to.cells.push_back(at == IngredientRows::kMissing ? at : at + shift);
        from = IngredientRows::Column();
    }
}

// Reads the records of [from, end) in `part_count` parts split at line ends,
// each on a thread of its own into columns of its own, then joins them into
// `columns` (empty, one a header column). A part reads its lines exactly as
// the one pass does once it starts at a line start, and its last line ends
// at its end, unless a quoted field runs on into the next part: that part
// then finds its quote unterminated. False when any part fails for any
// reason; the one pass then reads the whole file for the reason.
bool read_records_in_parts(const char* from, const char* end, size_t part_count,
                           std::vector<IngredientRows::Column>& columns, size_t* records) {
    const size_t width = columns.size();
    const auto size = static_cast<std::uint64_t>(end - from);
    std::vector<RecordPart> parts(part_count);
    for (size_t k = 0; k < part_count; ++k) {
        parts[k].begin = k == 0 ? from : parts[k - 1].end;
        // Never before the part's begin: next_line_start only moves on. A
        // part whose share lies within one line is empty.
        const auto share = static_cast<size_t>(size * (k + 1) / part_count);
        parts[k].end = k + 1 == part_count ? end : next_line_start(from + share, end);
    }
    // The parts' buffers are allocated on this thread and grow in place
    // (realloc) on the parts' threads. Allocators that keep a heap per
    // thread then hand what the parts free back to this thread, which reuses
    // it, instead of keeping it with the threads that end.
    std::vector<size_t> lines(part_count);
    run_each(part_count, [&](size_t k) { lines[k] = count_lines(parts[k].begin, parts[k].end); });
    for (size_t k = 0; k < part_count; ++k) {
        parts[k].columns.resize(width);
        for (IngredientRows::Column& column : parts[k].columns) {
            column.cells.reserve(lines[k]);
            column.bytes.reserve(kFirstPartBytes);
        }
    }
    run_each(part_count, [&](size_t k) { read_part(&parts[k], end); });
    size_t total_records = 0;
    for (const RecordPart& part : parts) {
        if (!part.ok) return false;
        total_records += part.records;
    }
    // The first part's columns become the table's, each joined by one
    // thread; the largest columns are handed out first, each to the thread
    // with the least work so far.
    std::vector<size_t> total_bytes(width, 0);
    std::vector<size_t> by_size(width);
    for (size_t c = 0; c < width; ++c) {
        for (const RecordPart& part : parts) total_bytes[c] += part.columns[c].bytes.size();
        if (total_bytes[c] >= IngredientRows::kMissing) return false;
        by_size[c] = c;
    }
    for (IngredientRows::Column& column : parts[0].columns) column.cells.reserve(total_records);
    std::sort(by_size.begin(), by_size.end(),
              [&](size_t a, size_t b) { return total_bytes[a] > total_bytes[b]; });
    const size_t threads = std::min(part_count, width);
    std::vector<std::vector<size_t>> shares(threads);
    std::vector<size_t> work(threads, 0);
    for (const size_t c : by_size) {
        const size_t t = static_cast<size_t>(std::min_element(work.begin(), work.end()) - work.begin());
        shares[t].push_back(c);
        work[t] += total_bytes[c] + total_records * sizeof(std::uint32_t);
    }
    std::vector<char> joined(threads, 0);
    run_each(threads, [&](size_t t) {
        try {
            for (const size_t c : shares[t]) join_column(parts, c, total_bytes[c]);
            joined[t] = 1;
        } catch (const std::bad_alloc&) {
            // Left to the one pass, which then runs out of memory itself or not.
        }
    });
    if (std::find(joined.begin(), joined.end(), 0) != joined.end()) return false;
    columns = std::move(parts[0].columns);
    *records = total_records;
    return true;
}

// Reads the table from the bytes behind a byte-order mark, the records in
// `part_count` parts (see read_records_in_parts). False with the reason
// (empty when a text is not UTF-8).
bool read_table(const char* begin, const char* end, size_t part_count, IngredientTable* table,
                QString* reason) {
    LineReader reader(begin, end);
    if (!read_header(reader, begin, &table->columns, reason)) return false;
    // Column positions are 32-bit: a column holds less than 4 GiB, which a
    // smaller file guarantees but for the size marks of very long texts
    // (storing past that limit throws length_error, reported alike).
    if (static_cast<std::uint64_t>(end - begin) >= IngredientRows::kMissing) {
        *reason = too_large_reason();
        return false;
    }
    auto& columns = table->rows.columns_storage();
    const auto width = static_cast<size_t>(table->columns.size());
    size_t records = 0;
    columns.resize(width);
    // Below half the positions' range no column can outgrow them, read in
    // parts or not, so that both ways read the same files.
    const bool in_parts =
        part_count > 1 && static_cast<std::uint64_t>(end - begin) < IngredientRows::kMissing / 2;
    if (!in_parts || !read_records_in_parts(reader.position(), end, part_count, columns, &records)) {
        columns.assign(width, IngredientRows::Column());
        reserve_cells(columns, reader.position(), end);
        try {
            if (!read_records(reader, end, columns, &records, reason)) return false;
        } catch (const std::length_error&) {
            *reason = too_large_reason();
            return false;
        }
    }
    table->rows.set_size(records);
    for (auto& c : columns) {
        c.bytes.shrink_to_fit();
        if (c.cells.capacity() - c.cells.size() > c.cells.size() / 8) c.cells.shrink_to_fit();
    }
    return true;
}

// Files from this size on have their records read in parts on several
// threads, each part at least kMinPartBytes; at most kMaxParts parts.
constexpr qsizetype kPartsFromBytes = 4 << 20;
constexpr qsizetype kMinPartBytes = 1 << 20;
constexpr size_t kMaxParts = 8;

size_t part_count_for(qsizetype bytes) {
    if (bytes < kPartsFromBytes) return 1;
    const auto cores = static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
    return std::min({cores, kMaxParts, static_cast<size_t>(bytes / kMinPartBytes)});
}

}  // namespace

std::optional<IngredientTable> parse_ingredient_file(const QByteArray& raw, QString* error) {
    return parse_ingredient_file_in_parts(raw, part_count_for(raw.size()), error);
}

std::optional<IngredientTable> parse_ingredient_file_in_parts(const QByteArray& raw, size_t part_count,
                                                              QString* error) {
    const char* begin = raw.constData();
    const char* end = begin + raw.size();
    // Skip one byte-order mark; a second one is part of the first name.
    if (raw.startsWith("\xEF\xBB\xBF")) begin += 3;
    IngredientTable table;
    QString reason;
    if (read_table(begin, end, part_count, &table, &reason)) return table;
    // A file that is not UTF-8 is reported as such, whatever else is wrong
    // with it. The texts are checked as they are stored (a text equal to one
    // stored before needs no check); the whole file only when reading fails.
    // Fields are split at ASCII bytes, so a file is valid exactly when all
    // its fields are.
    const bool utf8 = is_valid_utf8_range(begin, static_cast<size_t>(end - begin));
    if (error) *error = utf8 ? reason : QStringLiteral("文件不是有效的 UTF-8 文本");
    return std::nullopt;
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

bool needs_quotes(std::string_view field) {
    for (const unsigned char b : field)
        if (b == '\t' || b == '"' || b == '\r' || b == '\n') return true;
    return false;
}

// The number of bytes write_field_checked writes for a field.
size_t checked_field_size(std::string_view field) {
    const auto* p = reinterpret_cast<const unsigned char*>(field.data());
    const auto* end = p + field.size();
    size_t size = needs_quotes(field) ? 2 : 0;
    while (p < end) {
        if (is_lone_surrogate_at(p, end)) {
            size += 1;
            p += 3;
            continue;
        }
        size += *p == '"' ? 2 : 1;
        ++p;
    }
    return size;
}

// Writes a field that may need quotes or hold lone surrogates; returns the
// position after it. `out` has room for checked_field_size(field) bytes.
char* write_field_checked(char* out, std::string_view field) {
    const auto* p = reinterpret_cast<const unsigned char*>(field.data());
    const auto* end = p + field.size();
    const bool quoted = needs_quotes(field);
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

QByteArray serialize_ingredient_file(const IngredientTable& table, std::vector<size_t>* line_starts,
                                     size_t rows_per_thread) {
    const auto& columns = table.rows.columns_storage();
    const size_t width = static_cast<size_t>(table.columns.size());
    const size_t stored = std::min(width, columns.size());
    const size_t n = table.rows.size();

    std::vector<std::string> header(width);
    for (size_t c = 0; c < width; ++c)
        append_stored_bytes(&header[c], table.columns[static_cast<qsizetype>(c)]);
    // The records are written in parts, each on a thread of its own; a
    // table too small to share is written on this thread alone. The exact
    // size of each part first: every line has a tab between its fields and
    // CR LF at its end; a field with special bytes takes the size of its
    // written form, the others their stored size. checked[] tells, for each
    // part and column, whether a field there has special bytes (the others
    // are copied as they are stored).
    const std::vector<size_t> parts = share_bounds(n, rows_per_thread);
    const size_t separators = (width > 0 ? width - 1 : 0) + 2;
    std::vector<char> checked((parts.size() - 1) * stored);
    std::vector<size_t> part_starts(parts.size());
    run_shared(parts, [&](size_t part, size_t begin, size_t end) {
        size_t size = separators * (end - begin);
        for (size_t c = 0; c < stored; ++c) {
            const IngredientRows::Column& column = columns[c];
            bool special = false;
            for (size_t r = begin; r < end; ++r) {
                const std::uint32_t at = column.cells[r];
                if (at == IngredientRows::kMissing) continue;
                const std::string_view text = column.text_at(at);
                if (has_special_byte(text)) {
                    special = true;
                    size += checked_field_size(text);
                } else {
                    size += text.size();
                }
            }
            checked[part * stored + c] = special;
        }
        part_starts[part + 1] = size;
    });
    part_starts[0] = separators;
    for (const std::string& name : header) part_starts[0] += checked_field_size(name);
    for (size_t p = 1; p < part_starts.size(); ++p) part_starts[p] += part_starts[p - 1];
    const size_t size = part_starts.back();
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);

    char* o = out.data();
    for (size_t c = 0; c < width; ++c) {
        if (c) *o++ = '\t';
        o = write_field_checked(o, header[c]);
    }
    *o++ = '\r';
    *o++ = '\n';
    Q_ASSERT(o == out.data() + part_starts[0]);
    if (line_starts) line_starts->resize(n + 1);
    run_shared(parts, [&](size_t part, size_t begin, size_t end) {
        char* const first = out.data();
        char* w = first + part_starts[part];
        for (size_t r = begin; r < end; ++r) {
            if (line_starts) (*line_starts)[r] = static_cast<size_t>(w - first);
            for (size_t c = 0; c < width; ++c) {
                if (c) *w++ = '\t';
                if (c >= stored) continue;
                const IngredientRows::Column& column = columns[c];
                const std::uint32_t at = column.cells[r];
                if (at == IngredientRows::kMissing) continue;
                const std::string_view text = column.text_at(at);
                if (checked[part * stored + c]) {
                    w = write_field_checked(w, text);
                } else {
                    std::memcpy(w, text.data(), text.size());
                    w += text.size();
                }
            }
            *w++ = '\r';
            *w++ = '\n';
        }
        Q_ASSERT(w == first + part_starts[part + 1]);
    });
    if (line_starts) (*line_starts)[n] = size;
    return out;
}

void append_ingredient_line(const IngredientTable& table, size_t row, QByteArray* out) {
    const auto& columns = table.rows.columns_storage();
    const size_t width = static_cast<size_t>(table.columns.size());
    const size_t stored = std::min(width, columns.size());
    // A field without special bytes is written by write_field_checked as it
    // is stored, so every field can take that path and the line is the one
    // the whole file's writer gives.
    size_t size = (width > 0 ? width - 1 : 0) + 2;
    for (size_t c = 0; c < stored; ++c)
        if (columns[c].cells[row] != IngredientRows::kMissing)
            size += checked_field_size(columns[c].text_at(columns[c].cells[row]));
    const qsizetype at = out->size();
    out->resize(at + static_cast<qsizetype>(size));
    char* o = out->data() + at;
    for (size_t c = 0; c < width; ++c) {
        if (c) *o++ = '\t';
        if (c >= stored || columns[c].cells[row] == IngredientRows::kMissing) continue;
        o = write_field_checked(o, columns[c].text_at(columns[c].cells[row]));
    }
    *o++ = '\r';
    *o++ = '\n';
    Q_ASSERT(o == out->data() + out->size());
}

}  // namespace heheng
