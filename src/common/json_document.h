#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "common/json_arena.h"
#include "common/json_ref.h"
#include "common/json_value.h"

namespace heheng {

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
