/*
 * Builds, reads, compares and copies JSON values whose strings and containers are pointers into an
 * arena. The factories set the kind together with the matching payload and keep the pointers they
 * are given, so those blocks must outlive the value. Lookup by name and iteration accept any kind,
 * giving null or nothing where they do not apply. Comparison, copying and footprint recurse once
 * per nesting level, so their stack use grows with the depth of the value.
 */
#include "common/json_value.h"

#include <cmath>
#include <cstring>
#include <new>

#include "common/json_arena.h"
#include "common/json_text_pool.h"

namespace heheng {

namespace {

const JsonValue& null_value() {
    static const JsonValue null;
    return null;
}

}  // namespace

JsonValue JsonValue::of_bool(bool b) {
    JsonValue v;
    v.kind_ = JsonKind::Boolean;
    v.payload_.integer = b ? 1 : 0;
    return v;
}

JsonValue JsonValue::of_int(long long i) {
    JsonValue v;
    v.kind_ = JsonKind::Integer;
    v.payload_.integer = i;
    return v;
}

JsonValue JsonValue::of_unsigned(unsigned long long u) {
    JsonValue v;
    v.kind_ = JsonKind::UnsignedInteger;
    v.payload_.unsigned_integer = u;
    return v;
}

JsonValue JsonValue::of_real(double d) {
    JsonValue v;
    v.kind_ = JsonKind::Real;
    v.payload_.real = d;
    return v;
}

JsonValue JsonValue::of_big_integer(const char* digits, std::size_t size) {
    JsonValue v;
    v.kind_ = JsonKind::BigInteger;
    // The size field has 32 bits, so a text or container must stay below 2^32 bytes or entries.
    v.size_ = static_cast<std::uint32_t>(size);
    v.payload_.text = digits;
    return v;
}

JsonValue JsonValue::of_stored_text(const char* bytes, std::size_t size, bool pooled) {
    JsonValue v;
    v.kind_ = JsonKind::String;
    v.flag_ = pooled;
    v.size_ = static_cast<std::uint32_t>(size);
    v.payload_.text = bytes;
    return v;
}

JsonValue JsonValue::of_elements(JsonValue* elements, std::size_t size, bool grown) {
    JsonValue v;
    v.kind_ = JsonKind::Array;
    v.grown_ = grown;
    v.size_ = static_cast<std::uint32_t>(size);
    v.payload_.elements = elements;
    return v;
}

JsonValue JsonValue::of_members(JsonMember* members, std::size_t size, bool grown) {
    JsonValue v;
    v.kind_ = JsonKind::Object;
    v.grown_ = grown;
    v.size_ = static_cast<std::uint32_t>(size);
    v.payload_.members = members;
    return v;
}

std::size_t JsonValue::capacity() const {
    if (!is_array() && !is_object()) return 0;
    // The room is derived from the current size, not stored: a grown array of 5 has room for 8, an
    // exact one for 5. A block marked grown must really be that large.
    return grown_ ? grown_capacity(size_) : size_;
}

QString JsonValue::qstring() const {
    return kind_ == JsonKind::String ? qstring_of(text()) : QString();
}

QString qstring_of(std::string_view bytes) {
    // The stored form of a lone surrogate (ED A0..BF 80..BF) is its code
    // unit; the bytes around it are UTF-8, decoded by Qt (which makes any
    // malformed bytes U+FFFD).
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    QString out;
    size_t run = 0;
    for (size_t i = 0; i < n;) {
        const void* hit = std::memchr(p + i, 0xED, n - i);
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - p);
        i = at + 1;
        // The length test comes first so that the next two bytes are read only when they exist. ED
        // 9F BF is ordinary UTF-8 (U+D7FF) and fails the A0 test; such bytes stay in the current
        // run and are decoded with it.
        if (at + 2 >= n || p[at + 1] < 0xA0 || p[at + 1] > 0xBF || (p[at + 2] & 0xC0) != 0x80) continue;
        out += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(at - run));
        // ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800, and ED BF BF gives 0xDFFF.
        out += QChar(static_cast<char16_t>(0xD000 | ((p[at + 1] & 0x3F) << 6) | (p[at + 2] & 0x3F)));
        run = i = at + 3;
    }
    // After a surrogate, run is at least 3, so 0 means that none was found and the whole text is
    // decoded in one call.
    if (run == 0) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(n));
    out += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(n - run));
    return out;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (std::uint32_t i = 0; i < size_; ++i) {
        const JsonValue& k = payload_.members[i].key_value();
        // An empty name may have a null pointer, as the text pool hands out, and memcmp must not
        // be given one even for zero bytes.
        if (k.size_ == key.size() &&
            (key.empty() || std::memcmp(k.payload_.text, key.data(), key.size()) == 0))
            return &payload_.members[i].value();
    }
    return nullptr;
}

// The null for a missing member can itself be looked into, so v["a"]["b"] without an "a" is again
// null. All such lookups share one static value.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = find(key);
    return v ? *v : null_value();
}

// At most one of the two pointers is set, and member_ decides which; an end or default iterator
// must not be dereferenced.
const JsonValue& JsonValue::Iterator::operator*() const {
    return member_ ? member_->value() : *element_;
}

std::string_view JsonValue::Iterator::key() const {
    return member_ ? member_->key() : std::string_view();
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    if (member_)
        ++member_;
    else
        ++element_;
    return *this;
}

// For scalars and empty containers both pointers stay null here and in end(), so the two compare
// equal and a loop runs zero times.
JsonValue::Iterator JsonValue::begin() const {
    Iterator it;
    if (is_array() && size_) it.element_ = payload_.elements;
    if (is_object() && size_) it.member_ = payload_.members;
    return it;
}

JsonValue::Iterator JsonValue::end() const {
    Iterator it;
    if (is_array() && size_) it.element_ = payload_.elements + size_;
    if (is_object() && size_) it.member_ = payload_.members + size_;
    return it;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    // Kinds are compared before values, so the integer 1 differs from the real 1.0 and from an
    // unsigned 1.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case JsonKind::Null:
            return true;
        case JsonKind::Boolean:
            return a.boolean() == b.boolean();
        case JsonKind::Integer:
            return a.integer() == b.integer();
        case JsonKind::UnsignedInteger:
            return a.unsigned_integer() == b.unsigned_integer();
        case JsonKind::BigInteger:
            return a.big_integer_digits() == b.big_integer_digits();
        case JsonKind::Real:
            // A NaN is unequal even to itself under ==, so it is settled first; signbit then
            // separates -0.0 from 0.0, which == treats as equal.
            if (std::isnan(a.real()) || std::isnan(b.real()))
                return std::isnan(a.real()) && std::isnan(b.real());
            return a.real() == b.real() && std::signbit(a.real()) == std::signbit(b.real());
        case JsonKind::String:
            return a.text() == b.text();
        case JsonKind::Array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return false;
            return true;
        case JsonKind::Object:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a.members()[i].key() != b.members()[i].key() ||
                    a.members()[i].value() != b.members()[i].value())
                    return false;
            return true;
    }
    return false;
}

JsonValue json_copy(const JsonValue& value, JsonArena* arena, JsonTextPool* names) {
    switch (value.kind()) {
        case JsonKind::String: {
            const std::string_view text = value.text();
            return JsonValue::of_stored_text(arena->copy_text(text), text.size());
        }
        case JsonKind::BigInteger: {
            const std::string_view digits = value.big_integer_digits();
            return JsonValue::of_big_integer(arena->copy_text(digits), digits.size());
        }
        case JsonKind::Array: {
            const std::size_t n = value.size();
            // The block is raw memory, so each element is constructed in place. It holds exactly n
            // elements, so the copy is not marked grown and spare room in the source is dropped.
            auto* elements = n ? static_cast<JsonValue*>(arena->allocate(n * sizeof(JsonValue))) : nullptr;
            for (std::size_t i = 0; i < n; ++i)
                new (&elements[i]) JsonValue(json_copy(value[i], arena, names));
            return JsonValue::of_elements(elements, n);
        }
        case JsonKind::Object: {
            const std::size_t n = value.size();
            auto* members = n ? static_cast<JsonMember*>(arena->allocate(n * sizeof(JsonMember))) : nullptr;
            for (std::size_t i = 0; i < n; ++i) {
                const JsonMember& m = value.members()[i];
                const std::string_view key = m.key();
                // With a pool, equal names share bytes. The pool must draw on this same arena, or
                // the names would not share the lifetime of the copy. The key is not marked pooled
                // in either case.
                const char* key_copy = names ? names->intern(key) : arena->copy_text(key);
                new (&members[i]) JsonMember(JsonValue::of_stored_text(key_copy, key.size()),
                                             json_copy(m.value(), arena, names));
            }
            return JsonValue::of_members(members, n);
        }
        default:
            // The remaining kinds hold their data in the value itself, so copying its 16 bytes is
            // enough.
            return value;
    }
}

std::size_t json_footprint(const JsonValue& value) {
    // Member names are left out: most are shared through a text pool.
    switch (value.kind()) {
        case JsonKind::String:
            return JsonArena::footprint(value.text().size());
        case JsonKind::BigInteger:
            return JsonArena::footprint(value.big_integer_digits().size());
        case JsonKind::Array: {
            // Spare room counts too: a grown array of 5 elements asks for the footprint of 8 * 16
            // = 128 bytes, while the loop visits just the 5.
            std::size_t bytes = JsonArena::footprint(value.capacity() * sizeof(JsonValue));
            for (const JsonValue& e : value) bytes += json_footprint(e);
            return bytes;
        }
        case JsonKind::Object: {
            std::size_t bytes = JsonArena::footprint(value.capacity() * sizeof(JsonMember));
            for (const JsonValue& v : value) bytes += json_footprint(v);
            return bytes;
        }
        default:
            return 0;
    }
}

}  // namespace heheng
