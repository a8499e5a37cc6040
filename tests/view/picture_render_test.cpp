/*
 * Checks that rendering into a small bitmap gives the same pixels as the matching part of a full
 * render. One test draws overlapping noise objects and a floating image once in full at each of
 * four zooms, then compares 20 random windows with it pixel by pixel. The other reads the
 * checkerboard of a picture without objects from two origins. The fixed seed makes a failure
 * repeatable.
 */
#include <gtest/gtest.h>

#include <random>

#include "model/composite.h"
#include "support/objects.h"
#include "view/picture_render.h"
#include "view/view_geometry.h"

using namespace mirabel;

namespace {

RefPtr<CImageObject> RandomObject(std::mt19937& rng, Point pos, int w, int h) {
    DibPtr d = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(d.get());
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) v.bits[i] = rng();
    return test::MakeObject(std::move(d), {.x = pos.x, .y = pos.y, .visible = true});
}

}  // namespace

TEST(PictureRender, PartialRepaintEqualsTheFullOne) {
    std::mt19937 rng(11);
    CPicture pic;
    pic.canvasWidth = 37;
    pic.canvasHeight = 23;
    // Both hang over the canvas edges and overlap: a starts at x -3, b spans x 10 to 40 of 37.
    auto a = RandomObject(rng, {-3, 2}, 20, 15), b = RandomObject(rng, {10, -4}, 30, 30);
    b->Buffer()->SetSelected(true);
    pic.objects.AddTail(a.get());
    pic.objects.AddTail(b.get());
    DibPtr floatImg = CreateFilledDib(5, 5, 0x0000FF, 200);
    const FloatingImage floating{a.get(), floatImg.get(), {4, 4}, 10};
    for (int zoom : {1, 3, -2, -3}) {
        const auto w = static_cast<std::int32_t>(ZoomedLength(pic.canvasWidth, zoom));
        const auto h = static_cast<std::int32_t>(ZoomedLength(pic.canvasHeight, zoom));
        DibPtr full = CreateDib(w, h, 32, 0);
        RenderPictureArea(pic, zoom, {0, 0}, floating, full.get());
        for (int round = 0; round < 20; ++round) {
            const int x0 = rng() % w, y0 = rng() % h;
            // As x0 is at most w - 1, the window is never empty and ends inside the full image.
            const int pw = 1 + rng() % (w - x0), ph = 1 + rng() % (h - y0);
            DibPtr part = CreateDib(pw, ph, 32, 0);
            RenderPictureArea(pic, zoom, {x0, y0}, floating, part.get());
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    ASSERT_EQ(View32(part.get()).Row(y)[x], View32(full.get()).Row(y0 + y)[x0 + x])
                        << "zoom " << zoom << " at " << x0 + x << "," << y0 + y;
        }
    }
}

TEST(PictureRender, CheckerboardIsFixedToTheCanvasCorner) {
    CPicture pic;
    DibPtr part = CreateDib(16, 16, 32, 0);
    RenderPictureArea(pic, 4, {0, 0}, {}, part.get());
    EXPECT_EQ(View32(part.get()).Row(0)[0], 0xFFFFFFFFu);
    EXPECT_EQ(View32(part.get()).Row(0)[8], 0xFFD4D4D4u);
    // Column 2 is now view column 5 + 2 = 7, the last white one, and column 3 is 8, the first
    // grey.
    RenderPictureArea(pic, 4, {5, 0}, {}, part.get());
    EXPECT_EQ(View32(part.get()).Row(0)[2], 0xFFFFFFFFu);
    EXPECT_EQ(View32(part.get()).Row(0)[3], 0xFFD4D4D4u);
}
