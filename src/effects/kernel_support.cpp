/*
 * Checks kernel inputs, allocates output blocks and holds the process-wide switch for wide vector
 * code. PrepareSameSize joins the first two: it validates the input, sizes a new block from it and
 * hands back views of both, with a null out as the one sign of failure.
 */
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
// Atomic because kernels read it from inside their row bands, possibly on several threads at once.
std::atomic<bool> g_wideVectors{true};
}  // namespace

void SetKernelThreadCount(int threads) { SetWorkerThreadCount(threads); }
int KernelThreadCount() { return WorkerThreadCount(); }

namespace kernels {

DibPtr NewDib32(std::int32_t width, std::int32_t height) {
    // Widening to 64 bits before multiplying keeps a huge width and height from overflowing past
    // the limit check.
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxImagePixels) return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t size = sizeof(BitmapInfoHeader) + 4 * pixels;
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    void* block = nullptr;
    if (size >= 2 * kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 5 MiB is rounded up to 6 MiB.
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
    // The view comes first because it supplies the output size; if allocation then fails, src is
    // set but dst must not be used.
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

}  // namespace kernels
}  // namespace mirabel
