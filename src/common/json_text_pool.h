#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace heheng {

class JsonArena;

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
