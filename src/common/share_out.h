#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace heheng {

// The parts that share_out splits [0, count) into, for work worth a thread
// per `min_share` items: part p is [bounds[p], bounds[p + 1]). As many parts
// as there are cores for, never more than count / min_share + 1 nor more
// than count; one part when there is nothing or too little to share.
std::vector<size_t> share_bounds(size_t count, size_t min_share);

// Runs work(k) for each k in [0, count): the first on this thread, each
// other on a thread of its own (on this thread when no thread can be
// started), and returns when all have ended.
void run_each(size_t count, const std::function<void(size_t)>& work);

// Runs work(part, begin, end) for each part of `bounds` (as share_bounds
// gives them), through run_each.
void run_shared(const std::vector<size_t>& bounds, const std::function<void(size_t, size_t, size_t)>& work);

// run_shared over share_bounds(count, min_share); returns the number of
// parts.
size_t share_out(size_t count, size_t min_share, const std::function<void(size_t, size_t, size_t)>& work);

}  // namespace heheng
