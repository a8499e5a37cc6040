/*
 * Checks that a packed bitmap suits the kernels, pairs it with an output block of equal size, and
 * holds the process-wide switch for wide vector code.
 */
#include "effects/kernel_support.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "effects/kernels.h"

namespace mirabel {

namespace {
std::atomic<bool> g_wideVectors{true};
}  // namespace

namespace kernels {

void AllowWideVectors(bool allow) { g_wideVectors.store(allow); }
bool WideVectorsAllowed() { return g_wideVectors.load(); }

SameSizeKernel PrepareSameSize(const std::uint8_t* dib) {
    SameSizeKernel k;
    // The default result has a null out, so rejected input and failed allocation look the same to
    // the caller.
    if (!IsKernelInput(dib)) return k;
    k.src = ConstView32(dib);
    k.out = CreateUnclearedDib(k.src.width, k.src.height, 32, 0);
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
