// The colour adjustments compute in integers; their bytes must be those of the double-precision
// formulas they replaced, kept here as the reference: every 8-bit colour for a table of
// parameters (HSL), every input value for every parameter (brightness/contrast and RGB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/threads/thread_pool.h"
#include "platform/transform/transform.h"

namespace mirabel {
namespace {

namespace reference {

// Recomputes each adjusted byte with the floating-point formulas in the reference namespace and
// compares it with the integer result. Every test builds a source image holding the inputs it
// needs, adjusts a copy and walks both buffers. Pixels lie in memory as blue, green, red, alpha,
// and alpha has to come through unchanged. Clamp is the last step of both reference formulas: it
// rounds halves up before limiting to 0..255, so 2.5 becomes 3 and -0.5 becomes 0.
std::uint8_t Clamp(double v) {
    const double r = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// h counts sixths of the colour circle. Callers pass a hue in 0..6 shifted by at most 2, so a
// single wrap is enough: -0.5 becomes 5.5 and yields m1. The value climbs from m1 to m2 over the
// first sixth, holds until 3, falls until 4 and then rests at m1.
double Hue2Rgb(double m1, double m2, double h) {
    if (h < 0) h += 6;
    if (h >= 6) h -= 6;
    if (h < 1) return m1 + (m2 - m1) * h;
    if (h < 3) return m2;
    if (h < 4) return m1 + (m2 - m1) * (4 - h);
    return m1;
}

// A positive percentage covers that share of the way to 1, a negative one that share of the way to
// 0: 0.4 becomes 0.7 at 50 and 0.2 at -50.
double Move(double v, int percent) {
    const double f = percent / 100.0;
    return f >= 0 ? v + (1 - v) * f : v * (1 + f);
}

// Changes the pixel in place and leaves p[3] alone. Pure red with a hue of 120 and nothing else
// has l = 0.5, s = 1 and hh = 0 + 2, hence m1 = 0 and m2 = 1; only green, read at 2, falls on the
// m2 stretch, so the pixel turns green.
void HslPixel(std::uint8_t* p, int hue, int saturation, int lightness) {
    const double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, s = 0, hh = 0;
    const double d = mx - mn;
    if (d > 0) {
        // d > 0 keeps both divisors above zero, since it rules out black and white as well as the
        // greys.
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            hh = (g - b) / d;
        else if (mx == g)
            hh = 2 + (b - r) / d;
        else
            hh = 4 + (r - g) / d;
    }
    hh += hue / 60.0;
    // fmod keeps the sign of its first argument, hence the correction after it: 0.5 with a hue of
    // -180 gives -2.5 and then 3.5.
    hh = std::fmod(hh, 6.0);
    if (hh < 0) hh += 6;
    s = Move(s, saturation);
    l = Move(l, lightness);
    double nr = l, ng = l, nb = l;
    // A grey enters with s and hh at 0, but a positive saturation lifts s above 0, so it is tinted
    // by the hue shift alone.
    if (s > 0) {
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

// Brightness is added before the stretch around 128, so contrast scales it too. Contrast must stay
// below 128 to keep the divisor positive. At contrast 64 the factor is 192 / 64 = 3, and 100
// without brightness becomes -28 * 3 + 128 = 44.
std::uint8_t BrightContrast(int c, int brightness, int contrast) {
    const double factor = (128.0 + contrast) / (128.0 - contrast);
    return Clamp((c + brightness - 128) * factor + 128);
}

}  // namespace reference

// 4096 x 4096 pixels: every 8-bit colour once, with alpha varying.
DibPtr EveryColour() {
    DibPtr dib = CreateDib(4096, 4096, 32, 0);
    std::uint32_t* px = reinterpret_cast<std::uint32_t*>(DibBits(dib.get()));
    // The pixel's index is its colour, which lets the test use c for both. c * 7 stays below 2^27,
    // so nothing overflows and its top byte gives alphas from 0 to 6.
    for (std::uint32_t c = 0; c < (1u << 24); ++c) px[c] = ((c * 7) & 0xFF000000u) | c;
    return dib;
}

TEST(AdjustExact, HslEqualsTheDoubleFormulaForEveryColour) {
    const DibPtr all = EveryColour();
    const std::uint8_t* in = DibBits(all.get());
    // Rows that reach the rule's rounding boundaries often (greys, one-step moves, full
    // desaturation) and rows spread over the ranges.
    const int table[][3] = {{90, 30, -20}, {-180, -100, 100}, {7, 100, -100}, {1, 1, 1},
                            {-1, -1, -1},  {0, 100, 0},       {0, -100, 0},   {0, 0, -100},
                            {33, -47, 61}, {-120, 50, -50},   {59, 99, -99},  {-60, 13, -37},
                            {120, 1, 0},   {-7, 0, 0}};
    for (const auto& t : table) {
        const DibPtr got = AdjustDIBHSL(all.get(), t[0], t[1], t[2], nullptr, 0);
        ASSERT_TRUE(got);
        const std::uint8_t* out = DibBits(got.get());
        // The reference runs on the pool too, a band of colours per task.
        std::atomic<long long> wrong{0};
        // Starts above every 24-bit colour, so the first mismatch found replaces it.
        std::atomic<std::uint32_t> firstWrong{~0u};
        ParallelTasks(64, [&](int task) {
            // 64 tasks of 2^18 colours make up the 2^24 without overlap; task 1 takes 262144 to
            // 524287.
            for (std::uint32_t c = task * (1u << 18); c < (task + 1) * (1u << 18); ++c) {
                std::uint8_t want[4];
                // The copy brings alpha along, so the four-byte comparison also checks that the
                // adjustment kept it.
                std::memcpy(want, in + 4 * std::size_t{c}, 4);
                reference::HslPixel(want, t[0], t[1], t[2]);
                if (std::memcmp(want, out + 4 * std::size_t{c}, 4) != 0) {
                    wrong.fetch_add(1);
                    std::uint32_t f = firstWrong.load();
                    // Keeps the smallest mismatch, so the colour reported does not depend on which
                    // task gets there first.
                    while (c < f && !firstWrong.compare_exchange_weak(f, c)) {}
                }
            }
        });
        EXPECT_EQ(wrong.load(), 0) << "hsl " << t[0] << "," << t[1] << "," << t[2]
                                   << ": first wrong colour 0x" << std::hex << firstWrong.load();
    }
}

// One image of every byte value in every channel: the lookup tables in full.
DibPtr EveryValue() {
    DibPtr dib = CreateDib(256, 1, 32, 0);
    std::uint8_t* p = DibBits(dib.get());
    for (int v = 0; v < 256; ++v) {
        // Each channel runs through all 256 values in an order of its own, so a mix-up of channels
        // shows too. v * 3 wraps at 256 but still reaches each value once, because 3 is odd.
        p[4 * v] = static_cast<std::uint8_t>(v);
        p[4 * v + 1] = static_cast<std::uint8_t>(255 - v);
        p[4 * v + 2] = static_cast<std::uint8_t>(v ^ 0x5A);
        p[4 * v + 3] = static_cast<std::uint8_t>(v * 3);
    }
    return dib;
}

TEST(AdjustExact, BrightnessContrastEqualsTheDoubleFormulaForEveryParameter) {
    const DibPtr src = EveryValue();
    const std::uint8_t* in = DibBits(src.get());
    long long wrong = 0;
    for (int contrast = -127; contrast <= 127; ++contrast)
        for (int brightness = -255; brightness <= 255; ++brightness) {
            const DibPtr got =
                AdjustDIBBrightAndConstract(src.get(), brightness, contrast, nullptr, 0);
            ASSERT_TRUE(got);
            const std::uint8_t* out = DibBits(got.get());
            for (int i = 0; i < 1024; ++i) {
                const std::uint8_t want =
                    i % 4 == 3 ? in[i] : reference::BrightContrast(in[i], brightness, contrast);
                // wrong++ runs only on a mismatch, so every mismatch is counted while just the
                // first five are printed.
                if (out[i] != want && wrong++ < 5)
                    ADD_FAILURE() << "bc " << brightness << "," << contrast << " of " << int{in[i]}
                                  << ": " << int{out[i]} << ", not " << int{want};
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(AdjustExact, RgbShiftsEveryValueForEveryParameter) {
    const DibPtr src = EveryValue();
    const std::uint8_t* in = DibBits(src.get());
    for (int shift = -255; shift <= 255; ++shift) {
        // One loop drives three different shifts: 255 gives g = -127 and b = 1785 % 256 = 249. The
        // remainder takes the sign of shift, so b covers negative values as well.
        const int r = shift, g = -shift / 2, b = (shift * 7) % 256;
        const DibPtr got = AdjustDIBRGB(src.get(), r, g, b, nullptr, 0);
        ASSERT_TRUE(got);
        const std::uint8_t* out = DibBits(got.get());
        for (int i = 0; i < 1024; i += 4) {
            ASSERT_EQ(out[i], std::clamp(in[i] + b, 0, 255)) << shift;
            ASSERT_EQ(out[i + 1], std::clamp(in[i + 1] + g, 0, 255)) << shift;
            ASSERT_EQ(out[i + 2], std::clamp(in[i + 2] + r, 0, 255)) << shift;
            ASSERT_EQ(out[i + 3], in[i + 3]) << shift;
        }
    }
}

}  // namespace
}  // namespace mirabel
