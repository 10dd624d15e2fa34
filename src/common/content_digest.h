#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

namespace heheng {

// A fast 64-bit digest of bytes (XXH64 with seed 0), fed at once or in
// pieces: the same bytes give the same digest however they are split. It
// tells whether a data file still holds the bytes that this copy of the
// program last read or wrote; it is no protection against a file made to
// collide on purpose.
class ContentDigest {
public:
    ContentDigest();

    void add(QByteArrayView bytes);
    // The digest of everything added so far (more may be added after).
    std::uint64_t value() const;

    static std::uint64_t of(QByteArrayView bytes);

private:
    std::uint64_t acc_[4];
    unsigned char pending_[32];
    std::size_t pending_size_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace heheng
