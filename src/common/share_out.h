#pragma once

#include <cstddef>
#include <functional>

namespace heheng {

// The most parts that share_out makes of `count` items when each part has
// at least `least` of them.
size_t share_out_parts(size_t count, size_t least);

// Runs work(part, begin, end) over the items [0, count) in
// share_out_parts(count, least) parts of consecutive items, on this thread
// and as many others as there are cores for; parts are numbered in order
// and each is worked on by one thread. Returns once all are done, with the
// number of parts. Few items are worked on here alone, as one part.
size_t share_out(size_t count, size_t least, const std::function<void(size_t, size_t, size_t)>& work);

}  // namespace heheng
