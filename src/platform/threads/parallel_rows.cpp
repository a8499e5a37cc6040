#include "platform/threads/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace mirabel {

namespace {
std::atomic<int> g_threads{0};
// Below this much work per thread, starting a thread costs more than it saves.
constexpr std::int64_t kMinWorkPerThread = 1 << 16;
}  // namespace

void SetWorkerThreadCount(int threads) { g_threads.store(threads < 0 ? 0 : threads); }
int WorkerThreadCount() { return g_threads.load(); }

void ParallelRows(std::int32_t rows, std::int64_t costPerRow,
                  const std::function<void(std::int32_t, std::int32_t)>& body) {
    if (rows <= 0) return;
    std::int64_t threads = WorkerThreadCount();
    if (threads == 0) {
        const std::int64_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::int64_t work = std::max<std::int64_t>(1, costPerRow) * rows;
        threads = std::min(cores, std::max<std::int64_t>(1, work / kMinWorkPerThread));
    }
    threads = std::min<std::int64_t>(threads, rows);
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    auto bandStart = [&](std::int64_t i) { return static_cast<std::int32_t>(rows * i / threads); };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    std::int64_t next = 1;
    // Band 0 runs on the calling thread; if a thread cannot be started, its band (and every
    // later one) runs here as well.
    try {
        for (; next < threads; ++next) {
            const std::int32_t first = bandStart(next), last = bandStart(next + 1);
            pool.emplace_back([&body, first, last] { body(first, last); });
        }
    } catch (...) {}
    body(bandStart(0), bandStart(1));
    for (std::int64_t i = next; i < threads; ++i) body(bandStart(i), bandStart(i + 1));
    for (auto& t : pool) t.join();
}

}  // namespace mirabel
