#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "common/json_arena.h"
#include "common/json_value.h"

namespace heheng {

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
    JsonRef at(std::size_t i) { return JsonRef(&value_->payload_.elements[i], arena_); }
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

}  // namespace heheng
