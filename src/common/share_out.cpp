/*
 * Splits a range into nearly equal parts and runs a callback on each, the caller's own thread
 * taking part 0. share_out computes the bounds, then run_shared turns each part number into its
 * begin and end for run_each.
 */
#include "common/share_out.h"

#include <QThread>
#include <algorithm>
#include <system_error>
#include <thread>

namespace heheng {

std::vector<size_t> share_bounds(size_t count, size_t min_share) {
    const size_t cores = static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
    // With 8 cores, 1000 items and min_share 300 this gives min(8, 4, 1000) = 4 parts. The outer
    // max keeps the divisor below at 1 when count is 0.
    const size_t parts =
        std::max<size_t>(1, std::min({cores, count / std::max<size_t>(min_share, 1) + 1, count}));
    const size_t share = count / parts;
    std::vector<size_t> bounds(parts + 1);
    for (size_t p = 0; p < parts; ++p) bounds[p] = p * share;
    // The last part takes the remainder: 10 items in 4 parts give 0, 2, 4, 6, 10.
    bounds[parts] = count;
    return bounds;
}

void run_each(size_t count, const std::function<void(size_t)>& work) {
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (size_t k = 1; k < count; ++k) {
        try {
            workers.emplace_back(work, k);
        } catch (const std::system_error&) {
            work(k);  // no thread to be had
        }
    }
    if (count > 0) work(0);
    for (std::thread& worker : workers) worker.join();
}

void run_shared(const std::vector<size_t>& bounds, const std::function<void(size_t, size_t, size_t)>& work) {
    // `bounds` must not be empty, or the size would wrap around.
    run_each(bounds.size() - 1, [&](size_t p) { work(p, bounds[p], bounds[p + 1]); });
}

size_t share_out(size_t count, size_t min_share, const std::function<void(size_t, size_t, size_t)>& work) {
    const std::vector<size_t> bounds = share_bounds(count, min_share);
    run_shared(bounds, work);
    return bounds.size() - 1;
}

}  // namespace heheng
