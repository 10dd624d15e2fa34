#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace heheng {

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
    // The bytes that allocate(bytes) takes from a block: `bytes` rounded up
    // to the alignment.
    static constexpr std::size_t footprint(std::size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }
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
    static constexpr std::size_t kAlign = alignof(void*) > 8 ? alignof(void*) : 8;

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

}  // namespace heheng
