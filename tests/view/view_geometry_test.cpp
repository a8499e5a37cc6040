#include <gtest/gtest.h>

#include "view/view_geometry.h"

using namespace mirabel;

TEST(ViewZoom, StepsRunFromMinusEightToEight) {
    struct Case {
        int from, in, out;
    };
    const Case cases[] = {
        {1, 2, -2}, {-2, 1, -3}, {8, 8, 7}, {-8, -7, -8}, {2, 3, 1}, {-5, -4, -6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomInStep(c.from), c.in) << c.from;
        EXPECT_EQ(ZoomOutStep(c.from), c.out) << c.from;
    }
    // Walking the whole sequence visits fifteen values.
    int z = kMinZoom, steps = 1;
    while (z != kMaxZoom) {
        z = ZoomInStep(z);
        ++steps;
    }
    EXPECT_EQ(steps, 15);
}

TEST(ViewGeometry, Conversions) {
    struct Case {
        std::int64_t v, o;
        int zoom;
        std::int64_t picture;
    };
    const Case cases[] = {
        {2 + 5, 2, -2, 10}, {2 + 5, 2, 3, 1},  {2 - 1, 2, 2, 0},  // truncation toward zero
        {2 - 1, 2, -2, -2}, {2 - 9, 2, 4, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewToPicture(c.v, c.o, c.zoom), c.picture) << c.zoom;
    EXPECT_EQ(PictureToView(10, 2, -2), 7);
    EXPECT_EQ(PictureToView(1, 2, 3), 5);
    EXPECT_EQ(ClampToPicture(-5, 2, 40), 2);
    EXPECT_EQ(ClampToPicture(42, 2, 40), 42);  // the right edge itself is allowed
    EXPECT_EQ(ClampToPicture(43, 2, 40), 42);
}

TEST(ViewGeometry, ScrollLayoutCentresOrScrolls) {
    // A 1 x 1 canvas at zoom 8 in a 400 x 300 window: an 8 x 8 rectangle in the middle.
    const AxisLayout h = LayoutAxis(ZoomedLength(1, 8), 400);
    const AxisLayout v = LayoutAxis(ZoomedLength(1, 8), 300);
    EXPECT_FALSE(h.forceScrollBar);
    EXPECT_FALSE(v.forceScrollBar);
    EXPECT_EQ(h.extent, 400);
    EXPECT_EQ(h.start, (400 - 12) / 2 + 2);
    EXPECT_EQ(v.start, (300 - 12) / 2 + 2);
    EXPECT_EQ(h.start, PictureOrigin(8, 400));

    // Zoomed size + 4 equal to the window: the bar shows and the picture sits 2 pixels in.
    const AxisLayout exact = LayoutAxis(396, 400);
    EXPECT_TRUE(exact.forceScrollBar);
    EXPECT_EQ(exact.extent, 400);
    EXPECT_EQ(exact.start, 2);
    const AxisLayout big = LayoutAxis(1000, 400);
    EXPECT_EQ(big.extent, 1004);
    EXPECT_EQ(big.start, 2);
    EXPECT_EQ(PictureOrigin(1000, 400), 2);
    EXPECT_EQ(ZoomedLength(7, -2), 3);
}

TEST(ViewGeometry, AutoScrollOnlyTowardsHiddenPicture) {
    EXPECT_EQ(AutoScrollAxis(100, -5, 300, -40, 500), 95);
    EXPECT_EQ(AutoScrollAxis(100, -5, 300, 10, 500), 100);  // picture start already visible
    EXPECT_EQ(AutoScrollAxis(100, 310, 300, -40, 500), 110);
    EXPECT_EQ(AutoScrollAxis(100, 310, 300, -40, 290), 100);  // picture end already visible
    EXPECT_EQ(AutoScrollAxis(100, 150, 300, -40, 500), 100);
}
