/*
 * Computes the expected image of a filter from its input, using plain loops in place of any
 * shortcut. Box blur, sharpen and emboss read beyond the picture by clamping coordinates to the
 * nearest edge pixel, while the Gaussian drops outside taps and divides by the weight that is
 * left. Results are written to a separate image, so a pixel is never computed from an already
 * filtered one. Tests compare pixels exactly, so the points where fractions are cut off and the
 * order of floating-point operations belong to the formulas. The functions keep no changing state
 * and can be called in any order.
 */
#include "kernel_reference.h"

#include <algorithm>
#include <cmath>

namespace mirabel::test {
namespace {

int ClampInt(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

// Limits the window to the shorter side of the picture and then makes it odd, so that it has a
// centre pixel: size 50 on a 2 x 9 image gives 2, then 1. Size 0 gives -1, so callers must handle
// results below 1.
int WindowSize(const Image& in, int size) {
    int k = std::min({size, in.width, in.height});
    if (k % 2 == 0) k -= 1;
    return k;
}

}  // namespace

Image RefBlur(const Image& in, int size) {
    const int k = std::max(1, WindowSize(in, size)), h = k / 2;
    Image out = MakeImage(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int ch[4];
            for (int c = 0; c < 4; ++c) {
                long sum = 0;
                for (int dy = -h; dy <= h; ++dy)
                    for (int dx = -h; dx <= h; ++dx)
                        sum += Channel(in.At(ClampInt(x + dx, 0, in.width - 1),
                                             ClampInt(y + dy, 0, in.height - 1)),
                                       c);
                // The divisor is the full k x k even at the borders, because a clamped coordinate
                // counts its edge pixel again. Integer division drops the fraction: 12 / 9 gives
                // 1.
                ch[c] = static_cast<int>(sum / (k * k));
            }
            out.At(x, y) = Pack(ch[0], ch[1], ch[2], ch[3]);
        }
    return out;
}

Image RefGaussian(const Image& in, int size) {
    const int k = WindowSize(in, size);
    int r = (k - 1) / 2;
    // Windows of 1 still blur with radius 1, so sizes 1, 2 and 3 give the same result.
    if (r == 0) r = 1;
    // Sigma is a third of the radius, so the outermost tap weighs about exp(-4.5) of the centre
    // whatever the radius.
    const double sigma = r * 0.3333333333333333;
    std::vector<double> w(2 * r + 1);
    double total = 0;
    for (int d = -r; d <= r; ++d) {
        w[d + r] = d == 0 ? 1.0 : std::exp(-d * d * 0.5 / (sigma * sigma));
    }
    for (int d = -r; d <= r; ++d) total += w[d + r];
    for (int d = -r; d <= r; ++d) w[d + r] /= total;

    const int W = in.width, H = in.height;
    std::vector<double> planes[4], vert[4];
    for (int c = 0; c < 4; ++c) {
        planes[c].assign(static_cast<std::size_t>(W) * H, 0.0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double sum = 0, ws = 0;
                for (int d = -r; d <= r; ++d) {
                    if (x + d < 0 || x + d >= W) continue;
                    sum += w[d + r] * Channel(in.At(x + d, y), c);
                    ws += w[d + r];
                }
                // Near a border ws is below 1, and dividing by it keeps a flat area flat. It can't
                // be zero, since the centre tap is always inside. The value stays a double, so
                // nothing is rounded between the two passes.
                planes[c][static_cast<std::size_t>(y) * W + x] = sum / ws;
            }
    }
    Image out = MakeImage(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int ch[4];
            for (int c = 0; c < 4; ++c) {
                double sum = 0, ws = 0;
                for (int d = -r; d <= r; ++d) {
                    if (y + d < 0 || y + d >= H) continue;
                    sum += w[d + r] * planes[c][static_cast<std::size_t>(y + d) * W + x];
                    ws += w[d + r];
                }
                ch[c] = static_cast<int>(sum / ws);
            }
            out.At(x, y) = Pack(ch[0], ch[1], ch[2], ch[3]);
        }
    return out;
}

Image RefSharpen(const Image& in, int amount) {
    // Integer division makes the strength a step function: 0..99 gives 0 and leaves the picture as
    // it was, 100..199 gives 1, 200..255 gives 2.
    const int f = amount / 100;
    Image out = MakeImage(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int ch[4];
            for (int c = 0; c < 4; ++c) {
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        s += Channel(in.At(ClampInt(x + dx, 0, in.width - 1),
                                           ClampInt(y + dy, 0, in.height - 1)),
                                     c);
                const int v = Channel(in.At(x, y), c);
                // s includes the centre, so one copy of v is taken out to leave eight neighbours.
                // At a corner, clamping puts v in the window four times and three copies stay in
                // the mean.
                const int m = (s - v) / 8;
                ch[c] = ClampInt(v + f * (v - m), 0, 255);
            }
            out.At(x, y) = Pack(ch[0], ch[1], ch[2], ch[3]);
        }
    return out;
}

void RefEmbossOffset(int angle, int& dx, int& dy) {
    struct Range {
        int from, to, dx, dy;
    };
    // The ranges are inclusive and adjoin, covering whole degrees from 0 to 360. Angles outside
    // them fall through to the offset (1, 0).
    static const Range table[] = {{0, 26, 1, 0},     {27, 63, 1, -1},    {64, 134, 0, -1},
                                  {135, 206, -1, 0}, {207, 224, -1, -1}, {225, 243, 1, 1},
                                  {244, 314, 0, 1},  {315, 360, 1, 0}};
    for (const Range& r : table)
        if (angle >= r.from && angle <= r.to) {
            dx = r.dx;
            dy = r.dy;
            return;
        }
    dx = 1;
    dy = 0;
}

Image RefEmboss(const Image& in, int elevation, int weight, int angle) {
    int ox, oy;
    RefEmbossOffset(angle, ox, oy);
    Image out = MakeImage(in.width, in.height);
    auto lum = [](std::uint32_t p) { return Channel(p, 0) + Channel(p, 1) + Channel(p, 2); };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const std::uint32_t p = in.At(x, y);
            const std::uint32_t n =
                in.At(ClampInt(x + ox, 0, in.width - 1), ClampInt(y + oy, 0, in.height - 1));
            const int d = lum(p) - lum(n);
            double v = (d * 0.3333333333333333) * weight + elevation;
            // Clamping comes before the cast, so the grey level always fits a byte. A border pixel
            // whose neighbour clamps to itself has d = 0 and gets the elevation.
            v = std::max(0.0, std::min(255.0, v));
            const int g = static_cast<int>(v);
            out.At(x, y) = Pack(g, g, g, Channel(p, 3));
        }
    return out;
}

Image RefSunspot(const Image& in, int horizontal, int vertical, int brightness) {
    const int w = in.width, h = in.height;
    const int cx = (w - 1) * horizontal / 100;
    // The vertical percentage counts upwards from the last row: 0 gives h - 1 and 100 gives row 0.
    // This is floating-point, unlike cx, so 80 percent of 101 rows gives 19.999... and then 19.
    const int cy = static_cast<int>((1.0 - vertical * 0.01) * (h - 1));
    auto sq = [](long v) { return v * v; };
    // Squared distance from the light to the farthest corner. For percentages within 0..100 no
    // pixel lies farther away, so the gain runs from full brightness down to 0. D is 0 just for a
    // 1 x 1 picture, which takes the full brightness instead of dividing by zero.
    const long D = std::max({sq(cx) + sq(cy), sq(w - 1 - cx) + sq(cy),
                             sq(w - 1 - cx) + sq(h - 1 - cy), sq(cx) + sq(h - 1 - cy)});
    Image out = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const long d = sq(x - cx) + sq(y - cy);
            const int gain =
                D == 0 ? brightness
                       : static_cast<int>((1.0 - static_cast<double>(d) / D) * brightness);
            const std::uint32_t p = in.At(x, y);
            out.At(x, y) =
                Pack(ClampInt(Channel(p, 0) + gain, 0, 255), ClampInt(Channel(p, 1) + gain, 0, 255),
                     ClampInt(Channel(p, 2) + gain, 0, 255), Channel(p, 3));
        }
    return out;
}

Image RefGray(const Image& in) {
    Image out = in;
    for (auto& p : out.px) {
        const double g = Channel(p, 0) * 0.11 + Channel(p, 1) * 0.59 + Channel(p, 2) * 0.3;
        // The cast truncates, so equal channels can lose a level when the weighted sum ends just
        // under the whole number, as 23 does.
        const int v = static_cast<int>(g);
        p = Pack(v, v, v, Channel(p, 3));
    }
    return out;
}

Image RefNegative(const Image& in) {
    Image out = in;
    for (auto& p : out.px)
        p = Pack(255 - Channel(p, 0), 255 - Channel(p, 1), 255 - Channel(p, 2), Channel(p, 3));
    return out;
}

Image RefRotate(const Image& in, int angle, std::uint32_t fill) {
    const int w = in.width, h = in.height;
    const double theta = angle * 0.011111111111111112 * 1.5707963;
    const double c = std::cos(theta), s = std::sin(theta);
    const float wc = (w - 1) * 0.5f, hc = (h - 1) * 0.5f;
    // The corners span the full w and h, not w - 1 and h - 1, so the bounding box counts whole
    // pixels: 100 x 100 at 45 degrees measures 141.42 and becomes 141.
    const float cornerX[4] = {-wc, w - wc, w - wc, -wc};
    const float cornerY[4] = {-hc, -hc, h - hc, h - hc};
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double x = cornerX[i] * c - cornerY[i] * s;
        const double y = cornerX[i] * s + cornerY[i] * c;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int W = static_cast<int>(maxX - minX + 0.5);
    const int H = static_cast<int>(maxY - minY + 0.5);
    const float cx = (W - 1) * 0.5f, cy = (H - 1) * 0.5f;
    const std::uint32_t blank =
        Pack(static_cast<int>((fill >> 16) & 0xFF), static_cast<int>((fill >> 8) & 0xFF),
             static_cast<int>(fill & 0xFF), 0);
    Image out = MakeImage(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // Works backwards from the output pixel to its source, so the result has no holes. dy
            // points upwards here, and sy turns the row number back to counting downwards.
            const float dx = X - cx, dy = cy - Y;
            const int sx = static_cast<int>(dx * c - dy * s + wc + 0.5);
            const int syUp = static_cast<int>(dx * s + dy * c + hc + 0.5);
            const int sy = h - 1 - syUp;
            out.At(X, Y) = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? in.At(sx, sy) : blank;
        }
    return out;
}

Image RefMirrorHorizontal(const Image& in) {
    Image out = in;
    // Reads come from in, not from the copy, whose left half would already be overwritten when the
    // right half needs it.
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.At(x, y) = in.At(in.width - 1 - x, y);
    return out;
}

Image RefMirrorVertical(const Image& in) {
    Image out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.At(x, y) = in.At(x, in.height - 1 - y);
    return out;
}

}  // namespace mirabel::test
