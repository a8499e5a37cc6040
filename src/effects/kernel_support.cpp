#include "effects/kernel_support.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "effects/kernels.h"

namespace mirabel {

namespace {
std::atomic<int> g_threads{0};
std::atomic<bool> g_wideVectors{true};
// Below this much work per thread, starting a thread costs more than it saves.
constexpr std::int64_t kMinWorkPerThread = 1 << 16;
}  // namespace

void SetKernelThreadCount(int threads) { g_threads.store(threads < 0 ? 0 : threads); }
int KernelThreadCount() { return g_threads.load(); }

namespace kernels {

DibPtr NewDib32(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxImagePixels) return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t size = sizeof(BitmapInfoHeader) + 4 * pixels;
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    void* block = nullptr;
    if (size >= 2 * kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        block = std::aligned_alloc(kHugePage, rounded);
        // Only advice: without huge pages the block works the same.
        if (block) ::madvise(block, rounded, MADV_HUGEPAGE);
    } else {
        block = std::malloc(size);
    }
    if (!block) return nullptr;
    BitmapInfoHeader h{};
    h.biSize = sizeof(BitmapInfoHeader);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = kBiRgb;
    std::memcpy(block, &h, sizeof h);
    return DibPtr(static_cast<std::uint8_t*>(block));
}

void AllowWideVectors(bool allow) { g_wideVectors.store(allow); }
bool WideVectorsAllowed() { return g_wideVectors.load(); }

SameSizeKernel PrepareSameSize(const std::uint8_t* dib) {
    SameSizeKernel k;
    if (!IsKernelInput(dib)) return k;
    k.src = ConstView32(dib);
    k.out = NewDib32(k.src.width, k.src.height);
    if (k.out) k.dst = View32(k.out.get());
    return k;
}

bool IsKernelInput(const std::uint8_t* dib) {
    if (!dib) return false;
    const BitmapInfoHeader h = DibHeader(dib);
    return h.biBitCount == 32 && h.biWidth > 0 && h.biHeight > 0;
}

void ParallelRows(std::int32_t rows, std::int64_t costPerRow,
                  const std::function<void(std::int32_t, std::int32_t)>& body) {
    if (rows <= 0) return;
    std::int64_t threads = KernelThreadCount();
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

}  // namespace kernels
}  // namespace mirabel
