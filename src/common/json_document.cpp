/*
 * Keeps a root value and the arena its data lives in together through copies, moves and handovers.
 * The root is a plain handle that frees nothing, so whenever the arena changes hands the root left
 * behind is reset to null.
 */
#include "common/json_document.h"

#include <utility>

namespace heheng {

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
    if (this != &other) {
        // Copying into a fresh arena first leaves this document unchanged if the copy throws.
        JsonArena arena;
        const JsonValue root = json_copy(other.root_, &arena);
        arena_ = std::move(arena);
        root_ = root;
    }
    return *this;
}

JsonDocument::JsonDocument(JsonDocument&& other) noexcept
    : arena_(std::move(other.arena_)), root_(other.root_) {
    other.root_ = JsonValue();
}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    if (this != &other) {
        arena_ = std::move(other.arena_);
        root_ = other.root_;
        other.root_ = JsonValue();
    }
    return *this;
}

JsonDocument JsonDocument::object() {
    JsonDocument doc;
    doc.root().make_object();
    return doc;
}

// Frees the blocks held so far, so handles into the old content must not be used afterwards.
void JsonDocument::adopt(JsonArena&& arena, const JsonValue& root) {
    arena_ = std::move(arena);
    root_ = root;
}

// *root is valid only as long as the returned arena, or one that adopts it, is kept.
JsonArena JsonDocument::take_arena(JsonValue* root) {
    *root = root_;
    root_ = JsonValue();
    return std::move(arena_);
}

}  // namespace heheng
