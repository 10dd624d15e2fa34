#include "common/share_out.h"

#include <QThread>
#include <algorithm>
#include <thread>

namespace heheng {

std::vector<size_t> share_bounds(size_t count, size_t min_share) {
    const size_t cores = static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
    const size_t parts =
        std::max<size_t>(1, std::min({cores, count / std::max<size_t>(min_share, 1) + 1, count}));
    const size_t share = count / parts;
    std::vector<size_t> bounds(parts + 1);
    for (size_t p = 0; p < parts; ++p) bounds[p] = p * share;
    bounds[parts] = count;
    return bounds;
}

void run_shared(const std::vector<size_t>& bounds, const std::function<void(size_t, size_t, size_t)>& work) {
    const size_t last = bounds.size() - 2;  // the last part, run on this thread
    std::vector<std::thread> workers;
    workers.reserve(last);
    for (size_t p = 0; p < last; ++p) workers.emplace_back(work, p, bounds[p], bounds[p + 1]);
    work(last, bounds[last], bounds[last + 1]);
    for (std::thread& worker : workers) worker.join();
}

size_t share_out(size_t count, size_t min_share, const std::function<void(size_t, size_t, size_t)>& work) {
    const std::vector<size_t> bounds = share_bounds(count, min_share);
    run_shared(bounds, work);
    return bounds.size() - 1;
}

}  // namespace heheng
