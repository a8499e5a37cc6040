#include "effects/shape_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mirabel {
namespace {

std::uint32_t Bgr(int r, int g, int b) { return static_cast<std::uint32_t>(r | g << 8 | b << 16); }

// The fraction written out as the formula states it, for comparison.
double ReferenceFraction(int w, int h, int mode, int x, int y) {
    const double W = w, H = h;
    const double diag = std::sqrt(static_cast<double>(w * w + h * h));
    switch (mode) {
        case 0:
            return x / W;
        case 1:
            return y / H;
        case 2: {
            const double k = H / W;
            return std::abs(k * x + y) / std::sqrt(k * k + 1) / diag;
        }
        case 3: {
            const double k = -H / W;
            return std::abs(k * x + y - H) / std::sqrt(k * k + 1) / diag;
        }
        default: {
            const double dx = x <= W / 2 ? x : W - x, dy = y <= H / 2 ? y : H - y;
            return std::min(dx, dy) / std::min(W / 2, H / 2);
        }
    }
}

TEST(GradientColor, EveryModeFollowsItsFractionAtEndsAndMiddle) {
    const std::uint32_t c1 = Bgr(10, 200, 0), c2 = Bgr(250, 0, 255);
    const int w = 100, h = 60;
    const int points[][2] = {{0, 0}, {50, 30}, {99, 59}, {0, 59}, {99, 0}, {25, 45}};
    for (int mode = 0; mode < 5; ++mode)
        for (const auto& p : points) {
            const double t = ReferenceFraction(w, h, mode, p[0], p[1]);
            const auto mix = [&](int a, int b) {
                return std::clamp(a + static_cast<int>(std::trunc((b - a) * t)), 0, 255);
            };
            EXPECT_EQ(GradientColor(c1, c2, w, h, mode, p[0], p[1]),
                      Bgr(mix(10, 250), mix(200, 0), mix(0, 255)))
                << "mode " << mode << " at " << p[0] << "," << p[1];
        }
    // The ends named by each mode.
    EXPECT_EQ(GradientColor(c1, c2, w, h, 0, 0, 30), c1);
    EXPECT_EQ(GradientColor(c1, c2, w, h, 1, 50, 0), c1);
    EXPECT_EQ(GradientColor(c1, c2, w, h, 2, 0, 0), c1);
    EXPECT_EQ(GradientColor(c1, c2, w, h, 3, 0, h), c1);
    EXPECT_EQ(GradientColor(c1, c2, w, h, 4, 0, 30), c1);
    EXPECT_EQ(GradientColor(c1, c2, w, h, 4, 50, 30), c2);
}

std::uint32_t Pixel(const DibPtr& dib, int x, int y) { return ConstView32(dib.get()).Row(y)[x]; }

TEST(ColourClassImage, EdgesAlongTheImageBorderAreHalfCovered) {
    // A 6 x 5 outline ring (class 0) around an interior (class 1).
    const int w = 6, h = 5;
    std::vector<std::uint8_t> classes(w * h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) classes[y * w + x] = 0;
    const ShapeColours solid{Bgr(255, 0, 0), Bgr(0, 0, 255), 0, 0};
    const DibPtr dib = ColourClassImage(classes.data(), w, h, solid, true);
    ASSERT_TRUE(dib);
    EXPECT_EQ(Pixel(dib, 2, 0) >> 24, 191u);  // three outside neighbours above, weight 4
    EXPECT_EQ(Pixel(dib, 0, 0) >> 24, 143u);  // corner, outside weight 7
    // Inside, next to the outline: fully covered, colours mixed by weight.
    const std::uint32_t inner = Pixel(dib, 2, 2);
    EXPECT_EQ(inner >> 24, 255u);
    // All nine neighbours of (2, 2) are interior: the background colour alone.
    EXPECT_EQ(inner & 0xFFFFFF, 0x0000FFu);
    const std::uint32_t nearOutline = Pixel(dib, 1, 1);  // outline weight 1+2+1+2+1 = 7
    EXPECT_EQ(nearOutline >> 24, 255u);
    EXPECT_EQ(nearOutline >> 16 & 0xFF, 255u * 7 / 16);
    EXPECT_EQ(nearOutline & 0xFF, 255u * 9 / 16);
    // Without smoothing every class 0 or 1 pixel is opaque in its own colour.
    const DibPtr hard = ColourClassImage(classes.data(), w, h, solid, false);
    EXPECT_EQ(Pixel(hard, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(hard, 1, 1), 0xFF0000FFu);
}

TEST(ColourClassImage, GradientColoursOutlineAndInteriorAlikeAndOutsideStaysClear) {
    const int w = 40, h = 20;
    std::vector<std::uint8_t> classes(w * h, 1);
    for (int x = 0; x < w; ++x) classes[x] = 0;
    classes[w * h - 1] = 7;  // any value of 2 or more is outside
    const ShapeColours c{Bgr(0, 0, 0), Bgr(200, 100, 40), 1, 0};
    const DibPtr dib = ColourClassImage(classes.data(), w, h, c, true);
    ASSERT_TRUE(dib);
    for (int x = 1; x < w - 1; ++x) {
        const std::uint32_t g = GradientColor(c.color1, c.color2, w, h, 0, x, 10);
        const std::uint32_t px = Pixel(dib, x, 10);
        EXPECT_EQ(px, 0xFF000000u | (g & 0xFF) << 16 | (g & 0xFF00) | (g >> 16 & 0xFF)) << x;
    }
    EXPECT_EQ(Pixel(dib, w - 1, h - 1) >> 24, 255u * 5 / 16);  // above 2, left 2, diagonal 1
}

}  // namespace
}  // namespace mirabel
