// The pen strokes against a plain per-pixel computation of the softened edge, the hard edges,
// the dot of a click, the cut at the selected area's edge and the guide; the seed fills' cases.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib/dib.h"
#include "effects/flood_fill.h"
#include "effects/stroke_mask.h"
#include "model/composite.h"

namespace mirabel {
namespace {

// Builds stroke masks and flood fills on small images and checks the pixels that result against
// slow, plain recomputations. For strokes, BuildStrokeMask gives a mask with a position in the
// image, and AddMaskAlpha or SubtractMaskAlpha applies it to the alpha channel. ReferenceChange
// recounts the softening window from that same mask, so the mask's own shape is left to the dot,
// cap and area tests. For connected fills, ReferenceConnectedFill paints a copy of the image pixel
// by pixel and the two blocks must agree byte for byte.
std::uint8_t AlphaAt(const std::uint8_t* dib, int x, int y) {
    return AlphaOf(ConstView32(dib).Row(y)[x]);
}

// floor(n * amount / k^2) with n counted cell by cell.
int ReferenceChange(const StrokeMask& m, int x, int y, int amount, int s) {
    // The window is no larger than the mask's shorter side. An even k reaches one cell further
    // left and up than right and down: k 8 covers x - 4 to x + 3. A k of 0 would divide by zero
    // below, so s must be at least 1.
    const int k = std::min({s, m.width, m.height});
    int n = 0;
    for (int row = y - k / 2; row < y - k / 2 + k; ++row)
        for (int col = x - k / 2; col < x - k / 2 + k; ++col)
            if (col >= 0 && row >= 0 && col < m.width && row < m.height && m.At(col, row) == 255)
                ++n;
    // Cells beyond the mask add nothing to n but still count in k * k, which weakens the paint
    // near the mask's border. With k 4, 8 painted cells and amount 255 this is 8 * 255 / 16 = 127,
    // rounded down.
    return n * amount / (k * k);
}

TEST(StrokeMaskTest, SoftenedEdgesMatchThePerPixelWindowFormula) {
    struct Case {
        Point p0, p1;
        int width, degree;
        bool round;
        int amount;
    };
    // Mixes slanted lines, a dot, a stroke starting in the image's corner and one wide enough to
    // be cut by its border, with both cap shapes and full and partial amounts.
    const Case cases[] = {
        {{10, 10}, {20, 14}, 8, 100, true, 255},  {{30, 5}, {30, 5}, 5, 60, true, 200},
        {{3, 30}, {25, 22}, 12, 50, false, 128},  {{0, 0}, {6, 0}, 3, 100, true, 255},
        {{38, 38}, {10, 39}, 20, 100, false, 77},
    };
    for (const Case& c : cases) {
        const int s = SofteningSize(c.degree, c.width);
        // Below 2 there is no window to average over, and the case would no longer test softening.
        ASSERT_GE(s, 2);
        const auto mask = BuildStrokeMask({40, 40}, c.p0, c.p1, c.width, s, c.round, nullptr);
        ASSERT_TRUE(mask);
        // The fill colour has red in its low byte while a pixel has red in bits 16 to 23, so
        // 0x123456 is stored as 0x563412. Alpha starts at 0, so the alpha read back is exactly
        // what the mask added.
        DibPtr image = CreateFilledDib(40, 40, 0x123456, 0);
        AddMaskAlpha(image.get(), *mask, c.amount, s, nullptr, nullptr);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The mask covers just a box of the image, so image coordinates are shifted by its
                // position before it is read. Pixels outside the box must keep alpha 0.
                const int mx = x - mask->position.x, my = y - mask->position.y;
                const bool inBox = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height;
                const int expected =
                    inBox ? std::min(ReferenceChange(*mask, mx, my, c.amount, s), 255) : 0;
                ASSERT_EQ(AlphaAt(image.get(), x, y), expected)
                    << "width " << c.width << " at " << x << "," << y;
            }
        // The colour channels stay as they were.
        EXPECT_EQ(ConstView32(image.get()).Row(c.p0.y)[c.p0.x] & 0xFFFFFF, 0x563412u);
    }
}

TEST(StrokeMaskTest, NoSofteningOrWidthOneGivesHardEdges) {
    struct Case {
        int width, degree;
    };
    // The last two cases ask for some softening but on pens too thin, or at a degree too low, for
    // it to show: the result must still be all or nothing.
    for (const Case c : {Case{8, 0}, Case{1, 100}, Case{3, 30}, Case{8, 20}}) {
        const int s = SofteningSize(c.degree, c.width);
        const auto mask = BuildStrokeMask({30, 30}, {5, 5}, {20, 12}, c.width, s, true, nullptr);
        ASSERT_TRUE(mask);
        DibPtr image = CreateFilledDib(30, 30, 0, 0);
        AddMaskAlpha(image.get(), *mask, 200, s, nullptr, nullptr);
        // Counts painted pixels because an image left wholly at alpha 0 would also pass the check
        // in the loop.
        int painted = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const std::uint8_t a = AlphaAt(image.get(), x, y);
                ASSERT_TRUE(a == 0 || a == 200) << c.width << "/" << c.degree;
                painted += a != 0;
            }
        EXPECT_GT(painted, 0);
    }
}

TEST(StrokeMaskTest, DotsCoverThePenWidthAndSquareCapsReachPastTheEnds) {
    // Odd and even widths are both needed, since an even pen has no centre pixel and must lie
    // unevenly around the point.
    for (int width : {1, 2, 7, 8, 13}) {
        const Point p{20, 20};
        const auto round = BuildStrokeMask({40, 40}, p, p, width, 0, true, nullptr);
        const auto square = BuildStrokeMask({40, 40}, p, p, width, 0, false, nullptr);
        ASSERT_TRUE(round && square);
        // Takes y in image coordinates and shifts it into the mask, while x runs over the mask's
        // own columns.
        auto rowCount = [](const StrokeMask& m, int y) {
            int n = 0;
            for (int x = 0; x < m.width; ++x) n += m.At(x, y - m.position.y) == 255;
            return n;
        };
        EXPECT_EQ(rowCount(*round, p.y), width) << width;
        int squareCount = 0;
        for (int y = 0; y < square->height; ++y)
            for (int x = 0; x < square->width; ++x) squareCount += square->At(x, y) == 255;
        // Counting over the whole mask, not one row, also rules out stray cells outside the
        // square.
        EXPECT_EQ(squareCount, width * width) << width;
    }
    // A horizontal square-capped line of width 4 from x 10 to 20 reaches x 8 and x 21.
    const auto line = BuildStrokeMask({40, 40}, {10, 20}, {20, 20}, 4, 0, false, nullptr);
    ASSERT_TRUE(line);
    // At takes mask coordinates, so the mask's position is taken off both x and y. The width of 4
    // puts two pixels before x 10 and one after x 20; the pixels at 7 and 22 show that the cap
    // stops there.
    const int y = 20 - line->position.y;
    EXPECT_EQ(line->At(8 - line->position.x, y), 255);
    EXPECT_EQ(line->At(7 - line->position.x, y), 0);
    EXPECT_EQ(line->At(21 - line->position.x, y), 255);
    EXPECT_EQ(line->At(22 - line->position.x, y), 0);
}

TEST(StrokeMaskTest, SelectedAreaCutsTheStrokeAtItsEdgeSoftenedOrNot) {
    // The right and bottom sides of a Rect are exclusive, so this area holds x 10 to 29.
    const AreaRects area = {Rect{10, 0, 30, 40}};
    for (int s : {0, 8}) {
        const auto mask = BuildStrokeMask({40, 40}, {0, 20}, {39, 20}, 8, s, true, &area);
        ASSERT_TRUE(mask);
        // The mask's box itself starts inside the area although the stroke begins at x 0.
        EXPECT_GE(mask->position.x, 10);
        DibPtr image = CreateFilledDib(40, 40, 0, 255);
        SubtractMaskAlpha(image.get(), *mask, 255, s, &area);
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30;
            if (inside) {
                // Softening may take away just part of the alpha near an edge, so any drop counts
                // inside. Outside, the value must be exactly 255, which shows that the softening
                // does not spread over the area's edge.
                EXPECT_LT(AlphaAt(image.get(), x, 20), 255) << s << " at " << x;
            } else {
                EXPECT_EQ(AlphaAt(image.get(), x, 20), 255) << s << " at " << x;
            }
        }
    }
    // A segment entirely outside the area or the working area gives no mask.
    EXPECT_FALSE(BuildStrokeMask({40, 40}, {0, 5}, {3, 5}, 2, 0, true, &area));
    EXPECT_FALSE(BuildStrokeMask({40, 40}, {60, 60}, {70, 60}, 2, 0, true, nullptr));
}

TEST(StrokeMaskTest, PartialEraseTwiceAndTheGuide) {
    const auto mask = BuildStrokeMask({20, 20}, {5, 10}, {15, 10}, 4, 0, true, nullptr);
    ASSERT_TRUE(mask);
    DibPtr image = CreateFilledDib(20, 20, 0xFFFFFF, 255);
    // The first pass leaves 255 - 128 = 127. The second would give -1 and must stop at 0 instead
    // of wrapping round to 255.
    SubtractMaskAlpha(image.get(), *mask, 128, 0, nullptr);
    EXPECT_EQ(AlphaAt(image.get(), 10, 10), 127);
    SubtractMaskAlpha(image.get(), *mask, 128, 0, nullptr);
    EXPECT_EQ(AlphaAt(image.get(), 10, 10), 0);
    EXPECT_EQ(AlphaAt(image.get(), 10, 2), 255);

    // The guide lets paint land only where it is not transparent.
    DibPtr guide = CreateFilledDib(20, 20, 0, 0);
    // This pixel lies on the stroke's centre line. The rest of the stroke crosses transparent
    // guide pixels, so it must leave no paint.
    View32(guide.get()).Row(10)[12] = 0xFF000000;
    DibPtr floating = CreateFilledDib(20, 20, 0, 0);
    AddMaskAlpha(floating.get(), *mask, 255, 0, nullptr, guide.get());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(AlphaAt(floating.get(), x, y), (x == 12 && y == 10) ? 255 : 0);
}

// Gives 5 x 6 = 30 red, 4 x 6 = 24 blue and 6 transparent pixels, the numbers behind the counts
// the fill tests expect. The caller owns the block, and each case takes a new one because a fill
// changes it.
DibPtr Pattern() {
    // 10 x 6: left half red, right half blue, a transparent column at x 5.
    DibPtr d = CreateFilledDib(10, 6, 0x0000FF, 255);
    const Dib32View v = View32(d.get());
    for (int y = 0; y < 6; ++y)
        for (int x = 6; x < 10; ++x) v.Row(y)[x] = 0xFF0000FF;
    for (int y = 0; y < 6; ++y) v.Row(y)[5] = 0x00FF0000;  // red colour, alpha 0
    return d;
}

TEST(FloodFillTest, ColourFillCases) {
    struct Case {
        Point seed;
        int tolerance;
        bool connected;
        const AreaRects* area;
        int filled;
    };
    // Rows 0 to 2 of the five red columns make the 15 pixels expected with this area.
    const AreaRects top = {Rect{0, 0, 10, 3}};
    const Case cases[] = {
        {{0, 0}, 0, true, nullptr, 30},     // never crosses the transparent column
        {{0, 0}, 0, false, nullptr, 30},    // the blue pixels do not match red
        {{0, 0}, 255, false, nullptr, 54},  // everything opaque matches
        {{0, 0}, 255, true, nullptr, 30},   // still blocked by the transparent column
        {{1, 1}, 0, true, &top, 15},        // stays in the selected area
    };
    for (const Case& c : cases) {
        DibPtr d = Pattern();
        EXPECT_EQ(FloodFillColor(d.get(), c.seed, c.tolerance, c.connected, 0x00FF00, 255, c.area),
                  c.filled);
        EXPECT_EQ(AlphaAt(d.get(), 5, 2), 0) << "a transparent pixel never changes";
    }
    // Opacity 128 on white with black: alpha 255 and about half grey.
    DibPtr white = CreateFilledDib(4, 4, 0xFFFFFF, 255);
    FloodFillColor(white.get(), {1, 1}, 32, true, 0x000000, 127, nullptr);
    const std::uint32_t px = ConstView32(white.get()).Row(1)[1];
    EXPECT_EQ(AlphaOf(px), 255);
    // OverExact takes the lower pixel first and the upper one second. Black at alpha 127 leaves
    // about 255 - 127 = 128 of the white.
    EXPECT_EQ(px, OverExact(0xFFFFFFFF, 0x7F000000));
    EXPECT_NEAR(static_cast<int>(px & 0xFF), 128, 2);
}

TEST(FloodFillTest, TransparentFillReplacesTransparentPixelsOnly) {
    DibPtr d = Pattern();
    EXPECT_EQ(FloodFillTransparent(d.get(), {5, 0}, true, 0x00FF00, 200, nullptr), 6);
    // The pixel is replaced, not blended: alpha is the given 200 (0xC8) and nothing remains of the
    // red that was stored under alpha 0.
    EXPECT_EQ(ConstView32(d.get()).Row(3)[5], 0xC800FF00u);
    EXPECT_EQ(ConstView32(d.get()).Row(3)[4], 0xFFFF0000u);
    DibPtr e = CreateFilledDib(8, 8, 0, 0);
    View32(e.get()).Row(4)[0] = 0xFF000000;
    View32(e.get()).Row(4)[1] = 0xFF000000;
    const AreaRects left = {Rect{0, 0, 4, 8}};
    // The area holds 4 x 8 = 32 pixels and two of them are opaque, which leaves 30. The fill is
    // not connected, so the two need not be walked round.
    EXPECT_EQ(FloodFillTransparent(e.get(), {0, 0}, false, 0, 255, &left), 30);
}

// The depth-first walk over 4-connected neighbours (below, right, above, left) with a visited
// set, pixel by pixel: the fill must reach exactly the pixels this reaches.
void ReferenceConnectedFill(std::uint8_t* dib, Point seed, bool transparent, int t,
                            std::uint32_t upper, const AreaRects* area) {
    const Dib32View v = View32(dib);
    // Copied by value, because the seed pixel is painted first and later matches must still
    // compare with its old colour.
    const std::uint32_t s = v.Row(seed.y)[seed.x];
    auto inArea = [&](int x, int y) {
        if (!area) return true;
        for (const Rect& r : *area)
            if (r.Contains(x, y)) return true;
        return false;
    };
    auto near = [t](std::uint32_t a, std::uint32_t b, int shift) {
        return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= t;
    };
    // The seed itself is never tested here, so the caller must give one that matches. In a colour
    // fill the alpha of a pixel does not matter as long as it is above 0.
    auto matches = [&](std::uint32_t px) {
        if (transparent) return AlphaOf(px) == 0;
        return AlphaOf(px) > 0 && near(px, s, 16) && near(px, s, 8) && near(px, s, 0);
    };
    std::vector<bool> visited(std::size_t(v.width) * v.height);
    std::vector<Point> stack{seed};
    visited[std::size_t(seed.y) * v.width + seed.x] = true;
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        std::uint32_t& px = v.Row(p.y)[p.x];
        px = transparent ? upper : OverExact(px, upper);
        for (const Point d : {Point{0, 1}, Point{1, 0}, Point{0, -1}, Point{-1, 0}}) {
            const int x = p.x + d.x, y = p.y + d.y;
            if (!v.Contains(x, y) || !inArea(x, y)) continue;
            if (visited[std::size_t(y) * v.width + x]) continue;
            // Marked before the match test and whatever its result, so a pixel is judged once,
            // while it still has its old value. Without this a painted pixel could be matched and
            // blended a second time.
            visited[std::size_t(y) * v.width + x] = true;
            if (matches(v.Row(y)[x])) stack.push_back({x, y});
        }
    }
}

TEST(FloodFillTest, ConnectedFillsReachWhatTheDepthFirstWalkReaches) {
    std::uint32_t state = 12345;
    // A fixed start value makes the images the same on every run; the unsigned product simply
    // wraps. The colour choice uses the upper bits, as the low bits of such a generator repeat
    // after a short cycle.
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    // The rectangles meet between rows 19 and 20, where a fill can pass from one to the other at x
    // 10 to 24.
    const AreaRects area = {Rect{3, 2, 40, 20}, Rect{10, 20, 25, 31}};
    for (int round = 0; round < 12; ++round) {
        DibPtr image = CreateFilledDib(47, 33, 0, 0);
        const Dib32View v = View32(image.get());
        // With white as seed and tolerance 20, 0xF0 is 15 away and matches, and so does the
        // half-transparent white. Black and the transparent white are the barriers.
        static constexpr std::uint32_t kColours[] = {0xFFFFFFFF, 0xFFF0F0F0, 0xFF000000, 0x00FFFFFF,
                                                     0x80FFFFFF};
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 47; ++x) v.Row(y)[x] = kColours[(next() >> 16) % 5];
        // The remainders by 2, 3 and 4 run through all combinations of fill kind, area and opacity
        // within the 12 rounds.
        const bool transparent = round % 2 == 1;
        const AreaRects* limit = round % 3 == 2 ? &area : nullptr;
        Point seed{12, 12};
        // Forces a seed that suits the kind of fill, as the random colour there might not match.
        v.Row(seed.y)[seed.x] = transparent ? 0x00FFFFFF : 0xFFFFFFFF;
        DibPtr expected = CopyDib(image.get());
        const std::uint8_t alpha = round % 4 < 2 ? 255 : 100;
        // Pixel order, so 0x0000FF here is the same blue as the 0xFF0000 passed to the fills.
        const std::uint32_t upper = (std::uint32_t{alpha} << 24) | 0x0000FF;
        ReferenceConnectedFill(expected.get(), seed, transparent, 20, upper, limit);
        if (transparent)
            FloodFillTransparent(image.get(), seed, true, 0xFF0000, alpha, limit);
        else
            FloodFillColor(image.get(), seed, 20, true, 0xFF0000, alpha, limit);
        // The 40 bytes are the header. A row takes 47 * 4 = 188 bytes, so there is no padding that
        // could differ.
        ASSERT_EQ(std::memcmp(image.get(), expected.get(), 40 + 47 * 33 * 4), 0) << round;
    }
}

}  // namespace
}  // namespace mirabel
