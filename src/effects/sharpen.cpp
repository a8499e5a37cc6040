// Sharpen: each channel pushed away from the truncated mean of its eight neighbours.
#include <atomic>
#include <cstring>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::Clamp;
using kernels::PrepareSameSize;
using kernels::SameSizeKernel;
using kernels::Scratch;

// Null means that the output could not be prepared or that a band got no memory for its column
// sums; a partly written result is then dropped with io.
DibPtr SharpenDib(const std::uint8_t* dib, int amount) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    const std::int32_t w = src.width, h = src.height;
    // A whole factor: 0 for amounts below 100, 1 up to 199, 2 above.
    const int f = amount / 100;
    if (f == 0) {
        std::memcpy(dst.bits, src.bits, std::size_t{4} * w * h);
        return std::move(io.out);
    }
    const std::size_t rowChannels = static_cast<std::size_t>(w) * 4;
    std::atomic<bool> allOk{true};
    // Each call covers rows y0 up to but not including y1 with its own sum buffer. Neighbours are
    // read from src, not dst, so no band depends on another's output.
    ParallelRows(h, w, [&](std::int32_t y0, std::int32_t y1) {
        // Column sums of the three rows, with one repeated edge column on either side.
        Scratch<std::int32_t> cols(rowChannels + 8);
        if (!cols) {
            allOk = false;
            return;
        }
        std::int32_t* vs = cols.get();
        auto byteRow = [&](std::int32_t y) {
            return reinterpret_cast<const std::uint8_t*>(src.Row(Clamp(y, 0, h - 1)));
        };
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::uint8_t* up = byteRow(y - 1);
            const std::uint8_t* mid = byteRow(y);
            const std::uint8_t* down = byteRow(y + 1);
            // Sums sit one pixel (four channels) to the right, so vs[i], vs[i + 4] and vs[i + 8]
            // are the same channel in the left, own and right columns.
            for (std::size_t i = 0; i < rowChannels; ++i) vs[i + 4] = up[i] + mid[i] + down[i];
            std::memcpy(vs, vs + 4, 4 * sizeof(std::int32_t));
            std::memcpy(vs + rowChannels + 4, vs + rowChannels, 4 * sizeof(std::int32_t));
            auto* o = reinterpret_cast<std::uint8_t*>(dst.Row(y));
            for (std::size_t i = 0; i < rowChannels; ++i) {
                const std::int32_t c = mid[i];
                const std::int32_t s = vs[i] + vs[i + 4] + vs[i + 8];
                // s includes the centre, so c comes out before dividing by eight. With c = 100 and
                // neighbours of 90, s is 820 and m is 90; v is 110 for f = 1 and 120 for f = 2.
                const std::int32_t m = (s - c) / 8;
                const std::int32_t v = c + f * (c - m);
                o[i] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        }
    });
    if (!allOk) return nullptr;
    return std::move(io.out);
}

}  // namespace mirabel
