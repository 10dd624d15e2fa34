/*
 * Keeps one shared copy of repeated texts in an open-addressing hash table whose bytes live in the
 * arena. Lookup and insertion walk the same probe sequence, starting at the hash, and compare the
 * stored hash and length before any bytes. Entries are never removed, so the first empty slot
 * proves that a text is absent.
 */
#include "common/json_text_pool.h"

#include <cstring>

#include "common/json_arena.h"

namespace heheng {

JsonTextPool::JsonTextPool(JsonArena* arena) : arena_(arena), slots_(1024) {}

std::uint32_t JsonTextPool::hash(std::string_view text) {
    // The length and the first and last eight bytes (or fewer) decide; a
    // miss on a long text with equal ends costs a comparison, never a wrong
    // answer.
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        // The two reads overlap below eight bytes: a text of six is read as bytes 0 to 3 and 2 to
        // 5.
        std::uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x;
        b = y;
    } else if (n > 0) {
        // One to three bytes are covered by the first, middle and last; for two, the second is
        // taken twice.
        a = static_cast<unsigned char>(p[0]) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
    }
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (n * 0x165667B19E3779F9ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h >> 32);
}

const char* JsonTextPool::find(std::string_view text) const {
    if (text.empty()) return nullptr;
    const std::uint32_t h = hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.bytes) return nullptr;
        if (slot.hash == h && slot.size == text.size() && same_bytes(slot.bytes, text.data(), text.size()))
            return slot.bytes;
    }
}

const char* JsonTextPool::intern(std::string_view text, bool* pooled) {
    if (pooled) *pooled = false;
    if (text.empty()) return nullptr;
    const std::uint32_t h = hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.bytes) {
            const char* copy = arena_->copy_text(text);
            // Once 512 texts are held, the copy goes unrecorded: half of the 1024 slots stay
            // empty, so every probe loop ends, and the same text is copied anew each time.
            if (count_ < slots_.size() / 2) {
                slot = Slot{copy, static_cast<std::uint32_t>(text.size()), h};
                ++count_;
                if (pooled) *pooled = true;
            }
            return copy;
        }
        if (slot.hash == h && slot.size == text.size() && same_bytes(slot.bytes, text.data(), text.size())) {
            if (pooled) *pooled = true;
            return slot.bytes;
        }
    }
}

}  // namespace heheng
