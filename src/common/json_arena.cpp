/*
 * Hands out memory by moving a pointer through malloc'ed blocks and frees it only as whole blocks,
 * when the arena is destroyed or assigned over. A request that does not fit starts a new block,
 * and the tail of the old one is counted as used and abandoned. Abandoned bytes are only counted,
 * not reused.
 */
#include "common/json_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace heheng {

namespace {

constexpr std::size_t kFirstBlock = 2048;
constexpr std::size_t kLargestDefaultBlock = std::size_t{1} << 20;

}  // namespace

void JsonArena::FreeBlock::operator()(char* p) const {
    std::free(p);
}

// The raw pointers must be reset by hand: left as they were, `other` would go on allocating from
// blocks it no longer owns.
JsonArena::JsonArena(JsonArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      next_(other.next_),
      end_(other.end_),
      next_block_(other.next_block_),
      used_(other.used_),
      abandoned_(other.abandoned_) {
    other.blocks_.clear();
    other.next_ = other.end_ = nullptr;
    other.next_block_ = other.used_ = other.abandoned_ = 0;
}

JsonArena& JsonArena::operator=(JsonArena&& other) noexcept {
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        next_ = other.next_;
        end_ = other.end_;
        next_block_ = other.next_block_;
        used_ = other.used_;
        abandoned_ = other.abandoned_;
        other.blocks_.clear();
        other.next_ = other.end_ = nullptr;
        other.next_block_ = other.used_ = other.abandoned_ = 0;
    }
    return *this;
}

void JsonArena::reserve(std::size_t bytes) {
    // Rounding each request up keeps next_ aligned for the one after it: 13 bytes take 16.
    bytes = footprint(bytes);
    if (static_cast<std::size_t>(end_ - next_) >= bytes) return;
    // The rest of the current block is never handed out.
    const std::size_t rest = static_cast<std::size_t>(end_ - next_);
    used_ += rest;
    abandoned_ += rest;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) throw std::bad_alloc();
    blocks_.emplace_back(block);
    next_ = block;
    end_ = block + bytes;
}

void* JsonArena::allocate(std::size_t bytes) {
    bytes = footprint(bytes);
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        std::size_t size = next_block_ ? next_block_ : kFirstBlock;
        // Default sizes double from 2048 up to 1 MiB. A larger request gets a block of its own
        // size without changing this sequence: 5000 bytes asked first take a 5000-byte block, and
        // the next default is 4096.
        next_block_ = std::min(size * 2, std::max(kLargestDefaultBlock, size));
        reserve(std::max(size, bytes));
    }
    void* p = next_;
    next_ += bytes;
    used_ += bytes;
    return p;
}

const char* JsonArena::copy_text(std::string_view text) {
    if (text.empty()) return nullptr;
    char* p = static_cast<char*>(allocate(text.size()));
    std::memcpy(p, text.data(), text.size());
    return p;
}

void JsonArena::adopt(JsonArena&& other) {
    if (&other == this) return;
    // next_ and end_ stay in this arena's own current block, so the unused tail of the other's
    // block is counted as abandoned below.
    for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
    const std::size_t rest = static_cast<std::size_t>(other.end_ - other.next_);
    used_ += other.used_ + rest;
    abandoned_ += other.abandoned_ + rest;
    other = JsonArena();
}

}  // namespace heheng
