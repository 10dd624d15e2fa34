/*
 * Changes JSON values in place, taking any new storage from the arena that the handle carries.
 * Every assignment ends in one step that counts the old value's bytes as abandoned and overwrites
 * the handle's target. Objects and arrays grow by copying their entries to a larger array, while
 * texts and nested containers stay where they are.
 */
#include "common/json_ref.h"

#include <cstring>
#include <new>

#include "common/code_points.h"

namespace heheng {

JsonRef& JsonRef::replace(JsonValue v) {
    arena_->abandon(json_footprint(*value_));
    *value_ = v;
    return *this;
}

JsonRef& JsonRef::operator=(const JsonValue& v) {
    // The copy is complete before the old value is overwritten, so `v` may be part of the value it
    // replaces.
    return replace(json_copy(v, arena_));
}

JsonRef& JsonRef::operator=(std::nullptr_t) {
    return replace(JsonValue());
}

JsonRef& JsonRef::operator=(std::string_view text) {
    return replace(JsonValue::of_stored_text(arena_->copy_text(text), text.size()));
}

JsonRef& JsonRef::operator=(const QString& text) {
    // The temporary bytes live until the end of this statement, by when the arena holds its own
    // copy.
    return *this = std::string_view(stored_bytes(text));
}

void JsonRef::make_object() {
    replace(JsonValue::of_members(nullptr, 0));
}

void JsonRef::make_array() {
    replace(JsonValue::of_elements(nullptr, 0));
}

JsonValue* JsonRef::find(std::string_view key) {
    return const_cast<JsonValue*>(value_->find(key));
}

JsonRef JsonRef::operator[](std::string_view key) {
    if (!value_->is_object()) make_object();
    if (JsonValue* found = find(key)) return JsonRef(found, arena_);
    return JsonRef(&add_member(key)->value(), arena_);
}

// A name that is already present would end up in the object twice.
JsonRef JsonRef::append_member(std::string_view key) {
    if (!value_->is_object()) make_object();
    return JsonRef(&add_member(key)->value(), arena_);
}

JsonMember* JsonRef::add_member(std::string_view key) {
    JsonValue& v = *value_;
    if (v.size_ + 1 > v.capacity()) {
        const std::size_t room = JsonValue::grown_capacity(v.size_ + 1);
        // Handles taken before the growth still point into the old array, so a change made through
        // them no longer reaches this object.
        auto* grown = static_cast<JsonMember*>(arena_->allocate(room * sizeof(JsonMember)));
        if (v.size_) std::memcpy(static_cast<void*>(grown), v.payload_.members, v.size_ * sizeof(JsonMember));
        // The old array is counted at its full capacity, spare slots included, before the value
        // switches to the new one.
        arena_->abandon(JsonArena::footprint(v.capacity() * sizeof(JsonMember)));
        v.payload_.members = grown;
        v.grown_ = true;
    }
    JsonMember* m = new (&v.payload_.members[v.size_])
        JsonMember(JsonValue::of_stored_text(arena_->copy_text(key), key.size()), JsonValue());
    // Raised only once the member is built, so a failed allocation for the name does not leave a
    // half-made entry in the count.
    ++v.size_;
    return m;
}

bool JsonRef::erase(std::string_view key) {
    JsonValue* found = find(key);
    if (!found) return false;
    JsonValue& v = *value_;
    JsonMember* members = v.payload_.members;
    std::size_t i = 0;
    while (&members[i].value() != found) ++i;
    // Counted before the move below, after which `found` points at the following member's value or
    // past the end.
    arena_->abandon(json_footprint(*found) + JsonArena::footprint(key.size()));
    // Closes the gap in order: erasing index 1 of 4 moves two members down. The ranges overlap,
    // hence memmove.
    std::memmove(static_cast<void*>(members + i), members + i + 1, (v.size_ - i - 1) * sizeof(JsonMember));
    --v.size_;
    return true;
}

// Grows like add_member, with the same effect on handles to earlier elements. A value that is not
// an array is dropped first.
JsonRef JsonRef::append() {
    if (!value_->is_array()) make_array();
    JsonValue& v = *value_;
    if (v.size_ + 1 > v.capacity()) {
        const std::size_t room = JsonValue::grown_capacity(v.size_ + 1);
        auto* grown = static_cast<JsonValue*>(arena_->allocate(room * sizeof(JsonValue)));
        if (v.size_) std::memcpy(static_cast<void*>(grown), v.payload_.elements, v.size_ * sizeof(JsonValue));
        arena_->abandon(JsonArena::footprint(v.capacity() * sizeof(JsonValue)));
        v.payload_.elements = grown;
        v.grown_ = true;
    }
    JsonValue* e = new (&v.payload_.elements[v.size_]) JsonValue();
    ++v.size_;
    return JsonRef(e, arena_);
}

}  // namespace heheng
