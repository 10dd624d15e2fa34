/*
 * Computes the digest incrementally. add completes a partly filled pending block first, then runs
 * whole 32-byte stripes straight from the input and keeps the remainder. value folds the
 * accumulators, the total length and the pending bytes into a local result, leaving the state as
 * it was.
 */
#include "common/content_digest.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace heheng {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

// r must lie in 1 to 63, as a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

std::uint64_t read64(const unsigned char* p) {
    std::uint64_t v;
    // The pointer may be unaligned, hence memcpy; the little-endian reading keeps the digest equal
    // on every platform.
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v);
}

std::uint32_t read32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

std::uint64_t round(std::uint64_t acc, std::uint64_t input) {
    acc += input * kPrime2;
    acc = rotl(acc, 31);
    return acc * kPrime1;
}

std::uint64_t merge_round(std::uint64_t acc, std::uint64_t value) {
    acc ^= round(0, value);
    return acc * kPrime1 + kPrime4;
}

// One 32-byte stripe into the four accumulators.
void stripe(std::uint64_t* acc, const unsigned char* p) {
    acc[0] = round(acc[0], read64(p));
    acc[1] = round(acc[1], read64(p + 8));
    acc[2] = round(acc[2], read64(p + 16));
    acc[3] = round(acc[3], read64(p + 24));
}

}  // namespace

ContentDigest::ContentDigest() : acc_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, pending_{} {}

void ContentDigest::add(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = static_cast<std::size_t>(bytes.size());
    // An empty view may carry a null pointer, which must not reach memcpy.
    if (n == 0) return;
    total_ += n;
    if (pending_size_ > 0) {
        // With 20 bytes pending and 50 added, 12 complete the block, 32 go through the loop below
        // and 6 stay pending.
        const std::size_t take = std::min(n, sizeof(pending_) - pending_size_);
        std::memcpy(pending_ + pending_size_, p, take);
        pending_size_ += take;
        p += take;
        n -= take;
        if (pending_size_ < sizeof(pending_)) return;
        stripe(acc_, pending_);
        pending_size_ = 0;
    }
    for (; n >= 32; p += 32, n -= 32) stripe(acc_, p);
    std::memcpy(pending_, p, n);
    pending_size_ = n;
}

std::uint64_t ContentDigest::value() const {
    std::uint64_t h;
    // Below 32 bytes no stripe has run and the accumulators hold only their starting values, so
    // they are left out.
    if (total_ >= 32) {
        h = rotl(acc_[0], 1) + rotl(acc_[1], 7) + rotl(acc_[2], 12) + rotl(acc_[3], 18);
        for (const std::uint64_t a : acc_) h = merge_round(h, a);
    } else {
        h = kPrime5;
    }
    h += total_;
    const unsigned char* p = pending_;
    std::size_t n = pending_size_;
    // The tail of at most 31 bytes goes in as eights, then one four, then single bytes: 15 bytes
    // are taken as 8, 4 and 3.
    for (; n >= 8; p += 8, n -= 8) {
        h ^= round(0, read64(p));
        h = rotl(h, 27) * kPrime1 + kPrime4;
    }
    if (n >= 4) {
        h ^= std::uint64_t(read32(p)) * kPrime1;
        h = rotl(h, 23) * kPrime2 + kPrime3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n) {
        h ^= std::uint64_t(*p) * kPrime5;
        h = rotl(h, 11) * kPrime1;
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

std::uint64_t ContentDigest::of(QByteArrayView bytes) {
    ContentDigest digest;
    digest.add(bytes);
    return digest.value();
}

}  // namespace heheng
