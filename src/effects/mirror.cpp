// Mirror kernels: whole pixels moved, nothing interpolated.
#include <algorithm>
#include <cstring>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::PrepareSameSize;
using kernels::SameSizeKernel;

DibPtr MirrorHorizontalDib(const std::uint8_t* dib) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    ParallelRows(src.height, src.width, [&](std::int32_t first, std::int32_t last) {
        // reverse_copy needs ranges that do not overlap, which the separate output block provides.
        for (std::int32_t y = first; y < last; ++y)
            std::reverse_copy(src.Row(y), src.Row(y) + src.width, dst.Row(y));
    });
    // io.out is a member, which return does not move implicitly, so ownership is handed over
    // explicitly.
    return std::move(io.out);
}

DibPtr MirrorVerticalDib(const std::uint8_t* dib) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    // Widened before multiplying: a width of 600,000,000 gives 2,400,000,000 bytes, beyond a
    // signed 32-bit integer.
    const std::size_t rowBytes = std::size_t{4} * static_cast<std::size_t>(src.width);
    ParallelRows(src.height, src.width, [&](std::int32_t first, std::int32_t last) {
        // With height 5, output row 0 takes source row 4 and row 2 takes source row 2.
        for (std::int32_t y = first; y < last; ++y)
            std::memcpy(dst.Row(y), src.Row(src.height - 1 - y), rowBytes);
    });
    return std::move(io.out);
}

bool MirrorHorizontalDibInPlace(std::uint8_t* dib) {
    if (!kernels::IsKernelInput(dib)) return false;
    const Dib32View v = View32(dib);
    ParallelRows(v.height, v.width, [&](std::int32_t first, std::int32_t last) {
        // Each row is reversed within itself, so row order does not matter; an odd width leaves
        // the middle pixel alone.
        for (std::int32_t y = first; y < last; ++y) std::reverse(v.Row(y), v.Row(y) + v.width);
    });
    return true;
}

bool MirrorVerticalDibInPlace(std::uint8_t* dib) {
    if (!kernels::IsKernelInput(dib)) return false;
    const Dib32View v = View32(dib);
    // Each band swaps rows of the top half with their partners in the bottom half.
    ParallelRows(v.height / 2, v.width, [&](std::int32_t first, std::int32_t last) {
        // With height 5, rows 0 and 1 swap with 4 and 3 and row 2 stays; covering all rows would
        // swap each pair twice and undo the mirror.
        for (std::int32_t y = first; y < last; ++y)
            std::swap_ranges(v.Row(y), v.Row(y) + v.width, v.Row(v.height - 1 - y));
    });
    return true;
}

}  // namespace mirabel
