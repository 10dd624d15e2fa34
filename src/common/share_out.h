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

// Runs work(part, begin, end) for each part of `bounds` (as share_bounds
// gives them), the last on this thread and each other one on a thread of
// its own, and returns when all have ended.
void run_shared(const std::vector<size_t>& bounds, const std::function<void(size_t, size_t, size_t)>& work);

// run_shared over share_bounds(count, min_share); returns the number of
// parts.
size_t share_out(size_t count, size_t min_share, const std::function<void(size_t, size_t, size_t)>& work);

}  // namespace heheng
