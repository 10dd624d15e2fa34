#include "common/share_out.h"

#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

namespace heheng {

size_t share_out_parts(size_t count, size_t least) {
    const size_t others = static_cast<size_t>(std::max(1, QThread::idealThreadCount()) - 1);
    return std::min(others, count / std::max<size_t>(least, 1)) + 1;
}

size_t share_out(size_t count, size_t least, const std::function<void(size_t, size_t, size_t)>& work) {
    const size_t parts = share_out_parts(count, least);
    const size_t threads = parts - 1;
    const size_t share = count / parts;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work, t, t * share, (t + 1) * share);
    work(threads, threads * share, count);
    for (std::thread& worker : workers) worker.join();
    return parts;
}

}  // namespace heheng
