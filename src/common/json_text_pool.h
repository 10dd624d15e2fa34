#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace heheng {

class JsonArena;

// Whether two texts of n bytes are equal, eight bytes at a time (the last
// eight overlapping the ones before): names are short, and a call of
// memcmp costs more than comparing them here.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    std::uint64_t x, y;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
}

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

}  // namespace heheng
