/*
 * Checks region geometry through bounds, point membership and the rectangles a region breaks into.
 * Bounds alone cannot tell a union from its enclosing box, so the set operations are also probed
 * with points and by area.
 */
#include <gtest/gtest.h>

#include "platform/region/selection_region.h"

namespace mirabel {
namespace {

TEST(SelectionRegion, RectanglesHaveExclusiveRightAndBottom) {
    const SelectionRegion r = SelectionRegion::FromRect({2, 3, 6, 5});
    EXPECT_EQ(r.Bounds(), (Rect{2, 3, 6, 5}));
    // The rectangle covers columns 2 to 5 and rows 3 to 4, so column 6 and row 5 are already
    // outside.
    EXPECT_TRUE(r.Contains({2, 3}));
    EXPECT_TRUE(r.Contains({5, 4}));
    EXPECT_FALSE(r.Contains({6, 4}));
    EXPECT_FALSE(r.Contains({5, 5}));
    EXPECT_TRUE(SelectionRegion::FromRect({4, 4, 4, 9}).IsEmpty());
    EXPECT_TRUE(SelectionRegion().IsEmpty());
    EXPECT_EQ(SelectionRegion().Bounds(), Rect{});
}

TEST(SelectionRegion, EllipseAndEvenOddPolygon) {
    const SelectionRegion e = SelectionRegion::FromEllipse({0, 0, 20, 10});
    EXPECT_TRUE(e.Contains({10, 5}));
    // Opposite corners of the bounding box lie outside the curve, although the bounds keep the
    // full width of 20.
    EXPECT_FALSE(e.Contains({0, 0}));
    EXPECT_FALSE(e.Contains({19, 9}));
    EXPECT_EQ(e.Bounds().Width(), 20);

    // A pentagram: the even-odd rule leaves its centre out and keeps its points.
    const SelectionRegion star =
        SelectionRegion::FromPolygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    EXPECT_FALSE(star.Contains({50, 50}));
    EXPECT_TRUE(star.Contains({50, 10}));
    EXPECT_TRUE(SelectionRegion::FromPolygon({{0, 0}, {5, 5}}).IsEmpty());
}

TEST(SelectionRegion, SetOperationsAndOffset) {
    const SelectionRegion a = SelectionRegion::FromRect({0, 0, 10, 10});
    const SelectionRegion b = SelectionRegion::FromRect({5, 5, 15, 15});
    EXPECT_EQ(a.United(b).Bounds(), (Rect{0, 0, 15, 15}));
    // This point is inside the common bounds but in neither square.
    EXPECT_FALSE(a.United(b).Contains({12, 2}));
    EXPECT_EQ(a.Intersected(b).Bounds(), (Rect{5, 5, 10, 10}));
    EXPECT_FALSE(a.Subtracted(b).Contains({7, 7}));
    EXPECT_TRUE(a.Subtracted(b).Contains({2, 7}));
    EXPECT_FALSE(a.Xored(b).Contains({7, 7}));
    EXPECT_TRUE(a.Xored(b).Contains({12, 12}));
    std::int64_t area = 0;
    // Adding up areas works only if the rectangles do not overlap; the shared 5 x 5 square must
    // count once, giving 175.
    for (const Rect& r : a.United(b).Rects()) area += r.Width() * r.Height();
    EXPECT_EQ(area, 100 + 100 - 25);

    SelectionRegion moved = a;
    moved.Offset(-3, 4);
    EXPECT_EQ(moved.Bounds(), (Rect{-3, 4, 7, 14}));
    EXPECT_FALSE(moved == a);
    moved.Offset(3, -4);
    EXPECT_TRUE(moved == a);
}

}  // namespace
}  // namespace mirabel
