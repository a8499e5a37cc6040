// Colour adjustments of 32-bit images.
#include <algorithm>
#include <cmath>

#include "platform/threads/parallel_rows.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// Rounds halves upwards, then limits to 0 .. 255: 127.5 gives 128 and 300 gives 255. The limits
// are tested while the value is still a double, because converting an out-of-range double to a
// byte is undefined.
std::uint8_t Clamp(double v) {
    const double r = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// Applies one lookup table per channel (blue, green, red) and keeps alpha.
DibPtr ApplyTables(const std::uint8_t* dib, const std::uint8_t (&lut)[3][256],
                   ProgressSink* progress) {
    if (!dib || DibBitCount(dib) != 32) return nullptr;
    DibPtr out = CopyDib(dib);
    if (!out) return nullptr;
    const std::int32_t w = DibWidth(dib), h = DibHeight(dib);
    std::uint8_t* bits = DibBits(out.get());
    // The bands share the tables read-only and write separate rows of the copy, so they need no
    // locking.
    ParallelRows(h, w, [&](std::int32_t first, std::int32_t last) {
        // Rows of 4-byte pixels need no padding, so a band starts at first * w pixels and p runs
        // on from row to row.
        std::uint8_t* p = bits + std::size_t{4} * static_cast<std::size_t>(w) * first;
        for (std::int32_t y = first; y < last; ++y) {
            for (std::int32_t x = 0; x < w; ++x, p += 4) {
                p[0] = lut[0][p[0]];
                p[1] = lut[1][p[1]];
                p[2] = lut[2][p[2]];
            }
            // Only the band that starts at row 0 reports, and it measures against its own end: a
            // first band of 512 rows reports 0 and then 50.
            if (first == 0 && (y & 255) == 0) ReportProgress(progress, 100 * y / last);
        }
    });
    return out;
}

// Gives one channel from its place h on the hue circle, in sixths of a turn: rising from m1 to m2
// over 0 .. 1, flat to 3, falling back by 4, then m1. One wrap each way is enough, since callers
// shift a hue of 0 .. 6 by at most 2.
double Hue2Rgb(double m1, double m2, double h) {
    if (h < 0) h += 6;
    if (h >= 6) h -= 6;
    if (h < 1) return m1 + (m2 - m1) * h;
    if (h < 3) return m2;
    if (h < 4) return m1 + (m2 - m1) * (4 - h);
    return m1;
}

double Move(double v, int percent) {
    const double f = percent / 100.0;
    return f >= 0 ? v + (1 - v) * f : v * (1 + f);
}

// One pixel of AdjustDIBHSL: to hue, saturation and lightness, moved, and back.
void HslPixel(std::uint8_t* p, int hue, int saturation, int lightness) {
    const double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, s = 0, hh = 0;  // hh in sixths of a turn
    const double d = mx - mn;
    // Grey pixels have d = 0 and skip this block, which divides by d. With d above 0 the smallest
    // channel is below 1, so 2 - mx - mn cannot be 0 either.
    if (d > 0) {
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            hh = (g - b) / d;
        else if (mx == g)
            hh = 2 + (b - r) / d;
        else
            hh = 4 + (r - g) / d;
    }
    hh += hue / 60.0;
    hh = std::fmod(hh, 6.0);
    // fmod keeps the sign of its first argument: pure red turned by -90 degrees gives -1.5, which
    // becomes 4.5.
    if (hh < 0) hh += 6;
    s = Move(s, saturation);
    l = Move(l, lightness);
    double nr = l, ng = l, nb = l;
    if (s > 0) {
        // Pure red unchanged has l = 0.5 and s = 1, so m2 = 1 and m1 = 0; the places 2, 0 and -2
        // then give red 1, green 0 and blue 0.
        const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double m1 = 2 * l - m2;
        nr = Hue2Rgb(m1, m2, hh + 2);
        ng = Hue2Rgb(m1, m2, hh);
        nb = Hue2Rgb(m1, m2, hh - 2);
    }
    p[2] = Clamp(nr * 255);
    p[1] = Clamp(ng * 255);
    p[0] = Clamp(nb * 255);
}

}  // namespace

DibPtr AdjustDIBBrightAndConstract(const std::uint8_t* dib, int brightness, int contrast,
                                   ProgressSink* progress, int) {
    brightness = std::clamp(brightness, -255, 255);
    // Stopping at 127 keeps the divisor below at 1 or more; the factor then runs from 1/255 to
    // 255.
    contrast = std::clamp(contrast, -127, 127);
    const double factor = (128.0 + contrast) / (128.0 - contrast);
    std::uint8_t lut[3][256];
    // Brightness is added first and the sum is then stretched around 128: with contrast 64 the
    // factor is 3, so level 138 becomes 158 at brightness 0.
    for (int c = 0; c < 256; ++c)
        lut[0][c] = lut[1][c] = lut[2][c] = Clamp((c + brightness - 128) * factor + 128);
    return ApplyTables(dib, lut, progress);
}

DibPtr AdjustDIBRGB(const std::uint8_t* dib, int red, int green, int blue, ProgressSink* progress,
                    int) {
    // The order is blue, green, red to match the byte order ApplyTables indexes by, not the
    // parameter order.
    const int shift[3] = {std::clamp(blue, -255, 255), std::clamp(green, -255, 255),
                          std::clamp(red, -255, 255)};
    std::uint8_t lut[3][256];
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < 256; ++c)
            lut[ch][c] = static_cast<std::uint8_t>(std::clamp(c + shift[ch], 0, 255));
    return ApplyTables(dib, lut, progress);
}

DibPtr AdjustDIBHSL(const std::uint8_t* dib, int hue, int saturation, int lightness,
                    ProgressSink* progress, int) {
    if (!dib || DibBitCount(dib) != 32) return nullptr;
    DibPtr out = CopyDib(dib);
    if (!out) return nullptr;
    // With nothing to move, the plain copy spares every pixel the trip through floating point.
    if (hue == 0 && saturation == 0 && lightness == 0) return out;
    hue = std::clamp(hue, -180, 180);
    saturation = std::clamp(saturation, -100, 100);
    lightness = std::clamp(lightness, -100, 100);
    const std::int32_t w = DibWidth(dib), h = DibHeight(dib);
    std::uint8_t* bits = DibBits(out.get());
    // Each pixel depends on itself alone, so bands of rows give the same bytes on any thread.
    ParallelRows(h, std::int64_t{w} * 16, [&](std::int32_t first, std::int32_t last) {
        std::uint8_t* p = bits + std::size_t{4} * static_cast<std::size_t>(w) * first;
        for (std::int32_t y = first; y < last; ++y) {
            for (std::int32_t x = 0; x < w; ++x, p += 4) HslPixel(p, hue, saturation, lightness);
            if (first == 0 && (y & 255) == 0) ReportProgress(progress, 100 * y / last);
        }
    });
    return out;
}

}  // namespace mirabel
