#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace heheng {

// JSON values kept in an arena: a value is 16 bytes, strings and the element
// and member arrays of containers are blocks of the arena that owns them, and
// nothing is freed on its own. Freeing a document or a store gives back its
// few arena blocks at once instead of one heap block per value; a value that
// is replaced stays in the arena as garbage until its owner compacts (copies
// what is alive into a new arena).

// A bump allocator over a list of blocks. Blocks never move, so values keep
// their places while the arena grows.
class JsonArena {
public:
    JsonArena() = default;
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;
    JsonArena(JsonArena&& other) noexcept;
    JsonArena& operator=(JsonArena&& other) noexcept;
    ~JsonArena() = default;

    // Room for `bytes` bytes aligned for a pointer.
    void* allocate(std::size_t bytes);
    // A copy of the bytes (not terminated); nullptr for an empty text.
    const char* copy_text(std::string_view text);
    // Makes the next block at least this large (a reader that knows the size
    // of its input asks for it once).
    void reserve(std::size_t bytes);
    // Takes over the blocks of another arena; what they hold keeps its place.
    void adopt(JsonArena&& other);

    // Bytes handed out, and those of them no value refers to any more.
    std::size_t used() const { return used_; }
    std::size_t abandoned() const { return abandoned_; }
    void abandon(std::size_t bytes) { abandoned_ += bytes; }

private:
    struct FreeBlock {
        void operator()(char* p) const;
    };
    std::vector<std::unique_ptr<char, FreeBlock>> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_block_ = 0;  // size of the next block; 0: the default
    std::size_t used_ = 0;
    std::size_t abandoned_ = 0;
};

// big_integer: an integer beyond the 64-bit ranges, kept as the digits it
// was read with (and its sign), so that it is written back as it was read.
enum class JsonKind : std::uint8_t {
    null,
    boolean,
    integer,
    unsigned_integer,
    big_integer,
    real,
    string,
    array,
    object
};

class JsonMember;

// A JSON value. Scalars are held in the value; strings, arrays and objects
// point into the arena of the document or store that holds the value. Values
// are read through const references; they are changed through a JsonRef.
class JsonValue {
public:
    JsonValue() : int_(0) {}

    JsonKind kind() const { return kind_; }
    bool is_null() const { return kind_ == JsonKind::null; }
    bool is_boolean() const { return kind_ == JsonKind::boolean; }
    // Integers of either sign kind (a value above the signed range reads as unsigned).
    bool is_number_integer() const {
        return kind_ == JsonKind::integer || kind_ == JsonKind::unsigned_integer;
    }
    bool is_number_unsigned() const { return kind_ == JsonKind::unsigned_integer; }
    bool is_number_float() const { return kind_ == JsonKind::real; }
    bool is_big_integer() const { return kind_ == JsonKind::big_integer; }
    bool is_number() const { return is_number_integer() || is_big_integer() || is_number_float(); }
    bool is_string() const { return kind_ == JsonKind::string; }
    bool is_array() const { return kind_ == JsonKind::array; }
    bool is_object() const { return kind_ == JsonKind::object; }

    // The scalar of its kind (valid only for that kind).
    bool boolean() const { return int_ != 0; }
    long long integer() const { return int_; }
    unsigned long long unsigned_integer() const { return uint_; }
    double real() const { return real_; }
    // The bytes of a string in the stored form (code_points.h: UTF-8, a lone
    // surrogate of a \u escape in the three-byte form of its code unit);
    // empty for other kinds.
    std::string_view text() const {
        return kind_ == JsonKind::string ? std::string_view(text_, size_) : std::string_view();
    }
    QString qstring() const;
    // The digits of a big integer, with a leading "-" when it is negative;
    // empty for other kinds.
    std::string_view big_integer_digits() const {
        return kind_ == JsonKind::big_integer ? std::string_view(text_, size_) : std::string_view();
    }

    // Elements of an array or members of an object; 0 for other kinds.
    std::size_t size() const { return is_array() || is_object() ? size_ : 0; }
    bool empty() const { return size() == 0; }

    // An element of an array (i < size()).
    const JsonValue& operator[](std::size_t i) const { return elements_[i]; }
    const JsonValue& operator[](int i) const { return elements_[i]; }
    // The members of an object, in their order (size() of them).
    const JsonMember* members() const { return is_object() ? members_ : nullptr; }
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
    bool pooled() const { return kind_ == JsonKind::string && flag_; }
    // Containers over arrays the caller placed in the same arena; `grown`
    // says that the array was allocated with room to spare (growth_capacity).
    static JsonValue of_elements(JsonValue* elements, std::size_t size, bool grown = false);
    static JsonValue of_members(JsonMember* members, std::size_t size, bool grown = false);

    // The room of a container's array: its size when allocated exactly,
    // else the power of two that it was grown to.
    std::size_t capacity() const;

private:
    friend class JsonRef;
    JsonKind kind_ = JsonKind::null;
    bool grown_ = false;  // arrays and objects: see capacity()
    bool flag_ = false;   // strings: see pooled()
    std::uint32_t size_ = 0;
    union {
        long long int_;
        unsigned long long uint_;
        double real_;
        const char* text_;
        JsonValue* elements_;
        JsonMember* members_;
    };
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

// One copy of texts that repeat, such as member names: a text seen before is
// handed out again from the arena instead of being copied anew. Texts in the
// arena are never changed in place, so sharing them is safe. Holds up to 512
// texts; later ones are copied.
class JsonTextPool {
public:
    explicit JsonTextPool(JsonArena* arena);
    // The pool's copy of a text, made now when the text is new (nullptr for
    // an empty text); *pooled tells whether the copy is the pool's own (a
    // full pool hands out plain copies).
    const char* intern(std::string_view text, bool* pooled = nullptr);
    // The pool's copy when it holds the text already, else nullptr.
    const char* find(std::string_view text) const;

private:
    static std::uint32_t hash(std::string_view text);
    struct Slot {
        const char* bytes = nullptr;
        std::uint32_t size = 0;
        std::uint32_t hash = 0;
    };
    JsonArena* arena_;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Deep copy of a value into an arena; member names go through `names` when
// given (a pool of that arena).
JsonValue json_copy(const JsonValue& value, JsonArena* arena, JsonTextPool* names = nullptr);
// The arena bytes that a value's strings and arrays take.
std::size_t json_footprint(const JsonValue& value);

// A value together with the arena it lives in: the handle through which a
// value is changed. A JsonRef into a container's array stays valid until
// that container grows or shrinks.
class JsonRef {
public:
    JsonRef(JsonValue* value, JsonArena* arena) : value_(value), arena_(arena) {}
    // A copy refers to the same value; assigning one JsonRef to another
    // copies the value (see operator= below).
    JsonRef(const JsonRef&) = default;

    const JsonValue& value() const { return *value_; }
    operator const JsonValue&() const { return *value_; }
    const JsonValue* operator->() const { return value_; }
    JsonArena* arena() const { return arena_; }

    // The member of an object; an absent one is added at the end as null.
    // A null value becomes an empty object first; on any other kind of
    // value this replaces it with an empty object.
    JsonRef operator[](std::string_view key);
    JsonRef operator[](const char* key) { return (*this)[std::string_view(key)]; }
    // An element of an array (i < size()).
    JsonRef at(std::size_t i) { return JsonRef(&value_->elements_[i], arena_); }
    // Adds a member at the end without looking for its name, which the
    // caller knows to be absent; the value is null.
    JsonRef append_member(std::string_view key);
    // The value of a member when present.
    JsonValue* find(std::string_view key);
    // Removes a member, keeping the order of the others; false when absent.
    bool erase(std::string_view key);

    // Appends an element (a null value becomes an empty array first) and
    // returns it, null.
    JsonRef append();
    void push_back(const JsonValue& element) { append() = element; }

    // Replaces the value: a copy of another value (which may live anywhere,
    // this arena included), or a scalar.
    JsonRef& operator=(const JsonValue& v);
    JsonRef& operator=(const JsonRef& other) { return *this = other.value(); }
    JsonRef& operator=(std::nullptr_t);
    template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    JsonRef& operator=(T b) {
        return replace(JsonValue::of_bool(b));
    }
    JsonRef& operator=(int v) { return replace(JsonValue::of_int(v)); }
    JsonRef& operator=(long long v) { return replace(JsonValue::of_int(v)); }
    JsonRef& operator=(double v) { return replace(JsonValue::of_real(v)); }
    JsonRef& operator=(std::string_view text);
    JsonRef& operator=(const char* text) { return *this = std::string_view(text); }
    JsonRef& operator=(const QString& text);
    // Replaces the value by one that lives in this arena already, without a copy.
    void place(const JsonValue& v) { replace(v); }
    // An empty object or array.
    void make_object();
    void make_array();

private:
    JsonRef& replace(JsonValue v);
    JsonMember* add_member(std::string_view key);

    JsonValue* value_;
    JsonArena* arena_;
};

// A value that owns its arena: a record being built, a parsed file, a copy.
// Copies are deep; moves keep every value in place.
class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(const JsonValue& value) { root_ = json_copy(value, &arena_); }  // NOLINT: a copy
    JsonDocument(const JsonDocument& other) : JsonDocument(other.value()) {}
    JsonDocument& operator=(const JsonDocument& other);
    JsonDocument(JsonDocument&& other) noexcept;
    JsonDocument& operator=(JsonDocument&& other) noexcept;
    ~JsonDocument() = default;

    // Scalars and texts.
    JsonDocument(std::nullptr_t) {}  // NOLINT
    template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    JsonDocument(T b) : root_(JsonValue::of_bool(b)) {}                       // NOLINT
    JsonDocument(int v) : root_(JsonValue::of_int(v)) {}                      // NOLINT
    JsonDocument(long long v) : root_(JsonValue::of_int(v)) {}                // NOLINT
    JsonDocument(double v) : root_(JsonValue::of_real(v)) {}                  // NOLINT
    JsonDocument(std::string_view text) { root() = text; }                    // NOLINT
    JsonDocument(const char* text) : JsonDocument(std::string_view(text)) {}  // NOLINT
    JsonDocument(const QString& text) { root() = text; }                      // NOLINT

    static JsonDocument object();
    static JsonDocument array();

    const JsonValue& value() const { return root_; }
    operator const JsonValue&() const { return root_; }
    const JsonValue& operator*() const { return root_; }
    const JsonValue* operator->() const { return &root_; }
    // The handle for building and changing the document.
    JsonRef root() { return JsonRef(&root_, &arena_); }

    // Takes over an arena and a root value that lives in it.
    void adopt(JsonArena&& arena, const JsonValue& root);
    // Hands over the arena and the root (the document is null afterwards).
    JsonArena take_arena(JsonValue* root);

private:
    JsonArena arena_;
    JsonValue root_;
};

}  // namespace heheng
