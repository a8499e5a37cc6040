/*
 * Compares renders of small pictures pixel by pixel. The first test holds parts against a full
 * render, the second pins the checkerboard's colours and origin, and the third holds banded output
 * in padded rows against a drawing made step by step. Random pixels come from fixed seeds, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/composite.h"
#include "platform/threads/parallel_rows.h"
#include "support/objects.h"
#include "support/thread_count.h"
#include "view/picture_render.h"
#include "view/view_geometry.h"

using namespace mirabel;

namespace {

RefPtr<CImageObject> RandomObject(std::mt19937& rng, Point pos, int w, int h) {
    DibPtr d = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(d.get());
    // Rows of 32-bit pixels have no padding, so one flat loop reaches every pixel; the alpha byte
    // is random too.
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) v.bits[i] = rng();
    return test::MakeObject(std::move(d), {.x = pos.x, .y = pos.y, .visible = true});
}

}  // namespace

TEST(PictureRender, PartialRepaintEqualsTheFullOne) {
    std::mt19937 rng(11);
    CPicture pic;
    pic.canvasWidth = 37;
    pic.canvasHeight = 23;
    // Both objects hang over the canvas edges, so clipping is tested as well: A starts at x -3,
    // and B ends at x 40 and y 26 on a 37 x 23 canvas.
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
            // The size is drawn from what is left beyond the corner, so a part is at least one
            // pixel and stays inside: with w 37 and x0 36, pw is 1.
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
    // The first square is white and the next one, starting at column 8, is grey.
    EXPECT_EQ(View32(part.get()).Row(0)[8], 0xFFD4D4D4u);
    RenderPictureArea(pic, 4, {5, 0}, {}, part.get());
    // With the area starting at 5, columns 2 and 3 are the view's columns 7 and 8, the two sides
    // of that same edge; a pattern tied to the area would put both in the white square.
    EXPECT_EQ(View32(part.get()).Row(0)[2], 0xFFFFFFFFu);
    EXPECT_EQ(View32(part.get()).Row(0)[3], 0xFFD4D4D4u);
}

// The banded render into rows with padding (a window's image) gives the pixels of the plain
// sequence on a whole block for any thread count, and never writes outside its rows.
TEST(PictureRender, BandsIntoStridedRowsEqualTheWholeBlockDrawing) {
    std::mt19937 rng(5);
    CPicture pic;
    pic.canvasWidth = 41;
    pic.canvasHeight = 90;
    auto a = RandomObject(rng, {-3, 2}, 30, 70), b = RandomObject(rng, {10, 30}, 30, 55);
    b->Buffer()->SetSelected(true);
    pic.objects.AddTail(a.get());
    pic.objects.AddTail(b.get());
    DibPtr floatImg = CreateFilledDib(9, 40, 0x00FF00, 180);
    const FloatingImage floating{a.get(), floatImg.get(), {4, 20}, 30};
    for (int zoom : {1, 3, -2}) {
        const auto w = static_cast<std::int32_t>(ZoomedLength(pic.canvasWidth, zoom));
        const auto h = static_cast<std::int32_t>(ZoomedLength(pic.canvasHeight, zoom));
        DibPtr reference = CreateDib(w, h, 32, 0);
        // The order matters, as later steps draw over earlier ones: background, objects with the
        // floating image, then selection frames.
        FillOpaqueCheckerboard(reference.get(), {0, 0});
        pic.DrawWithFloating(reference.get(), {0, 0}, zoom, floating.target, floating.image,
                             floating.position, floating.transparency);
        pic.DrawSelectionFrames(reference.get(), {0, 0}, zoom);

        constexpr std::uint32_t kUntouched = 0x12345678u;
        // Seven spare pixels per row, three before the picture and four after it.
        const std::ptrdiff_t stride = w + 7;
        for (int threads : {1, 4}) {
            std::vector<std::uint32_t> image(std::size_t(stride) * (h + 2), kUntouched);
            // Skips one spare row and three spare pixels: with w 41 the stride is 48 and pixel (0,
            // 0) lies at index 51.
            const PixelRows rows{image.data() + stride + 3, stride, w, h};
            {
                // The inner scope puts the old thread count back before the comparison starts.
                const test::ScopedThreadCount count(threads);
                RenderPictureArea(pic, zoom, {0, 0}, floating, rows);
            }
            // Walks the whole buffer, margins included: (-3, -1) is index 0, and x = stride - 4 in
            // row h is the last element.
            for (std::int32_t y = -1; y <= h; ++y)
                for (std::ptrdiff_t x = -3; x < stride - 3; ++x) {
                    const std::uint32_t got = image[std::size_t((y + 1) * stride + 3 + x)];
                    if (y < 0 || y >= h || x < 0 || x >= w)
                        ASSERT_EQ(got, kUntouched) << "zoom " << zoom << " at " << x << "," << y;
                    else
                        ASSERT_EQ(got, View32(reference.get()).Row(y)[x])
                            << "zoom " << zoom << " at " << x << "," << y << ", " << threads
                            << " threads";
                }
        }
    }
}
