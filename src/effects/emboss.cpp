// Emboss: grey relief from the difference with one neighbour.
#include <cmath>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::Clamp;
using kernels::PrepareSameSize;
using kernels::SameSizeKernel;

// Builds a grey relief in which each pixel is its brightness difference from one neighbour, scaled
// by weight and raised by elevation. EmbossDirection turns the angle into a neighbour offset once,
// and EmbossDib applies it to every pixel in bands that write only their own rows.
EmbossOffset EmbossDirection(int angle) {
    // The remainder keeps its sign, so -90 stays negative here and becomes 270 on the next line.
    angle %= 360;
    if (angle < 0) angle += 360;
    switch (angle) {
        case 0:
            return {1, 0};
        case 90:
            return {0, -1};
        case 180:
            return {-1, 0};
        case 270:
            return {0, 1};
        default:
            break;
    }
    const double t = std::tan(angle * 0.017453292222222222);
    // Offsets are top-down, so "up" is dy = -1. trunc(v + 0.5) picks the nearer of the two
    // neighbours that bracket the direction.
    if (angle <= 45 || angle >= 315) return {1, -static_cast<int>(t + 0.5)};
    if (angle <= 134) return {static_cast<int>(1.0 / t + 0.5), -1};
    if (angle <= 224) return {-1, -static_cast<int>(t + 0.5)};
    return {static_cast<int>(1.0 / t + 0.5), 1};
}

DibPtr EmbossDib(const std::uint8_t* dib, int elevation, int weight, int angle) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    const std::int32_t w = src.width, h = src.height;
    const EmbossOffset off = EmbossDirection(angle);
    auto lum = [](std::uint32_t p) {
        return static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
    };
    ParallelRows(h, w, [&](std::int32_t first, std::int32_t last) {
        for (std::int32_t y = first; y < last; ++y) {
            const std::uint32_t* s = src.Row(y);
            // Clamping can make a border pixel its own neighbour; the difference is then 0 and the
            // grey is elevation, limited to 0..255.
            const std::uint32_t* n = src.Row(Clamp(y + off.dy, 0, h - 1));
            std::uint32_t* d = dst.Row(y);
            for (std::int32_t x = 0; x < w; ++x) {
                const int diff = lum(s[x]) - lum(n[Clamp(x + off.dx, 0, w - 1)]);
                // Channel sums 300 and 240 with weight 2 and elevation 128 give 20 * 2 + 128 =
                // 168.
                double v = (diff * 0.3333333333333333) * weight + elevation;
                // Limit before the cast, since a value above 255 would spill into the neighbouring
                // channel's bits.
                v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
                const auto g = static_cast<std::uint32_t>(v);
                d[x] = (s[x] & 0xFF000000u) | (g << 16) | (g << 8) | g;
            }
        }
    });
    return std::move(io.out);
}

}  // namespace mirabel
