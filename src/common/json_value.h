#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace heheng {

class JsonArena;
class JsonTextPool;

// JSON values kept in an arena: a value is 16 bytes, strings and the element
// and member arrays of containers are blocks of the arena that owns them, and
// nothing is freed on its own. Freeing a document or a store gives back its
// few arena blocks at once instead of one heap block per value; a value that
// is replaced stays in the arena as garbage until its owner compacts (copies
// what is alive into a new arena).

// BigInteger: an integer beyond the 64-bit ranges, kept as the digits it
// was read with (and its sign), so that it is written back as it was read.
enum class JsonKind : std::uint8_t {
    Null,
    Boolean,
    Integer,
    UnsignedInteger,
    BigInteger,
    Real,
    String,
    Array,
    Object
};

class JsonMember;

// A JSON value. Scalars are held in the value; strings, arrays and objects
// point into the arena of the document or store that holds the value. Values
// are read through const references; they are changed through a JsonRef.
class JsonValue {
public:
    JsonValue() : payload_{0} {}

    JsonKind kind() const { return kind_; }
    bool is_null() const { return kind_ == JsonKind::Null; }
    bool is_boolean() const { return kind_ == JsonKind::Boolean; }
    // Integers of either sign kind (a value above the signed range reads as unsigned).
    bool is_number_integer() const {
        return kind_ == JsonKind::Integer || kind_ == JsonKind::UnsignedInteger;
    }
    bool is_number_float() const { return kind_ == JsonKind::Real; }
    bool is_big_integer() const { return kind_ == JsonKind::BigInteger; }
    bool is_number() const { return is_number_integer() || is_big_integer() || is_number_float(); }
    bool is_string() const { return kind_ == JsonKind::String; }
    bool is_array() const { return kind_ == JsonKind::Array; }
    bool is_object() const { return kind_ == JsonKind::Object; }

    // The scalar of its kind (valid only for that kind).
    bool boolean() const { return payload_.integer != 0; }
    long long integer() const { return payload_.integer; }
    unsigned long long unsigned_integer() const { return payload_.unsigned_integer; }
    double real() const { return payload_.real; }
    // The bytes of a string in the stored form (code_points.h: UTF-8, a lone
    // surrogate of a \u escape in the three-byte form of its code unit);
    // empty for other kinds.
    std::string_view text() const {
        return kind_ == JsonKind::String ? std::string_view(payload_.text, size_) : std::string_view();
    }
    QString qstring() const;
    // The digits of a big integer, with a leading "-" when it is negative;
    // empty for other kinds.
    std::string_view big_integer_digits() const {
        return kind_ == JsonKind::BigInteger ? std::string_view(payload_.text, size_) : std::string_view();
    }

    // Elements of an array or members of an object; 0 for other kinds.
    std::size_t size() const { return is_array() || is_object() ? size_ : 0; }
    bool empty() const { return size() == 0; }

    // An element of an array (i < size()).
    const JsonValue& operator[](std::size_t i) const { return payload_.elements[i]; }
    const JsonValue& operator[](int i) const { return payload_.elements[i]; }
    // The members of an object, in their order (size() of them).
    const JsonMember* members() const { return is_object() ? payload_.members : nullptr; }
    // The value of a member; nullptr when this is not an object or has no such member.
    const JsonValue* find(std::string_view key) const;
    // find(key) or, when absent, a null value (for reading only).
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }

    // Iterates the elements of an array or the values of an object (whose
    // iterator also gives key()); nothing for other kinds.
    class Iterator {
    public:
        const JsonValue& operator*() const;
        const JsonValue* operator->() const { return &**this; }
        const JsonValue& value() const { return **this; }
        std::string_view key() const;
        Iterator& operator++();
        bool operator==(const Iterator& o) const { return element_ == o.element_ && member_ == o.member_; }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        friend class JsonValue;
        const JsonValue* element_ = nullptr;
        const JsonMember* member_ = nullptr;
    };
    Iterator begin() const;
    Iterator end() const;

    // Same kinds and values, members in the same order: the values write the
    // same text (NaN equals NaN, -0.0 differs from 0.0).
    friend bool operator==(const JsonValue& a, const JsonValue& b);
    friend bool operator!=(const JsonValue& a, const JsonValue& b) { return !(a == b); }

    // Scalar values, for building.
    static JsonValue of_bool(bool b);
    static JsonValue of_int(long long v);
    static JsonValue of_unsigned(unsigned long long v);
    static JsonValue of_real(double v);
    // A big integer whose digits (see big_integer_digits) the caller keeps
    // alive in the same arena.
    static JsonValue of_big_integer(const char* digits, std::size_t size);
    // A string whose bytes the caller keeps alive (in the same arena);
    // `pooled` marks the one copy of a JsonTextPool.
    static JsonValue of_stored_text(const char* bytes, std::size_t size, bool pooled = false);
    // Whether a string is the one copy of its text in a JsonTextPool: two
    // such strings of the same pool are equal exactly when they share bytes.
    bool pooled() const { return kind_ == JsonKind::String && flag_; }
    // Containers over arrays the caller placed in the same arena; `grown`
    // says that the array was allocated with room to spare (growth_capacity).
    static JsonValue of_elements(JsonValue* elements, std::size_t size, bool grown = false);
    static JsonValue of_members(JsonMember* members, std::size_t size, bool grown = false);

    // The room of a container's array: its size when allocated exactly,
    // else the power of two that it was grown to.
    std::size_t capacity() const;
    // The room that an array grows to for `size` elements: the power of two
    // (at least 4) that holds them.
    static std::size_t grown_capacity(std::size_t size) {
        std::size_t p = 4;
        while (p < size) p *= 2;
        return p;
    }

private:
    friend class JsonRef;
    JsonKind kind_ = JsonKind::Null;
    bool grown_ = false;  // arrays and objects: see capacity()
    bool flag_ = false;   // strings: see pooled()
    std::uint32_t size_ = 0;
    // The scalar or the pointer into the arena, by kind_.
    union Payload {
        long long integer;
        unsigned long long unsigned_integer;
        double real;
        const char* text;
        JsonValue* elements;
        JsonMember* members;
    };
    Payload payload_;
};

// A member of an object: its name (a string value) and its value.
class JsonMember {
public:
    JsonMember() = default;
    JsonMember(JsonValue key, JsonValue value) : key_(key), value_(value) {}
    std::string_view key() const { return key_.text(); }
    const JsonValue& key_value() const { return key_; }
    JsonValue& key_value() { return key_; }
    const JsonValue& value() const { return value_; }
    JsonValue& value() { return value_; }

private:
    JsonValue key_;
    JsonValue value_;
};

static_assert(std::is_trivially_copyable_v<JsonValue> && sizeof(JsonValue) == 16,
              "values are copied as bytes and freed with their arena");
static_assert(std::is_trivially_destructible_v<JsonMember>, "members are freed with their arena");

// The text of a key or a string value (bytes in the stored form).
QString qstring_of(std::string_view bytes);

// Deep copy of a value into an arena; member names go through `names` when
// given (a pool of that arena).
JsonValue json_copy(const JsonValue& value, JsonArena* arena, JsonTextPool* names = nullptr);
// The arena bytes that a value's strings and arrays take.
std::size_t json_footprint(const JsonValue& value);

}  // namespace heheng
