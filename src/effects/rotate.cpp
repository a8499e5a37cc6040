// Rotation by any whole angle, nearest neighbour. The output pixel (X, Y) samples the source
// at the inverse-rotated position; each coordinate is formed with the same operations, in the
// same order and precision, whether or not parts of it are reused along a row.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::IsKernelInput;
using kernels::Scratch;

namespace {

struct Geometry {
    double c = 1.0, s = 0.0;
    float wc = 0.0f, hc = 0.0f;  // source centre, single precision
    std::int32_t width = 0, height = 0;
};

Geometry MakeGeometry(std::int32_t w, std::int32_t h, int angle) {
    Geometry g;
    const double theta = angle * 0.011111111111111112 * 1.5707963;
    g.c = std::cos(theta);
    g.s = std::sin(theta);
    g.wc = static_cast<float>((w - 1) * 0.5);
    g.hc = static_cast<float>((h - 1) * 0.5);
    const float xs[2] = {-g.wc, static_cast<float>(w) - g.wc};
    const float ys[2] = {-g.hc, static_cast<float>(h) - g.hc};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // Corners in the order (left, top), (right, top), (right, bottom), (left, bottom).
    const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& o : order) {
        const double px = xs[o[0]], py = ys[o[1]];
        const double rx = px * g.c - py * g.s;
        const double ry = px * g.s + py * g.c;
        if (first) {
            minX = maxX = rx;
            minY = maxY = ry;
            first = false;
        } else {
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    }
    g.width = static_cast<std::int32_t>(maxX - minX + 0.5);
    g.height = static_cast<std::int32_t>(maxY - minY + 0.5);
    return g;
}

}  // namespace

RotatedSize RotatedDibSize(std::int32_t width, std::int32_t height, int angle) {
    const Geometry g = MakeGeometry(width, height, angle);
    return {g.width, g.height};
}

DibPtr RotateDib(const std::uint8_t* dib, int angle, std::uint32_t fill) {
    if (!IsKernelInput(dib)) return nullptr;
    const ConstDib32View src = ConstView32(dib);
    const std::int32_t w = src.width, h = src.height;
    const Geometry g = MakeGeometry(w, h, angle);
    // Every pixel is written: turned from the source or the fill.
    DibPtr out = CreateUnclearedDib(g.width, g.height, 32, 0);
    if (!out) return nullptr;
    const Dib32View dst = View32(out.get());
    // fill is 0x00BBGGRR; pixels are stored blue, green, red, alpha.
    const std::uint32_t blank = ((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF);

    const float cx = static_cast<float>((g.width - 1) * 0.5);
    const float cy = static_cast<float>((g.height - 1) * 0.5);
    Scratch<double> colTerms(static_cast<std::size_t>(g.width) * 2);
    if (!colTerms) return nullptr;
    double* dxc = colTerms.get();
    double* dxs = dxc + g.width;
    for (std::int32_t x = 0; x < g.width; ++x) {
        const float dx = static_cast<float>(x) - cx;
        dxc[x] = dx * g.c;
        dxs[x] = dx * g.s;
    }
    const double wc = g.wc, hc = g.hc;
    // Tiles of 64 x 64 output pixels: at an oblique angle an output row crosses many source
    // rows, and a tile keeps the source pixels it reads within a small, cached area.
    constexpr std::int32_t kTile = 64;
    ParallelRows(g.height, g.width, [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t ty = y0; ty < y1; ty += kTile) {
            const std::int32_t tyEnd = std::min(y1, ty + kTile);
            for (std::int32_t tx = 0; tx < g.width; tx += kTile) {
                const std::int32_t txEnd = std::min(g.width, tx + kTile);
                for (std::int32_t y = ty; y < tyEnd; ++y) {
                    const float dy = cy - static_cast<float>(y);
                    const double dys = dy * g.s, dyc = dy * g.c;
                    std::uint32_t* d = dst.Row(y);
                    for (std::int32_t x = tx; x < txEnd; ++x) {
                        // Truncation toward zero after adding 0.5, as sample positions are defined.
                        const auto sx = static_cast<std::int32_t>(dxc[x] - dys + wc + 0.5);
                        const auto syUp = static_cast<std::int32_t>(dxs[x] + dyc + hc + 0.5);
                        const std::int32_t sy = h - 1 - syUp;
                        d[x] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? src.Row(sy)[sx] : blank;
                    }
                }
            }
        }
    });
    return out;
}

}  // namespace mirabel
