// Gray and Negative: per-pixel colour kernels.
#include <cstring>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::PrepareSameSize;
using kernels::SameSizeKernel;

namespace {

// The pixel rules over whole blocks; src and dst may be the same pixels, since each output pixel
// is written after its own input pixel is read and no other.
void Gray(const ConstDib32View& src, const Dib32View& dst) {
    ParallelRows(src.height, src.width, [&](std::int32_t first, std::int32_t last) {
        for (std::int32_t y = first; y < last; ++y) {
            const std::uint32_t* s = src.Row(y);
            std::uint32_t* d = dst.Row(y);
            for (std::int32_t x = 0; x < src.width; ++x) {
                const std::uint32_t p = s[x];
                // The weights add up to just under 1 as doubles, so the order of the additions
                // decides which grey values lose a step; keep blue + green first, then red.
                const double g = static_cast<double>(p & 0xFF) * 0.11 +
                                 static_cast<double>((p >> 8) & 0xFF) * 0.59 +
                                 static_cast<double>((p >> 16) & 0xFF) * 0.3;
                const auto v = static_cast<std::uint32_t>(g);
                d[x] = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
            }
        }
    });
}

void Negative(const ConstDib32View& src, const Dib32View& dst) {
    // Rows are contiguous in both blocks, so the pixels can be walked as one run.
    const std::int64_t count = std::int64_t{src.width} * src.height;
    ParallelRows(src.height, src.width, [&](std::int32_t first, std::int32_t last) {
        const std::int64_t begin = count * first / src.height, end = count * last / src.height;
        for (std::int64_t i = begin; i < end; ++i) dst.bits[i] = src.bits[i] ^ 0x00FFFFFFu;
    });
}

DibPtr Copying(const std::uint8_t* dib, void (*rule)(const ConstDib32View&, const Dib32View&)) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    rule(io.src, io.dst);
    return std::move(io.out);
}

bool InPlace(std::uint8_t* dib, void (*rule)(const ConstDib32View&, const Dib32View&)) {
    if (!kernels::IsKernelInput(dib)) return false;
    rule(ConstView32(dib), View32(dib));
    return true;
}

}  // namespace

DibPtr GrayDib(const std::uint8_t* dib) { return Copying(dib, &Gray); }
DibPtr NegativeDib(const std::uint8_t* dib) { return Copying(dib, &Negative); }
bool GrayDibInPlace(std::uint8_t* dib) { return InPlace(dib, &Gray); }
bool NegativeDibInPlace(std::uint8_t* dib) { return InPlace(dib, &Negative); }

}  // namespace mirabel
