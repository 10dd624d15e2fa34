#include "common/json_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/code_points.h"
#include "common/json_text_pool.h"
#include "common/number_text.h"
#include "common/share_out.h"
#include "common/text_file.h"

namespace heheng {

namespace {

// The two masks let one 64-bit word be tested as eight bytes: kOnes times a byte repeats it in all
// eight places, and kHighs picks the top bit of each place.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// XOR turns a byte equal to b into zero; taking one from zero borrows and sets its top bit, and ~x
// drops bytes whose top bit was set before. For b = 0x22, a byte 0x22 gives 0x00, then 0xFF, so
// the result is non-zero; 0x61 gives 0x43, then 0x42, and adds nothing. A borrow can spill into
// the next byte, so the answer tells that a match exists, not where.
inline bool word_has_byte(std::uint64_t w, unsigned char b) {
    const std::uint64_t x = w ^ (kOnes * b);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Whether any byte of the word is below n (n <= 128).
inline bool word_has_less(std::uint64_t w, unsigned char n) {
    // Taking n from a smaller byte borrows into its top bit, as 0x1F - 0x20 gives 0xFF. The ~w
    // term leaves out bytes from 0x80 up, so the bytes of multi-byte UTF-8 characters are not
    // taken for control characters.
    return ((w - kOnes * n) & ~w & kHighs) != 0;
}

// ---- writing ----

// The text being written: one buffer, grown by doubling (which moves nothing
// for large buffers on the usual allocators), handed over without a copy.
class TextOut {
public:
    void put(char c) {
        need(1);
        *p_++ = c;
    }
    void put(const char* s, size_t n) {
        need(n);
        std::memcpy(p_, s, n);
        p_ += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void spaces(size_t n) {
        need(n);
        std::memset(p_, ' ', n);
        p_ += n;
    }
    void append_double(double d) {
        scratch_.clear();
        append_double_text(&scratch_, d);
        put(scratch_);
    }
    template <typename T>
    void append_integer(T v) {
        // The longest 64-bit values, -9223372036854775808 and 18446744073709551615, take 20
        // characters, so 24 bytes suffice. to_chars writes no terminator; the length comes from
        // r.ptr.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        put(buf, static_cast<size_t>(r.ptr - buf));
    }
    // Cuts the buffer to the bytes written and gives it away. p_ and end_ are not reset, so this
    // has to be the last call on the object.
    QByteArray finish() {
        buffer_.resize(static_cast<qsizetype>(used()));
        return std::move(buffer_);
    }

private:
    void need(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) grow(n);
    }
    size_t used() const { return p_ ? static_cast<size_t>(p_ - buffer_.constData()) : 0; }
    void grow(size_t n) {
        const size_t used = this->used();
        // Takes the largest of what is needed now, twice the present size and 4096. With 4096
        // bytes full and 10000 to add, that is max(14096, 8192, 4096) = 14096, so one step is
        // enough for any n.
        const size_t size = std::max({used + n, static_cast<size_t>(buffer_.size()) * 2, size_t{4096}});
        buffer_.resize(static_cast<qsizetype>(size));
        // resize may move the bytes, so both pointers are set anew from the offset saved before
        // it.
        p_ = buffer_.data() + used;
        end_ = buffer_.data() + size;
    }

    QByteArray buffer_;
    char* p_ = nullptr;
    char* end_ = nullptr;
    std::string scratch_;
};

// Whether a byte of a string may start something that is not copied as it
// is: a quote, a backslash, a control character, or the lead byte 0xED of a
// lone surrogate's stored form.
inline bool may_need_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == 0xED;
}

// Strings are written as their UTF-8; a lone surrogate, which has no UTF-8
// form, as its \u escape with lower-case digits (\ud800).
void write_string(TextOut* out, std::string_view s) {
    out->put('"');
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        // Copy the run of characters that need no escape in one go.
        const char* run = p;
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (word_has_less(w, 0x20) || word_has_byte(w, '"') || word_has_byte(w, '\\') ||
                word_has_byte(w, 0xED))
                break;
            p += 8;
        }
        while (p < end && !may_need_escape(static_cast<unsigned char>(*p))) ++p;
        out->put(run, static_cast<size_t>(p - run));
        if (p >= end) break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        if (c == 0xED) {
            if (end - p >= 2 && static_cast<unsigned char>(p[0]) >= 0xA0) {
                const unsigned unit = 0xD000u | ((static_cast<unsigned char>(p[0]) & 0x3Fu) << 6) |
                                      (static_cast<unsigned char>(p[1]) & 0x3Fu);
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unit);
                out->put(buf, 6);
                p += 2;
            } else {
                out->put(static_cast<char>(c));  // a character of U+D000..U+D7FF
            }
            continue;
        }
        switch (c) {
            case '"':
                out->put("\\\"", 2);
                break;
            case '\\':
                out->put("\\\\", 2);
                break;
            case '\n':
                out->put("\\n", 2);
                break;
            case '\r':
                out->put("\\r", 2);
                break;
            case '\t':
                out->put("\\t", 2);
                break;
            case '\b':
                out->put("\\b", 2);
                break;
            case '\f':
                out->put("\\f", 2);
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out->put(buf, 6);
            }
        }
    }
    out->put('"');
}

void write_scalar(TextOut* out, const JsonValue& v) {
    switch (v.kind()) {
        case JsonKind::Null:
            out->put("null", 4);
            break;
        case JsonKind::Boolean:
            if (v.boolean())
                out->put("true", 4);
            else
                out->put("false", 5);
            break;
        case JsonKind::Integer:
            out->append_integer(v.integer());
            break;
        case JsonKind::UnsignedInteger:
            out->append_integer(v.unsigned_integer());
            break;
        case JsonKind::BigInteger:
            out->put(v.big_integer_digits());
            break;
        case JsonKind::Real: {
            const double d = v.real();
            if (std::isnan(d))
                out->put("NaN", 3);
            else if (std::isinf(d))
                out->put(d < 0 ? std::string_view("-Infinity") : std::string_view("Infinity"));
            else
                out->append_double(d);
            break;
        }
        case JsonKind::String:
            write_string(out, v.text());
            break;
        default:
            out->put("null", 4);
            break;
    }
}

// depth is the nesting level of v itself. The caller has already written what stands before the
// value, so the opening bracket is not indented; members get one level more, and the closing
// bracket lines up with the line that opened it. For {"a": [1]} the array has depth 1, so its
// element is padded by 4 spaces and its closing bracket by 2. No line break follows the last
// bracket.
void write_indented(TextOut* out, const JsonValue& v, int depth) {
    const size_t pad = static_cast<size_t>(depth + 1) * 2;
    const size_t close_pad = static_cast<size_t>(depth) * 2;
    if (v.is_object()) {
        // An empty container stays on one line; without this case a blank line would stand between
        // its brackets.
        if (v.empty()) {
            out->put("{}", 2);
            return;
        }
        out->put("{\n", 2);
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out->put(",\n", 2);
            first = false;
            out->spaces(pad);
            write_string(out, it.key());
            out->put(": ", 2);
            write_indented(out, it.value(), depth + 1);
        }
        out->put('\n');
        out->spaces(close_pad);
        out->put('}');
    } else if (v.is_array()) {
        if (v.empty()) {
            out->put("[]", 2);
            return;
        }
        out->put("[\n", 2);
        bool first = true;
        for (const JsonValue& e : v) {
            if (!first) out->put(",\n", 2);
            first = false;
            out->spaces(pad);
            write_indented(out, e, depth + 1);
        }
        out->put('\n');
        out->spaces(close_pad);
        out->put(']');
    } else {
        write_scalar(out, v);
    }
}

// Gives one line with a space after each comma and colon, as in {"a": [1, 2]}, the default layout
// of Python's json.dumps. Empty containers need no case of their own: the loop runs zero times and
// leaves {} or [].
void write_compact(TextOut* out, const JsonValue& v) {
    if (v.is_object()) {
        out->put('{');
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out->put(", ", 2);
            first = false;
            write_string(out, it.key());
            out->put(": ", 2);
            write_compact(out, it.value());
        }
        out->put('}');
    } else if (v.is_array()) {
        out->put('[');
        bool first = true;
        for (const JsonValue& e : v) {
            if (!first) out->put(", ", 2);
            first = false;
            write_compact(out, e);
        }
        out->put(']');
    } else {
        write_scalar(out, v);
    }
}

}  // namespace

QByteArray json_dump_indented(const JsonValue& value) {
    TextOut out;
    write_indented(&out, value, 0);
    return out.finish();
}

QByteArray json_dump_compact(const JsonValue& value) {
    TextOut out;
    write_compact(&out, value);
    return out.finish();
}

// The converted document is a temporary that lives until the end of the full expression, so its
// values are still there while the text is being written.
QByteArray json_dump_indented(const ordered_json& value) {
    return json_dump_indented(from_ordered_json(value).value());
}

QByteArray json_dump_compact(const ordered_json& value) {
    return json_dump_compact(from_ordered_json(value).value());
}

namespace {

// A recursive-descent reader of JSON text into values of an arena. It reads
// JSON as RFC 8259 defines it and also the words NaN, Infinity and
// -Infinity, which the writer above produces for non-finite doubles:
// integers become integer values, numbers with a fraction or exponent
// doubles; a repeated member name keeps its first place and takes the last
// value.
class JsonReader {
public:
    JsonReader(const char* begin, const char* end, JsonArena* arena, int max_nesting)
        : begin_(begin), p_(begin), end_(end), arena_(arena), names_(arena), max_nesting_(max_nesting) {}

    // Reads exactly one value with blanks around it. Anything left over is an error, which is also
    // how a run-on word is caught: truex reads as true, and the x is then refused.
    bool read_document(JsonValue* out) {
        skip_space();
        if (!read_value(out, 0)) return false;
        skip_space();
        if (p_ != end_) return fail("多余的内容");
        return true;
    }

    QString error() const { return error_; }

private:
    // A fixed limit on recursion, whatever max_nesting_ allows, so that very deep input ends in an
    // error instead of using up the stack. Values at depths 0 to 1000 are read.
    static constexpr int kMaxDepth = 1000;

    bool fail(const char* what) {
        if (error_.isEmpty()) {
            int line = 1, column = 1;
            for (const char* q = begin_; q < p_ && q < end_; ++q) {
                if (*q == '\n') {
                    ++line;
                    column = 1;
                } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
                    ++column;
                }
            }
            error_ = QStringLiteral("JSON 格式错误：第 %1 行第 %2 列：%3")
                         .arg(line)
                         .arg(column)
                         .arg(QString::fromUtf8(what));
        }
        return false;
    }

    void skip_space() {
        for (;;) {
            // Indentation: eight, four and two spaces at a time.
            while (end_ - p_ >= 8 && std::memcmp(p_, "        ", 8) == 0) p_ += 8;
            if (end_ - p_ >= 4 && std::memcmp(p_, "    ", 4) == 0) p_ += 4;
            if (end_ - p_ >= 2 && p_[0] == ' ' && p_[1] == ' ') p_ += 2;
            if (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
                ++p_;
            else
                return;
        }
    }

    // Leaves p_ untouched when the word is not here, so read_number can go on to digits after
    // trying Infinity.
    bool literal(const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Picks the reader from the first byte. Callers skip blanks beforehand, since a blank here
    // would fall through to read_number and be refused, as any other stray character is.
    bool read_value(JsonValue* out, int depth) {
        if (depth > kMaxDepth) return fail("嵌套层数过多");
        if (p_ >= end_) return fail("缺少值");
        switch (*p_) {
            case '{':
                return read_object(out, depth);
            case '[':
                return read_array(out, depth);
            case '"':
                return read_string(out, false, depth);
            case 't':
                if (literal("true")) {
                    *out = JsonValue::of_bool(true);
                    return true;
                }
                return fail("无法识别的值");
            case 'f':
                if (literal("false")) {
                    *out = JsonValue::of_bool(false);
                    return true;
                }
                return fail("无法识别的值");
            case 'n':
                if (literal("null")) {
                    *out = JsonValue();
                    return true;
                }
                return fail("无法识别的值");
            case 'N':
                if (literal("NaN")) {
                    *out = JsonValue::of_real(std::numeric_limits<double>::quiet_NaN());
                    return true;
                }
                return fail("无法识别的值");
            case 'I':
                if (literal("Infinity")) {
                    *out = JsonValue::of_real(std::numeric_limits<double>::infinity());
                    return true;
                }
                return fail("无法识别的值");
            default:
                return read_number(out);
        }
    }

    // Members and elements are gathered in a buffer of their nesting level
    // (kept from one container to the next, so it rarely grows) and then
    // copied into the arena once, at their exact number.
    // A deque, so that adding a deeper level keeps the shallower ones, which
    // are in use, in place.
    template <typename T>
    static std::vector<T>& level(std::deque<std::vector<T>>* levels, int depth) {
        // Objects and arrays have separate lists but share one depth count: an array at depth 3
        // makes elements_ at least four long even if depths 0 to 2 are objects.
        if (levels->size() <= static_cast<size_t>(depth)) levels->resize(static_cast<size_t>(depth) + 1);
        return (*levels)[static_cast<size_t>(depth)];
    }

    template <typename T>
    T* place(const std::vector<T>& gathered, size_t n) {
        // n is smaller than the gathered count when repeated names were dropped. The raw copy
        // relies on T being trivially copyable, and it belongs to the arena, not to the reader.
        auto* out = static_cast<T*>(arena_->allocate(n * sizeof(T)));
        std::memcpy(static_cast<void*>(out), gathered.data(), n * sizeof(T));
        return out;
    }

    // The container at depth 0 counts as one level, so max_nesting_ = 2 lets [[1]] through and
    // refuses [[[1]]], whose innermost array has depth 2 and would be the third.
    bool nest(int depth) { return depth + 1 <= max_nesting_ || fail("嵌套层数过多"); }

    // Names of one object share their reader's pool: two pooled ones are
    // the same name exactly when they share their bytes.
    static bool same_name(const JsonMember& a, const JsonMember& b) {
        const std::string_view x = a.key(), y = b.key();
        if (x.size() != y.size()) return false;
        if (x.data() == y.data()) return true;
        if (a.key_value().pooled() && b.key_value().pooled()) return false;
        return std::memcmp(x.data(), y.data(), x.size()) == 0;
    }

    bool read_object(JsonValue* out, int depth) {
        if (!nest(depth)) return false;
        ++p_;  // {
        skip_space();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            *out = JsonValue::of_members(nullptr, 0);
            return true;
        }
        std::vector<JsonMember>& gathered = level(&members_, depth);
        gathered.clear();
        if (gather_members(&gathered, depth, nullptr) == Run::Failed) return false;
        *out = object_of(&gathered);
        gathered.clear();
        return true;
    }

    // How a run of members ended: at a fault, at the object's closing brace,
    // or at the first member that begins at or after the stop.
    enum class Run { Failed, Closed, Reached };

    // Reads the members of an object of this depth from the first one's
    // name on, into `gathered`.
    Run gather_members(std::vector<JsonMember>* gathered, int depth, const char* stop) {
        for (;;) {
            skip_space();
            if (p_ >= end_ || *p_ != '"') {
                fail("成员名必须是字符串");
                return Run::Failed;
            }
            // Read in place: deeper levels gather in other buffers.
            const size_t index = gathered->size();
            JsonMember& m = gathered->emplace_back();
            if (!read_name(&m.key_value(), depth, index)) return Run::Failed;
            skip_space();
            if (p_ >= end_ || *p_ != ':') {
                fail("缺少冒号");
                return Run::Failed;
            }
            ++p_;
            skip_space();
            if (!read_value(&m.value(), depth + 1)) return Run::Failed;
            skip_space();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                if (stop) {
                    skip_space();
                    if (p_ >= stop) return Run::Reached;
                }
                continue;
            }
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                return Run::Closed;
            }
            fail("缺少逗号或右花括号");
            return Run::Failed;
        }
    }

public:
    // The object of gathered members, placed in the arena: a repeated name
    // keeps its first place and takes the last value (the members are moved
    // together in place).
    JsonValue object_of(std::vector<JsonMember>* members) {
        std::vector<JsonMember>& gathered = *members;
        size_t unique = 0;
        if (gathered.size() <= kLinearMembers) {
            for (size_t i = 0; i < gathered.size(); ++i) {
                size_t j = 0;
                while (j < unique && !same_name(gathered[j], gathered[i])) ++j;
                if (j < unique)
                    gathered[j].value() = gathered[i].value();
                else
                    gathered[unique++] = gathered[i];
            }
        } else {
            // A large object (the formula store itself) finds repeated names
            // through a hash table of the names placed so far.
            std::unordered_map<std::string_view, size_t> placed;
            placed.reserve(gathered.size());
            for (size_t i = 0; i < gathered.size(); ++i) {
                auto ins = placed.emplace(gathered[i].key(), unique);
                if (ins.second)
                    gathered[unique++] = gathered[i];
                else
                    gathered[ins.first->second].value() = gathered[i].value();
            }
        }
        return JsonValue::of_members(place(gathered, unique), unique);
    }

    // Where the members of a top-level object begin: the first one's name
    // after the opening brace; nullptr for any other text (an empty object,
    // another value, a fault, nesting refused), which one pass reads.
    const char* top_members() {
        skip_space();
        if (p_ >= end_ || *p_ != '{' || max_nesting_ < 1) return nullptr;
        ++p_;
        skip_space();
        return p_ < end_ && *p_ == '"' ? p_ : nullptr;
    }

    // Reads members of the top-level object from a member name at `start`
    // (as one pass reads them there) into `gathered`: up to the first member
    // that begins at or after `stop`, whose place next_member() then tells,
    // or to the object's closing brace and the end of the text (next_member()
    // nullptr). A null `stop` reads to the object's end.
    bool read_top_members(const char* start, const char* stop, std::vector<JsonMember>* gathered) {
        p_ = start;
        const Run run = gather_members(gathered, 0, stop);
        if (run == Run::Failed) return false;
        if (run == Run::Reached) {
            next_member_ = p_;
            return true;
        }
        skip_space();
        if (p_ != end_) return fail("多余的内容");
        return true;
    }
    const char* next_member() const { return next_member_; }

private:
    // Works as read_object does, without names. A closing bracket after a comma reaches
    // read_value, which refuses it, so [1,] is an error.
    bool read_array(JsonValue* out, int depth) {
        if (!nest(depth)) return false;
        ++p_;  // [
        skip_space();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            *out = JsonValue::of_elements(nullptr, 0);
            return true;
        }
        std::vector<JsonValue>& gathered = level(&elements_, depth);
        gathered.clear();
        for (;;) {
            skip_space();
            // The new element stays in place during the nested read, because deeper arrays gather
            // in buffers of their own.
            if (!read_value(&gathered.emplace_back(), depth + 1)) return false;
            skip_space();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                break;
            }
            return fail("缺少逗号或右方括号");
        }
        *out = JsonValue::of_elements(place(gathered, gathered.size()), gathered.size());
        gathered.clear();
        return true;
    }

    static int hex_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Whether a \u escape of a low surrogate follows, without moving.
    bool peek_low_surrogate(unsigned* low) const {
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
        unsigned v = 0;
        for (int i = 2; i < 6; ++i) {
            const int h = hex_value(p_[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<unsigned>(h);
        }
        if (v < 0xDC00 || v > 0xDFFF) return false;
        *low = v;
        return true;
    }

    // p_ moves only after all four digits are read, so an error points at the first of them. Both
    // letter cases count; 00e9 builds 0, 0, 14 and then 233.
    bool read_hex4(unsigned* out) {
        if (end_ - p_ < 4) return fail("\\u 后缺少四位十六进制数");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex_value(p_[i]);
            if (h < 0) return fail("\\u 后缺少四位十六进制数");
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        *out = v;
        return true;
    }

    // Encodes a code point in one to four bytes, each byte after the first carrying six bits.
    // U+4E2D is below 0x10000 and becomes 0xE4, 0xB8, 0xAD. The caller rules out surrogates, which
    // would give malformed UTF-8.
    static void append_utf8(std::string* s, unsigned cp) {
        if (cp < 0x80) {
            s->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Passes the bytes of a string up to its closing quote, a backslash, a
    // control character or the end of the text, checking the UTF-8 of what it
    // passes; false (and the error) for malformed UTF-8.
    bool pass_plain_run() {
        for (;;) {
            // The word step also stops at a byte with its top bit set, because multi-byte
            // characters have to be checked one by one below.
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p_, 8);
                if ((w & kHighs) || word_has_less(w, 0x20) || word_has_byte(w, '"') || word_has_byte(w, '\\'))
                    break;
                p_ += 8;
            }
            // Reaching the end is not an error here; read_string sees p_ at end_ and reports the
            // unclosed string.
            if (p_ >= end_) return true;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20) return true;
            if (c < 0x80) {
                ++p_;
                continue;
            }
            const int n = utf8_sequence_length(reinterpret_cast<const unsigned char*>(p_),
                                               reinterpret_cast<const unsigned char*>(end_));
            if (n == 0) return fail("文本不是有效的 UTF-8");
            p_ += n;
        }
    }

    bool store_text(JsonValue* out, std::string_view text, bool pool) {
        // Lengths are held to what 32 bits can count, 4294967295 bytes; a longer text is refused
        // instead of being cut.
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) return fail("字符串过长");
        bool pooled = false;
        const char* bytes = pool ? names_.intern(text, &pooled) : arena_->copy_text(text);
        *out = JsonValue::of_stored_text(bytes, text.size(), pooled);
        return true;
    }

    // The end of a string without escapes or control characters: its closing
    // quote, else nullptr. Its UTF-8 is not checked.
    const char* plain_string_end(const char* q) const {
        while (end_ - q >= 8) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            if (word_has_less(w, 0x20) || word_has_byte(w, '"') || word_has_byte(w, '\\')) break;
            q += 8;
        }
        while (q < end_ && static_cast<unsigned char>(*q) >= 0x20 && *q != '"' && *q != '\\') ++q;
        return q < end_ && *q == '"' ? q : nullptr;
    }

    // A member name. Records repeat their names in the same order, so below
    // the top level the name last read at the same place of an object of
    // this depth is tried first. A pooled name is the bytes that stood
    // between its quotes (a name with escapes is not pooled), so the same
    // bytes followed by a quote are that name, as checked when first read.
    bool read_name(JsonValue* out, int depth, size_t index) {
        if (depth <= 0 || depth >= kGuessedDepths || index >= kGuessedMembers)
            return read_string(out, true, depth);
        NameGuess& guess = guesses_[depth][index];
        const char* start = p_ + 1;
        if (guess.bytes && static_cast<size_t>(end_ - start) > guess.size && start[guess.size] == '"' &&
            same_bytes(start, guess.bytes, guess.size)) {
            *out = JsonValue::of_stored_text(guess.bytes, guess.size, true);
            p_ = start + guess.size + 1;
            return true;
        }
        if (!read_string(out, true, depth)) return false;
        if (out->pooled()) guess = NameGuess{out->text().data(), out->text().size()};
        return true;
    }

    // Member names below the top level repeat from record to record and are
    // kept once; the top level's names are the formula names. A name the
    // pool holds was checked when it was first read.
    bool read_string(JsonValue* out, bool name, int depth) {
        ++p_;  // opening quote
        const char* start = p_;
        const bool pool = name && depth > 0;
        if (pool) {
            if (const char* close = plain_string_end(p_)) {
                const std::string_view text(start, static_cast<size_t>(close - start));
                if (const char* held = names_.find(text)) {
                    *out = JsonValue::of_stored_text(held, text.size(), true);
                    p_ = close + 1;
                    return true;
                }
            }
        }
        if (!pass_plain_run()) return false;
        if (p_ < end_ && *p_ == '"') {
            ++p_;
            return store_text(out, std::string_view(start, static_cast<size_t>(p_ - 1 - start)),
                              name && depth > 0);
        }
        // With escapes: the text is decoded into the scratch buffer.
        scratch_.assign(start, static_cast<size_t>(p_ - start));
        for (;;) {
            if (p_ >= end_) return fail("字符串没有结束");
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return store_text(out, scratch_, false);
            }
            if (c != '\\') return fail("字符串中有未转义的控制字符");
            ++p_;
            if (p_ >= end_) return fail("字符串没有结束");
            const char e = *p_++;
            switch (e) {
                case '"':
                    scratch_.push_back('"');
                    break;
                case '\\':
                    scratch_.push_back('\\');
                    break;
                case '/':
                    scratch_.push_back('/');
                    break;
                case 'b':
                    scratch_.push_back('\b');
                    break;
                case 'f':
                    scratch_.push_back('\f');
                    break;
                case 'n':
                    scratch_.push_back('\n');
                    break;
                case 'r':
                    scratch_.push_back('\r');
                    break;
                case 't':
                    scratch_.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!read_hex4(&cp)) return false;
                    // A high surrogate and the low one escaped right behind
                    // it are one character. A surrogate without its partner
                    // is kept as that code unit, in its stored form (the
                    // three-byte pattern of its value).
                    unsigned low = 0;
                    if (cp >= 0xD800 && cp <= 0xDBFF && peek_low_surrogate(&low)) {
                        p_ += 6;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(&scratch_, cp);
                    break;
                }
                default:
                    return fail("无效的转义字符");
            }
            const char* run = p_;
            if (!pass_plain_run()) return false;
            scratch_.append(run, static_cast<size_t>(p_ - run));
        }
    }

    // A decimal without an exponent whose digits, read as a whole number,
    // are below 2^53 with at most 22 after the point: that number and the
    // power of ten are exact doubles, so their quotient is the correctly
    // rounded value, the double from_chars reads.
    static bool plain_decimal(const char* digits, const char* point, const char* end, double* out) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (point >= end || *point != '.') return false;
        const std::ptrdiff_t fraction = end - point - 1;
        // For 12.75 the count is 2 + 2, m becomes 1275 and the result is 1275 / 100. For 1.5e3 the
        // count includes the exponent's characters, and the loop below gives up at the e.
        if ((point - digits) + fraction > 15 || fraction > 22) return false;  // 15 digits stay below 2^53
        std::uint64_t m = 0;
        for (const char* q = digits; q < end; ++q) {
            if (q == point) continue;
            if (*q < '0' || *q > '9') return false;  // an exponent
            m = m * 10 + static_cast<std::uint64_t>(*q - '0');
        }
        *out = static_cast<double>(m) / kPowers[fraction];
        return true;
    }

    bool read_number(JsonValue* out) {
        const char* start = p_;
        bool is_float = false;
        bool negative = false;
        if (p_ < end_ && *p_ == '-') {
            negative = true;
            ++p_;
            if (literal("Infinity")) {
                *out = JsonValue::of_real(-std::numeric_limits<double>::infinity());
                return true;
            }
        }
        if (p_ >= end_) return fail("无法识别的值");
        const char* digits_start = p_;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return fail("无法识别的值");
        }
        const char* int_end = p_;
        if (p_ < end_ && *p_ == '.') {
            is_float = true;
            ++p_;
            const char* digits = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return fail("小数点后缺少数字");
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            is_float = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            const char* digits = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return fail("指数缺少数字");
        }
        if (!is_float) {
            if (int_end - digits_start <= 18) {
                // Fits a long long whatever the digits.
                long long v = 0;
                for (const char* q = digits_start; q < int_end; ++q) v = v * 10 + (*q - '0');
                *out = JsonValue::of_int(negative ? -v : v);
                return true;
            }
            long long v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec == std::errc() && r.ptr == p_) {
                *out = JsonValue::of_int(v);
                return true;
            }
            unsigned long long u = 0;
            auto ru = std::from_chars(start, p_, u);
            if (ru.ec == std::errc() && ru.ptr == p_) {
                *out = JsonValue::of_unsigned(u);
                return true;
            }
            // Beyond 64 bits: the integer keeps its digits.
            const std::string_view digits(start, static_cast<size_t>(p_ - start));
            if (digits.size() > std::numeric_limits<std::uint32_t>::max()) return fail("数字过长");
            *out = JsonValue::of_big_integer(arena_->copy_text(digits), digits.size());
            return true;
        }
        double d = 0.0;
        if (plain_decimal(digits_start, int_end, p_, &d)) {
            *out = JsonValue::of_real(negative ? -d : d);
            return true;
        }
        auto rd = std::from_chars(digits_start, p_, d);
        if (rd.ec == std::errc::result_out_of_range) {
            // Beyond the double range: infinity for a magnitude too large, 0
            // for one too small.
            d = out_of_range_decimal(digits_start, p_);
        } else if (rd.ec != std::errc() || rd.ptr != p_) {
            return fail("无法识别的数字");
        }
        *out = JsonValue::of_real(negative ? -d : d);
        return true;
    }

    // Objects up to this many members look for a repeated name linearly.
    static constexpr size_t kLinearMembers = 32;
    // The places of member names that read_name guesses for.
    static constexpr int kGuessedDepths = 8;
    static constexpr size_t kGuessedMembers = 32;
    struct NameGuess {
        const char* bytes = nullptr;  // a pooled name
        size_t size = 0;
    };

    const char* begin_;
    const char* p_;
    const char* end_;
    JsonArena* arena_;
    JsonTextPool names_;
    int max_nesting_;
    QString error_;
    std::string scratch_;
    std::deque<std::vector<JsonMember>> members_;
    std::deque<std::vector<JsonValue>> elements_;
    const char* next_member_ = nullptr;
    NameGuess guesses_[kGuessedDepths][kGuessedMembers];
};

}  // namespace

namespace {

// A text is read in parts from this many bytes a part on, by as many
// threads as there are cores, up to kMostParts.
constexpr size_t kLeastPartBytes = size_t{1} << 20;
constexpr int kMostParts = 12;

int automatic_parts(size_t bytes) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min({cores, static_cast<size_t>(kMostParts), bytes / kLeastPartBytes}));
}

// The program's layout puts each member of the top-level object on a line
// of its own, two spaces in: the first such member name at or after `from`
// (its opening quote), else nullptr. A line break is never inside a
// string, but the guess is still wrong in text of another layout; reading
// the part before it tells.
const char* next_top_member_guess(const char* from, const char* end) {
    while (from < end) {
        const void* line_break = std::memchr(from, '\n', static_cast<size_t>(end - from));
        if (!line_break) return nullptr;
        const char* q = static_cast<const char*>(line_break) + 1;
        if (end - q >= 3 && q[0] == ' ' && q[1] == ' ' && q[2] == '"') return q + 2;
        from = q;
    }
    return nullptr;
}

// A part of the top-level object's members, read into an arena of its own.
struct JsonPart {
    const char* start = nullptr;
    const char* stop = nullptr;  // the next part's start; nullptr for the last part
    JsonArena arena;
    std::vector<JsonMember> members;
    bool read = false;
    const char* next_member = nullptr;  // where reading stopped; nullptr: at the object's end
    QString error;
    std::exception_ptr thrown;
};

void read_part(const char* begin, const char* end, int max_nesting, JsonPart* part) {
    try {
        part->arena.reserve(static_cast<size_t>((part->stop ? part->stop : end) - part->start) + 64);
        JsonReader reader(begin, end, &part->arena, max_nesting);
        part->read = reader.read_top_members(part->start, part->stop, &part->members);
        part->next_member = reader.next_member();
        if (!part->read) part->error = reader.error();
    } catch (...) {
        part->thrown = std::current_exception();
    }
}

// Reads the members of a top-level object in up to `parts` parts, each on
// a thread of its own from a guessed member start on, and joins them. A part
// reads as one pass reads from where one pass reads a member name. The
// first part starts at the first member; a later part's start is right when
// the part before stopped exactly there. Each part whose start is right
// therefore gives one pass's members, or one pass's failure, and the joined
// members are placed as one pass places them (a repeated name keeps its
// first place and takes the last value). False when a guess proved wrong or
// the text does not begin such an object: one pass then reads the text.
bool read_in_parts(const char* begin, const char* end, JsonArena* arena, int max_nesting, int parts,
                   std::optional<JsonValue>* result, QString* error) {
    JsonReader top(begin, end, arena, max_nesting);
    const char* first = top.top_members();
    if (!first) return false;
    std::vector<JsonPart> split(1);
    split.reserve(static_cast<size_t>(parts));
    split[0].start = first;
    const size_t share = static_cast<size_t>(end - first) / static_cast<size_t>(parts);
    for (int i = 1; i < parts; ++i) {
        const char* from = std::max(first + static_cast<size_t>(i) * share, split.back().start + 1);
        const char* guess = next_top_member_guess(from, end);
        if (!guess) break;
        split.back().stop = guess;
        split.emplace_back().start = guess;
    }
    if (split.size() == 1) return false;
    run_each(split.size(), [&](size_t i) { read_part(begin, end, max_nesting, &split[i]); });
    // The parts that one pass reads: up to the one where the object ends or
    // reading failed.
    size_t used = 0;
    for (;;) {
        const JsonPart& part = split[used++];
        if (part.thrown) std::rethrow_exception(part.thrown);
        if (!part.read) {
            if (error) *error = part.error;
            *result = std::nullopt;
            return true;
        }
        if (!part.next_member) break;
        if (part.next_member != part.stop) return false;
    }
    std::vector<JsonMember> members;
    for (size_t i = 0; i < used; ++i) {
        members.insert(members.end(), split[i].members.begin(), split[i].members.end());
        arena->adopt(std::move(split[i].arena));
    }
    *result = top.object_of(&members);
    return true;
}

}  // namespace

std::optional<JsonValue> json_read_into(const char* begin, const char* end, JsonArena* arena, int max_nesting,
                                        QString* error, int parts) {
    if (parts <= 0) parts = automatic_parts(static_cast<size_t>(end - begin));
    if (parts > 1) {
        std::optional<JsonValue> result;
        if (read_in_parts(begin, end, arena, max_nesting, parts, &result, error)) return result;
    }
    arena->reserve(static_cast<size_t>(end - begin) + 64);
    JsonReader reader(begin, end, arena, max_nesting);
    JsonValue root;
    if (!reader.read_document(&root)) {
        if (error) *error = reader.error();
        return std::nullopt;
    }
    return root;
}

std::optional<JsonDocument> json_read(const QByteArray& bytes, QString* error) {
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF")) begin += 3;  // a leading byte-order mark is skipped
    JsonDocument doc;
    JsonArena arena;
    QString reason;
    // INT_MAX leaves kMaxDepth as the only limit. The depth + 1 in nest cannot overflow, since
    // depth stays at or below 1000.
    std::optional<JsonValue> root = json_read_into(begin, end, &arena, INT_MAX, &reason);
    if (!root) {
        // Malformed UTF-8 is named first, wherever it is.
        if (!is_valid_utf8(QByteArrayView(begin, end - begin)))
            reason = QStringLiteral("JSON 格式错误：文本不是有效的 UTF-8");
        if (error) *error = reason;
        return std::nullopt;
    }
    // The arena moves into the document together with the root, whose members or elements lie in
    // it, so both last equally long.
    doc.adopt(std::move(arena), *root);
    return doc;
}

std::optional<ordered_json> json_parse(const QByteArray& bytes, QString* error) {
    std::optional<JsonDocument> doc = json_read(bytes, error);
    if (!doc) return std::nullopt;
    return to_ordered_json(doc->value());
}

namespace {

// ordered_json has no number for an integer beyond 64 bits: such a value
// travels there as a binary value of its digits with this subtype (JSON text
// never reads as a binary value), so that it is written back as it was read.
constexpr std::uint8_t kBigIntegerSubtype = 0x42;

}  // namespace

ordered_json to_ordered_json(const JsonValue& v) {
    switch (v.kind()) {
        case JsonKind::Null:
            return nullptr;
        case JsonKind::Boolean:
            return v.boolean();
        case JsonKind::Integer:
            return v.integer();
        case JsonKind::UnsignedInteger:
            return v.unsigned_integer();
        case JsonKind::BigInteger: {
            const std::string_view digits = v.big_integer_digits();
            return ordered_json::binary(std::vector<std::uint8_t>(digits.begin(), digits.end()),
                                        kBigIntegerSubtype);
        }
        case JsonKind::Real:
            return v.real();
        case JsonKind::String:
            return std::string(v.text());
        case JsonKind::Array: {
            ordered_json out = ordered_json::array();
            for (const JsonValue& e : v) out.push_back(to_ordered_json(e));
            return out;
        }
        case JsonKind::Object: {
            ordered_json out = ordered_json::object();
            for (auto it = v.begin(); it != v.end(); ++it)
                out.get_ref<ordered_json::object_t&>().emplace_back(std::string(it.key()),
                                                                    to_ordered_json(it.value()));
            return out;
        }
    }
    return nullptr;
}

namespace {

void set_from_ordered_json(JsonRef out, const ordered_json& v) {
    switch (v.type()) {
        case ordered_json::value_t::boolean:
            out = v.get<bool>();
            break;
        case ordered_json::value_t::number_integer:
            out = v.get<long long>();
            break;
        case ordered_json::value_t::number_unsigned:
            out = JsonValue::of_unsigned(v.get<unsigned long long>());
            break;
        case ordered_json::value_t::number_float:
            out = v.get<double>();
            break;
        case ordered_json::value_t::string:
            out = std::string_view(v.get_ref<const std::string&>());
            break;
        case ordered_json::value_t::binary: {
            const auto& bytes = v.get_binary();
            if (!bytes.has_subtype() || bytes.subtype() != kBigIntegerSubtype) {
                out = nullptr;
                break;
            }
            const std::string_view digits(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            out.place(JsonValue::of_big_integer(out.arena()->copy_text(digits), digits.size()));
            break;
        }
        case ordered_json::value_t::array:
            out.make_array();
            for (const ordered_json& e : v) set_from_ordered_json(out.append(), e);
            break;
        case ordered_json::value_t::object:
            // Members are appended in order (ordered_json holds each name once).
            out.make_object();
            for (auto it = v.begin(); it != v.end(); ++it) set_from_ordered_json(out[it.key()], it.value());
            break;
        default:
            out = nullptr;
            break;
    }
}

}  // namespace

JsonDocument from_ordered_json(const ordered_json& value) {
    JsonDocument doc;
    set_from_ordered_json(doc.root(), value);
    return doc;
}

// Counts brackets without checking the syntax, skipping those inside strings: {"a": [1, "[["]}
// gives 2. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so none can be mistaken for
// a quote or a bracket.
int json_nesting_depth(const QByteArray& bytes) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : bytes) {
        // escaped lasts for one byte after a backslash, so an escaped quote does not end the
        // string, and the second of two backslashes does not escape what follows.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

// Finds in one pass whether the bytes are well-formed UTF-8 and how deeply brackets nest, without
// building values or checking syntax. Malformed text stops the pass, and json_nesting_depth then
// counts again from the start over all bytes.
JsonTextScan json_scan(const QByteArray& bytes) {
    JsonTextScan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    int depth = 0;
    bool in_string = false;
    while (p < end) {
        // Eight plain bytes at a time: inside a string nothing but a quote, a
        // backslash or a non-ASCII byte matters; outside also the brackets
        // ('[' and ']' become '{' and '}' with bit 0x20 set).
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & kHighs) break;
            if (word_has_byte(w, '"')) break;
            if (in_string) {
                if (word_has_byte(w, '\\')) break;
            } else {
                const std::uint64_t folded = w | (kOnes * 0x20);
                if (word_has_byte(folded, '{') || word_has_byte(folded, '}')) break;
            }
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        // Non-ASCII characters are passed whole after their check, inside strings and outside, so
        // none of their bytes is looked at as syntax.
        if (c >= 0x80) {
            const int n = utf8_sequence_length(p, end);
            if (n == 0) {
                scan.utf8 = false;
                break;
            }
            p += n;
            continue;
        }
        ++p;
        if (in_string) {
            if (c == '\\' && p < end && *p < 0x80)
                ++p;  // an escaped ASCII byte; others are checked next
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{')
            scan.depth = std::max(scan.depth, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    if (!scan.utf8) {
        // The depth is only wanted for well-formed text; finish it anyway.
        scan.depth = json_nesting_depth(bytes);
    }
    return scan;
}

}  // namespace heheng
