// The shape rasterisers against independent geometry: outline widths 1, 2 and 50 on plain and
// rounded rectangles and ellipses (pixel counts, exact mirror symmetry, the band's thickness
// against a distance function), outlines without gaps, polygons with crossing edges filled by
// the even-odd rule, degenerate input, and the coloured result's gradients and soft edges.
#include "effects/shape_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace mirabel {
namespace {

std::int64_t Count(const ShapeImage& s, std::uint8_t cls) {
    return std::count(s.classes.begin(), s.classes.end(), cls);
}

std::uint8_t ClassAt(const ShapeImage& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return kShapeOutside;
    return std::min(s.At(x, y), kShapeOutside);
}

void ExpectMirrorSymmetric(const ShapeImage& s) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            ASSERT_EQ(s.At(x, y), s.At(s.width - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(s.At(x, y), s.At(x, s.height - 1 - y)) << x << "," << y;
        }
}

// No interior pixel touches the outside through a side: the outline closes the shape.
void ExpectClosedOutline(const ShapeImage& s) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (ClassAt(s, x, y) != kShapeInterior) continue;
            const int n[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : n)
                ASSERT_NE(ClassAt(s, x + d[0], y + d[1]), kShapeOutside) << x << "," << y;
        }
}

// The outline pixels form one 8-connected piece.
int OutlinePieces(const ShapeImage& s) {
    std::vector<char> seen(s.classes.size(), 0);
    int pieces = 0;
    for (int y0 = 0; y0 < s.height; ++y0)
        for (int x0 = 0; x0 < s.width; ++x0) {
            if (s.At(x0, y0) != kShapeOutline || seen[y0 * s.width + x0]) continue;
            ++pieces;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[y0 * s.width + x0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (ClassAt(s, nx, ny) != kShapeOutline || seen[ny * s.width + nx])
                            continue;
                        seen[ny * s.width + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return pieces;
}

// Signed distance from a point to a rectangle of half sizes a, b with corner radius rho
// (negative inside).
double RoundedBoxDistance(double px, double py, double a, double b, double rho) {
    const double qx = std::abs(px) - (a - rho), qy = std::abs(py) - (b - rho);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - rho;
}

TEST(PaintShapeOnPic, RectangleOutlinesCoverTheirWidthOnEverySide) {
    struct Case {
        int w, h, line;
        bool fill;
    };
    const Case cases[] = {{120, 80, 1, true},  {120, 80, 2, true},   {121, 81, 2, false},
                          {120, 80, 50, true}, {301, 200, 50, true}, {7, 5, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " line " << c.line);
        const auto s = PaintShapeOnPic({10, 20, 10 + c.w, 20 + c.h}, c.line, false, c.fill, {});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->position, (Point{10, 20}));
        ASSERT_EQ(s->width, c.w);
        ASSERT_EQ(s->height, c.h);
        const std::int64_t iw = std::max(c.w - 2 * c.line, 0), ih = std::max(c.h - 2 * c.line, 0);
        EXPECT_EQ(Count(*s, kShapeOutline), std::int64_t{c.w} * c.h - iw * ih);
        EXPECT_EQ(Count(*s, kShapeInterior), c.fill ? iw * ih : 0);
        // The middle row and column: exactly `line` outline pixels at each end.
        const bool solid = iw * ih == 0;  // the outline meets itself
        for (int x = 0; x < c.w; ++x)
            EXPECT_EQ(s->At(x, c.h / 2) == kShapeOutline, solid || x < c.line || x >= c.w - c.line)
                << x;
        for (int y = 0; y < c.h; ++y)
            EXPECT_EQ(s->At(c.w / 2, y) == kShapeOutline, solid || y < c.line || y >= c.h - c.line)
                << y;
        ExpectMirrorSymmetric(*s);
    }
}

TEST(PaintShapeOnPic, RoundedRectangleFollowsItsDistanceFunction) {
    struct Case {
        int w, h, line, corner;
    };
    // Corner sizes from RoundRadius 10, 25 and 50 of the shorter side (50: a stadium).
    const Case cases[] = {{160, 100, 1, 20},  {160, 100, 2, 50},  {160, 100, 50, 100},
                          {161, 101, 2, 101}, {100, 60, 8, 60},   {200, 200, 1, 200},
                          {90, 90, 50, 36},   {300, 120, 12, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " line " << c.line << " corner " << c.corner);
        const auto s = PaintShapeOnPic({0, 0, c.w, c.h}, c.line, false, true, {c.corner, c.corner});
        ASSERT_TRUE(s);
        const double a = c.w / 2.0, b = c.h / 2.0, rho = std::min(c.corner / 2.0, std::min(a, b));
        int mismatches = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const double d = RoundedBoxDistance(x + 0.5 - a, y + 0.5 - b, a, b, rho);
                const std::uint8_t expected = d > 1e-9      ? kShapeOutside
                                              : d > -c.line ? kShapeOutline
                                                            : kShapeInterior;
                // A centre within rounding distance of a boundary may fall either way.
                const bool tie = std::abs(d) < 1e-9 || std::abs(d + c.line) < 1e-9;
                if (!tie && s->At(x, y) != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        ExpectMirrorSymmetric(*s);
        ExpectClosedOutline(*s);
        if (c.w == c.h) {
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) ASSERT_EQ(s->At(x, y), s->At(y, x));
        }
    }
}

TEST(PaintShapeOnPic, EllipseOutlineIsItsWidthDeepAlongTheNormal) {
    struct Case {
        int w, h, line;
    };
    const Case cases[] = {{101, 101, 1}, {120, 80, 1},   {120, 80, 2},  {121, 61, 2},
                          {300, 60, 8},  {200, 150, 50}, {60, 300, 12}, {90, 40, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " line " << c.line);
        const auto s = PaintShapeOnPic({5, 5, 5 + c.w, 5 + c.h}, c.line, true, true, {40, 40});
        ASSERT_TRUE(s);
        ASSERT_EQ(s->width, c.w);
        ASSERT_EQ(s->height, c.h);
        // Reference: the distance of each centre to the boundary, bounded first by the level
        // set through it (scaled by s = sqrt(f), at least (1 - s) min(a, b) and at most
        // (1 - s) max(a, b) away) and otherwise found by a search over the boundary.
        const double a = c.w / 2.0, b = c.h / 2.0;
        auto distance = [&](double px, double py) {
            const int samples = 4000;
            double best = HUGE_VAL, bestT = 0;
            for (int i = 0; i < samples; ++i) {
                const double t = 2 * std::numbers::pi * i / samples;
                const double d = std::hypot(px - a * std::cos(t), py - b * std::sin(t));
                if (d < best) best = d, bestT = t;
            }
            double lo = bestT - 2 * std::numbers::pi / samples,
                   hi = bestT + 2 * std::numbers::pi / samples;
            auto at = [&](double t) {
                return std::hypot(px - a * std::cos(t), py - b * std::sin(t));
            };
            for (int i = 0; i < 100; ++i) {
                const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                if (at(m1) < at(m2))
                    hi = m2;
                else
                    lo = m1;
            }
            return std::min(best, at((lo + hi) / 2));
        };
        int mismatches = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const double px = x + 0.5 - a, py = y + 0.5 - b;
                const double f = (px / a) * (px / a) + (py / b) * (py / b);
                std::uint8_t expected = kShapeOutside;
                bool tie = std::abs(f - 1) < 1e-9;
                if (f <= 1) {
                    const double s1 = 1 - std::sqrt(f);
                    const double low = s1 * std::min(a, b), high = s1 * std::max(a, b);
                    double d = low >= c.line + 0.1 ? low : high < c.line - 0.1 ? high : -1;
                    if (d < 0) d = distance(px, py);
                    expected = d >= c.line ? kShapeInterior : kShapeOutline;
                    tie = tie || std::abs(d - c.line) < 1e-6;
                }
                if (!tie && s->At(x, y) != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        ExpectMirrorSymmetric(*s);
        ExpectClosedOutline(*s);
        // At the ends of the minor axis (curvature radius at least the semi-minor axis) the
        // band is exactly `line` pixels.
        if (2 * c.line < std::min(c.w, c.h)) {
            if (c.w >= c.h) {
                for (int y = 0; y < c.line; ++y) EXPECT_EQ(s->At(c.w / 2, y), kShapeOutline) << y;
                EXPECT_EQ(s->At(c.w / 2, c.line), kShapeInterior);
            } else {
                for (int x = 0; x < c.line; ++x) EXPECT_EQ(s->At(x, c.h / 2), kShapeOutline) << x;
                EXPECT_EQ(s->At(c.line, c.h / 2), kShapeInterior);
            }
        }
    }
    // Width 1, unfilled: a single closed ring.
    const auto ring = PaintShapeOnPic({0, 0, 151, 87}, 1, true, false, {});
    ASSERT_TRUE(ring);
    EXPECT_EQ(Count(*ring, kShapeInterior), 0);
    EXPECT_EQ(OutlinePieces(*ring), 1);
}

TEST(PaintShapeOnPic, DegenerateInputDrawsNothingOrAThinLine) {
    EXPECT_FALSE(PaintShapeOnPic({10, 10, 10, 40}, 8, false, true, {}));  // a click or a line
    EXPECT_FALSE(PaintShapeOnPic({10, 10, 40, 10}, 8, true, true, {}));
    EXPECT_FALSE(PaintShapeOnPic({0, 0, 50, 50}, 0, false, false, {}));       // nothing to draw
    EXPECT_FALSE(PaintShapeOnPic({0, 0, 40000, 40000}, 1, false, true, {}));  // too large
    // Width 0 with an interior: the interior alone.
    const auto plain = PaintShapeOnPic({0, 0, 30, 20}, 0, false, true, {});
    ASSERT_TRUE(plain);
    EXPECT_EQ(Count(*plain, kShapeInterior), 600);
    // One pixel high: all outline.
    const auto thin = PaintShapeOnPic({0, 0, 30, 1}, 3, false, true, {});
    ASSERT_TRUE(thin);
    EXPECT_EQ(Count(*thin, kShapeOutline), 30);
}

// Even-odd point-in-polygon test at a point, written out independently.
// tie, when given, is set when an edge crosses the row within rounding distance of the point.
bool EvenOddInside(const std::vector<std::pair<double, double>>& poly, double x, double y,
                   bool* tie = nullptr) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto [xi, yi] = poly[i];
        const auto [xj, yj] = poly[j];
        if ((yi > y) == (yj > y)) continue;
        const double cross = (xj - xi) * (y - yi) / (yj - yi) + xi;
        if (tie && std::abs(cross - x) < 1e-7) *tie = true;
        if (x < cross) inside = !inside;
    }
    return inside;
}

TEST(PaintPolygonOnPic, CrossingEdgesFillByTheEvenOddRule) {
    // A pentagram: its centre is covered twice and stays outside.
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        const double t = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({static_cast<std::int32_t>(std::lround(100 + 90 * std::cos(t))),
                        static_cast<std::int32_t>(std::lround(100 + 90 * std::sin(t)))});
    }
    const auto s = PaintPolygonOnPic(star.data(), star.size(), 0, true);
    ASSERT_TRUE(s);
    std::vector<std::pair<double, double>> poly;
    for (const Point& p : star) poly.push_back({double(p.x), double(p.y)});  // corners at width 0
    int mismatches = 0, inside = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            const double px = s->position.x + x + 0.5, py = s->position.y + y + 0.5;
            const bool in = EvenOddInside(poly, px, py);
            inside += in;
            if ((s->At(x, y) == kShapeInterior) != in) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(inside, 3000);
    const Point centre{100 - s->position.x, 100 - s->position.y};
    EXPECT_EQ(s->At(centre.x, centre.y), kShapeOutside);

    // A tangle of 300 random vertices: rows cross the outline dozens of times.
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    std::vector<Point> tangle;
    for (int i = 0; i < 300; ++i) tangle.push_back({next(400) - 50, next(300) + 7});
    const auto t = PaintPolygonOnPic(tangle.data(), tangle.size(), 0, true);
    ASSERT_TRUE(t);
    std::vector<std::pair<double, double>> tpoly;
    for (const Point& p : tangle) tpoly.push_back({double(p.x), double(p.y)});
    int tangleMismatches = 0;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            bool tie = false;
            const bool in =
                EvenOddInside(tpoly, t->position.x + x + 0.5, t->position.y + y + 0.5, &tie);
            if (!tie && (t->At(x, y) == kShapeInterior) != in) ++tangleMismatches;
        }
    EXPECT_EQ(tangleMismatches, 0);

    // With an outline the crossing edges are drawn, the centre stays open and nothing leaks.
    const auto lined = PaintPolygonOnPic(star.data(), star.size(), 3, true);
    ASSERT_TRUE(lined);
    EXPECT_EQ(lined->At(100 - lined->position.x, 100 - lined->position.y), kShapeOutside);
    EXPECT_EQ(OutlinePieces(*lined), 1);
}

TEST(PaintPolygonOnPic, EdgesAreTheirWidthThickWithoutGapsAtAnyAngle) {
    for (const int line : {1, 2, 3, 8, 50}) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        // A square: every side is exactly `line` pixels thick, centred on the edge.
        const std::vector<Point> square{{100, 100}, {300, 100}, {300, 250}, {100, 250}};
        const auto s = PaintPolygonOnPic(square.data(), square.size(), line, true);
        ASSERT_TRUE(s);
        const int column = 200 - s->position.x;
        int top = 0;
        for (int y = 0; y < s->height / 2; ++y) top += s->At(column, y) == kShapeOutline;
        EXPECT_EQ(top, line);
        const int row = 175 - s->position.y;
        int left = 0;
        for (int x = 0; x < s->width / 2; ++x) left += s->At(x, row) == kShapeOutline;
        EXPECT_EQ(left, line);
        EXPECT_EQ(s->width, 200 + line);
        ExpectClosedOutline(*s);

        // A fan of edges at many angles, unfilled: one connected outline.
        std::vector<Point> fan{{0, 0}};
        for (int i = 0; i <= 24; ++i) {
            const double t = i * std::numbers::pi / 48;
            fan.push_back({static_cast<std::int32_t>(std::lround(400 * std::cos(t))),
                           static_cast<std::int32_t>(std::lround(400 * std::sin(t)))});
            fan.push_back({0, 0});
        }
        const auto f = PaintPolygonOnPic(fan.data(), fan.size(), line, false);
        ASSERT_TRUE(f);
        EXPECT_EQ(OutlinePieces(*f), 1);
        EXPECT_EQ(Count(*f, kShapeInterior), 0);
    }
    // A lone vertex draws a dot of the outline's width; nothing without outline or vertices.
    const Point dot{5, 5};
    const auto d = PaintPolygonOnPic(&dot, 1, 3, true);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, 3);
    EXPECT_EQ(d->position, (Point{4, 4}));
    EXPECT_FALSE(PaintPolygonOnPic(&dot, 1, 0, true));
    EXPECT_FALSE(PaintPolygonOnPic(&dot, 0, 3, true));
    const std::vector<Point> flat{{0, 0}, {10, 0}, {20, 0}};
    EXPECT_FALSE(PaintPolygonOnPic(flat.data(), flat.size(), 0, true));
}

std::uint32_t Bgr(int r, int g, int b) { return static_cast<std::uint32_t>(r | g << 8 | b << 16); }
std::uint32_t Pixel(const DibPtr& dib, int x, int y) { return ConstView32(dib.get()).Row(y)[x]; }
std::uint32_t Argb(std::uint32_t bgr, int alpha) {
    return static_cast<std::uint32_t>(alpha) << 24 | (bgr & 0xFF) << 16 | (bgr & 0xFF00) |
           (bgr >> 16 & 0xFF);
}

TEST(ColourShapeImage, SolidColoursWithSoftEdges) {
    const std::uint32_t fg = Bgr(200, 10, 30), bg = Bgr(5, 100, 250);
    const auto s = PaintShapeOnPic({0, 0, 40, 30}, 4, false, true, {});
    ASSERT_TRUE(s);
    const DibPtr dib = ColourShapeImage(*s, {fg, bg, 0, 0});
    ASSERT_TRUE(dib);
    // Along the top edge alpha 191 (outside weight 4), the corner 143 (outside weight 7).
    EXPECT_EQ(Pixel(dib, 20, 0), Argb(fg, 191));
    EXPECT_EQ(Pixel(dib, 0, 0), Argb(fg, 143));
    EXPECT_EQ(Pixel(dib, 20, 1), Argb(fg, 255));
    EXPECT_EQ(Pixel(dib, 20, 15), Argb(bg, 255));
    // Between outline and interior the colours mix, fully opaque.
    const std::uint32_t seam = Pixel(dib, 20, 4);
    EXPECT_EQ(seam >> 24, 255u);
    EXPECT_NE(seam, Argb(fg, 255));
    EXPECT_NE(seam, Argb(bg, 255));
}

// The fraction of each mode written as the formula states it.
double Fraction(int m, double W, double H, double x, double y) {
    switch (m) {
        case 1:
            return x / W;
        case 2:
            return y / H;
        case 3: {
            const double k = H / W;
            return std::abs(k * x + y) / std::sqrt(k * k + 1) / std::sqrt(W * W + H * H);
        }
        case 4: {
            const double k = -H / W;
            return std::abs(k * x + y - H) / std::sqrt(k * k + 1) / std::sqrt(W * W + H * H);
        }
        default: {
            const double dx = x <= W / 2 ? x : W - x, dy = y <= H / 2 ? y : H - y;
            return std::min(dx, dy) / std::min(W / 2, H / 2);
        }
    }
}

TEST(ColourShapeImage, EveryGradientModeAtItsEndsAndMiddle) {
    const int r1 = 250, g1 = 20, b1 = 0, r2 = 0, g2 = 220, b2 = 255;
    const std::uint32_t fg = Bgr(r1, g1, b1), bg = Bgr(r2, g2, b2);
    const int W = 200, H = 120;
    const auto s = PaintShapeOnPic({0, 0, W, H}, 6, false, true, {});
    ASSERT_TRUE(s);
    // Points away from the smoothed seams: near the ends of each mode and in the middle.
    const int points[][2] = {{1, 60},    {198, 60}, {100, 1}, {100, 118}, {100, 60}, {1, 1},
                             {198, 118}, {1, 118},  {198, 1}, {50, 30},   {150, 90}};
    for (int m = 1; m <= 5; ++m) {
        const DibPtr dib = ColourShapeImage(*s, {fg, bg, static_cast<std::uint16_t>(m), 0});
        ASSERT_TRUE(dib);
        for (const auto& p : points) {
            const int x = p[0], y = p[1];
            const double t = Fraction(m, W, H, x, y);
            auto mix = [t](int a, int b) {
                return std::clamp(a + static_cast<int>(std::trunc((b - a) * t)), 0, 255);
            };
            const std::uint32_t px = Pixel(dib, x, y);
            EXPECT_EQ(px & 0xFFFFFF, Argb(Bgr(mix(r1, r2), mix(g1, g2), mix(b1, b2)), 0))
                << "mode " << m << " at " << x << "," << y;
            EXPECT_EQ(px >> 24, 255u);
        }
    }
    // Mode 1 shades from the foreground at the left edge to the background at the right;
    // mode 5 from the foreground at the border to the background in the centre.
    const DibPtr horizontal = ColourShapeImage(*s, {fg, bg, 1, 0});
    EXPECT_EQ(Pixel(horizontal, 1, 60) & 0xFFFFFF, Argb(Bgr(249, 21, 1), 0));
    const DibPtr centre = ColourShapeImage(*s, {fg, bg, 5, 0});
    EXPECT_EQ(Pixel(centre, 100, 60) & 0xFFFFFF, Argb(bg, 0));
}

TEST(ColourShapeImage, GradientRowsEqualGradientColorAtEveryPixel) {
    const std::uint32_t fg = Bgr(3, 250, 90), bg = Bgr(255, 0, 17);
    for (const auto& [W, H] : {std::pair{97, 61}, std::pair{64, 200}, std::pair{301, 300}}) {
        const auto s = PaintShapeOnPic({0, 0, W, H}, 0, false, true, {});
        ASSERT_TRUE(s);
        for (int m = 1; m <= 5; ++m) {
            const DibPtr dib = ColourShapeImage(*s, {fg, bg, static_cast<std::uint16_t>(m), 0});
            ASSERT_TRUE(dib);
            int wrong = 0;
            for (int y = 1; y < H - 1; ++y)
                for (int x = 1; x < W - 1; ++x)
                    wrong +=
                        Pixel(dib, x, y) != Argb(GradientColor(fg, bg, W, H, m - 1, x, y), 255);
            EXPECT_EQ(wrong, 0) << "mode " << m << " " << W << "x" << H;
        }
    }
}

// The colouring rule written out pixel by pixel, for class images of any content.
std::uint32_t ReferenceColour(const std::vector<std::uint8_t>& cls, int w, int h,
                              const ShapeColours& c, bool smooth, int x, int y) {
    auto classAt = [&](int px, int py) -> int {
        if (px < 0 || py < 0 || px >= w || py >= h) return 2;
        return std::min<int>(cls[py * w + px], 2);
    };
    auto colourAt = [&](int px, int py) -> std::uint32_t {
        const std::uint32_t bgr = c.mode == 0
                                      ? (classAt(px, py) == 0 ? c.color1 : c.color2)
                                      : GradientColor(c.color1, c.color2, w, h, c.mode - 1, px, py);
        return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    };
    const int own = classAt(x, y);
    bool uniform = true;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) uniform = uniform && classAt(x + dx, y + dy) == own;
    if (!smooth || uniform) return own < 2 ? 0xFF000000u | colourAt(x, y) : 0;
    const int weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    std::uint32_t wIn = 0, sr = 0, sg = 0, sb = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (classAt(x + dx, y + dy) >= 2) continue;
            const std::uint32_t wt = weights[dy + 1][dx + 1];
            const std::uint32_t px = colourAt(x + dx, y + dy);
            wIn += wt;
            sr += wt * (px >> 16 & 0xFF);
            sg += wt * (px >> 8 & 0xFF);
            sb += wt * (px & 0xFF);
        }
    if (wIn == 0) return 0;
    return (255u * wIn / 16) << 24 | (sr / wIn) << 16 | (sg / wIn) << 8 | (sb / wIn);
}

TEST(ColourShapeImage, AnyClassImageFollowsTheRuleAtEveryPixel) {
    std::uint32_t seed = 99;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    const int sizes[][2] = {{1, 1}, {2, 7}, {37, 23}, {64, 40}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        // Blobs of one class with scattered changes, so both uniform runs and edges occur.
        std::vector<std::uint8_t> cls(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cls[y * w + x] = next(10) == 0 ? next(5) : (x / 9 + y / 7) % 3;
        for (int mode = 0; mode <= 5; ++mode)
            for (const bool smooth : {true, false}) {
                const ShapeColours c{Bgr(250, 3, 77), Bgr(12, 240, 130),
                                     static_cast<std::uint16_t>(mode), 0};
                const DibPtr dib = ColourClassImage(cls.data(), w, h, c, smooth);
                ASSERT_TRUE(dib);
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        wrong += Pixel(dib, x, y) != ReferenceColour(cls, w, h, c, smooth, x, y);
                EXPECT_EQ(wrong, 0) << w << "x" << h << " mode " << mode << " smooth " << smooth;
            }
    }
}

}  // namespace
}  // namespace mirabel
