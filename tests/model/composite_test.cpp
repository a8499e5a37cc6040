/*
 * Checks pixel blending, zoomed compositing, picture drawing and merging, partly with small cases
 * worked out by hand and partly against plain loops that act as a second implementation. The
 * random tests start from fixed seeds, give the routine and its plain counterpart equal input, and
 * compare the results exactly, so a single different rounding step fails. The active instruction
 * set is state shared between tests: those that switch it walk through the sets this machine
 * offers and restore the earlier one when they end. Pixels are 32-bit values with alpha in the top
 * byte and blue in the lowest, and rows are addressed from the top through View32.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/composite.h"
#include "model/picture.h"
#include "support/objects.h"

using namespace mirabel;

namespace {

// Each channel is widened before its shift, since an alpha of 128 or more shifted by 24 would not
// fit a signed int. Bgra(200, 100, 0, 128) gives 0x800064C8.
std::uint32_t Bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

DibPtr Filled(std::int32_t w, std::int32_t h, std::uint32_t px) {
    DibPtr d = CreateDib(w, h, 32, 0);
    // Rows of 32-bit pixels need no padding, so one run of w * h values covers the image. The
    // product is formed in size_t to keep it from overflowing 32 bits.
    std::fill_n(View32(d.get()).bits, std::size_t(w) * h, px);
    return d;
}

// Random pixels with a third transparent, a third opaque and the rest partial.
DibPtr RandomImage(std::mt19937& rng, std::int32_t w, std::int32_t h) {
    DibPtr d = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(d.get());
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const std::uint32_t kind = rng() % 3;
        // The third kind draws from the full range, so it can also yield 0 or 255.
        const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
        // Transparent pixels get random colours too, so a routine that lets the colour of an alpha
        // 0 pixel leak into the target is caught.
        v.bits[i] = (a << 24) | (rng() & 0xFFFFFF);
    }
    return d;
}

// The canvas-to-source mapping written out pixel by pixel, the plain form of the rules.
void ReferenceComposite(std::uint8_t* target, Point tp, const std::uint8_t* source, Point sp,
                        int zoom, std::uint32_t t) {
    const Dib32View dst = View32(target);
    const ConstDib32View src = ConstView32(source);
    for (std::int32_t ty = 0; ty < dst.height; ++ty)
        for (std::int32_t tx = 0; tx < dst.width; ++tx) {
            // X and Y are canvas coordinates: the target's pixel (0, 0) shows canvas point tp.
            // They are 64 bits wide so that the products with the zoom below cannot overflow.
            const std::int64_t X = std::int64_t(tx) + tp.x, Y = std::int64_t(ty) + tp.y;
            std::int64_t sx, sy;
            if (zoom >= 2) {
                const std::int64_t l = std::int64_t(sp.x) * zoom, tt = std::int64_t(sp.y) * zoom;
                // The range test must come before the division, which truncates towards zero: at
                // zoom 3 a pixel one column left of the object has X - l = -1, and -1 / 3 = 0
                // would wrongly select source column 0.
                if (X < l || Y < tt || X >= (std::int64_t(sp.x) + src.width) * zoom ||
                    Y >= (std::int64_t(sp.y) + src.height) * zoom)
                    continue;
                sx = (X - l) / zoom;
                sy = (Y - tt) / zoom;
            } else if (zoom <= -2) {
                const int f = -zoom;
                // Both edges are divided separately and truncate towards zero, so the number of
                // columns shown depends on the position as well as the width. At f = 2, x = -3
                // gives l = -1, not -2.
                const std::int64_t l = sp.x / f, tt = sp.y / f;
                if (X < l || Y < tt || X >= (std::int64_t(sp.x) + src.width) / f ||
                    Y >= (std::int64_t(sp.y) + src.height) / f)
                    continue;
                // Only one source pixel in f is sampled per direction; the ones between are
                // skipped, not averaged.
                sx = (X - l) * f;
                sy = (Y - tt) * f;
            } else {
                // Zoom values from -1 to 1 land here and map one canvas pixel to one source pixel.
                sx = X - sp.x;
                sy = Y - sp.y;
                if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
            }
            std::uint32_t& d = dst.Row(ty)[tx];
            // Blends onto what the target already holds, so the target must have its starting
            // content before the call.
            d = BlendPixelReference(d, src.Row(std::int32_t(sy))[sx], t);
        }
}

std::vector<BlendIsa> AvailableIsas() {
    std::vector<BlendIsa> out;
    // Sets the processor lacks are left out, so callers pass SetBlendIsa only values that were
    // reported as available.
    for (BlendIsa isa : {BlendIsa::Scalar, BlendIsa::Sse2, BlendIsa::Avx2})
        if (BlendIsaAvailable(isa)) out.push_back(isa);
    return out;
}

// Restores the active instruction set from its destructor, which also runs when a failing ASSERT
// returns from the test early. Declare it before the first SetBlendIsa call, or the value saved is
// already a changed one.
struct IsaGuard {
    BlendIsa saved = ActiveBlendIsa();
    ~IsaGuard() { SetBlendIsa(saved); }
};

// Takes the image over by move; a caller that passes a named DibPtr must not use it afterwards.
RefPtr<CImageObject> Object(DibPtr dib, Point pos, bool visible = true, std::uint8_t t = 0) {
    return test::MakeObject(std::move(dib),
                            {.x = pos.x, .y = pos.y, .visible = visible, .transparency = t});
}

}  // namespace

TEST(Blend, WorkedExample) {
    // The weight is 128 * 32768 / 255 = 16448. For blue, the target gives 2 * ((255 * 16320) >>
    // 16) = 126 and the source 2 * ((200 * 16448) >> 16) = 100, together 226. Alpha is blended
    // like a colour: 126 + 64 = 190.
    const std::uint32_t out = BlendPixelReference(0xFFFFFFFF, Bgra(200, 100, 0, 128), 0);
    EXPECT_EQ(out, Bgra(226, 176, 126, 190));
}

TEST(Blend, TransparencyRules) {
    const std::uint32_t dst = Bgra(10, 20, 30, 255);
    EXPECT_EQ(BlendPixelReference(dst, Bgra(1, 2, 3, 255), 255), dst);
    // Transparency is subtracted from the pixel's alpha, so 100 - 100 leaves nothing to draw, just
    // as transparency 255 does for an opaque pixel.
    EXPECT_EQ(BlendPixelReference(dst, Bgra(1, 2, 3, 100), 100), dst);
    // An opaque pixel at transparency 100 blends with alpha 155 instead of being copied.
    const std::uint32_t w = 155 * 32768 / 255;
    // Each product is halved in precision and truncated before doubling, so a blended channel is
    // even. That is why ch(255, 255) is 100 + 154 = 254: even opaque over opaque loses one step of
    // alpha here.
    auto ch = [&](std::uint32_t d, std::uint32_t s) {
        return 2 * ((d * (32768 - w)) >> 16) + 2 * ((s * w) >> 16);
    };
    EXPECT_EQ(BlendPixelReference(dst, Bgra(200, 200, 200, 255), 100),
              Bgra(ch(10, 200), ch(20, 200), ch(30, 200), ch(255, 255)));
    // The odd values show that the pixel is copied: the blend formula at full weight would turn 7
    // into 2 * ((7 * 32768) >> 16) = 6.
    EXPECT_EQ(BlendPixelReference(dst, Bgra(7, 8, 9, 255), 0), Bgra(7, 8, 9, 255));
}

TEST(Blend, EveryIsaMatchesTheReferenceForEveryAlphaAndTransparency) {
    IsaGuard guard;
    std::mt19937 rng(1);
    std::vector<std::uint32_t> src(256), dst(256);
    for (BlendIsa isa : AvailableIsas()) {
        SetBlendIsa(isa);
        for (std::uint32_t t = 0; t < 256; ++t) {
            for (std::uint32_t a = 0; a < 256; ++a) {
                // The index doubles as the alpha, so one span of 256 pixels covers the whole alpha
                // range for this transparency.
                src[a] = (a << 24) | (rng() & 0xFFFFFF);
                dst[a] = rng();
            }
            std::vector<std::uint32_t> want(256);
            // The expected values have to be computed first, because BlendSpan overwrites dst in
            // place.
            for (int i = 0; i < 256; ++i) want[i] = BlendPixelReference(dst[i], src[i], t);
            BlendSpan(dst.data(), src.data(), 256, t);
            ASSERT_EQ(dst, want) << "isa " << int(isa) << " t " << t;
        }
        // Uniform blocks take the skip and copy shortcuts.
        for (std::uint32_t a : {0u, 1u, 128u, 255u})
            for (std::uint32_t t : {0u, 1u, 254u}) {
                std::vector<std::uint32_t> s(100), d(100);
                for (int i = 0; i < 100; ++i) {
                    s[i] = (a << 24) | (rng() & 0xFFFFFF);
                    d[i] = rng();
                }
                std::vector<std::uint32_t> want(100);
                for (int i = 0; i < 100; ++i) want[i] = BlendPixelReference(d[i], s[i], t);
                BlendSpan(d.data(), s.data(), 100, t);
                ASSERT_EQ(d, want) << "isa " << int(isa) << " a " << a << " t " << t;
            }
        // Spans of every length up to 19 at odd offsets exercise the tails.
        for (int n = 0; n < 20; ++n) {
            for (int i = 0; i < 40; ++i) {
                src[i] = rng();
                dst[i] = rng();
            }
            // Holds all 40 pixels rather than just the n blended ones, so a write before index 3
            // or past 3 + n shows up in the comparison.
            std::vector<std::uint32_t> want(dst.begin(), dst.begin() + 40);
            for (int i = 0; i < n; ++i)
                want[3 + i] = BlendPixelReference(want[3 + i], src[1 + i], 0);
            // Target and source start at different offsets, 3 and 1, so the two pointers do not
            // share an alignment within 16 bytes.
            BlendSpan(dst.data() + 3, src.data() + 1, n, 0);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.begin())) << n;
        }
    }
}

TEST(Composite, EveryZoomMatchesThePlainMappingOnRandomImages) {
    IsaGuard guard;
    std::mt19937 rng(7);
    const int zooms[] = {1, 2, 3, 5, 8, -2, -3, -4, -8};
    for (BlendIsa isa : AvailableIsas()) {
        SetBlendIsa(isa);
        for (int round = 0; round < 40; ++round) {
            // Forty rounds run through the nine zooms at least four times for each instruction
            // set.
            const int zoom = zooms[round % 9];
            // The 1 + keeps both sides at least one pixel long. The two rng calls may be evaluated
            // in either order, so the sizes for one seed can differ between compilers.
            DibPtr src = RandomImage(rng, 1 + rng() % 37, 1 + rng() % 29);
            DibPtr a = RandomImage(rng, 1 + rng() % 300, 1 + rng() % 40);
            // The copy must be taken before compositing, so that both routines start from the same
            // random target.
            DibPtr b = CopyDib(a.get());
            // The remainder is cast to int before the subtraction, as an unsigned difference would
            // wrap. Offsets run from -30 to 29 here and from -25 to 24 below, so objects stick out
            // past any side.
            const Point tp{int(rng() % 60) - 30, int(rng() % 60) - 30};
            const Point sp{int(rng() % 50) - 25, int(rng() % 50) - 25};
            const std::uint32_t t = rng() % 3 == 0 ? rng() % 256 : 0;
            CompositeZoomed(a.get(), tp, src.get(), sp, zoom, t);
            ReferenceComposite(b.get(), tp, src.get(), sp, zoom, t);
            // Compares the blocks whole, header included, not just the pixels the object covers.
            ASSERT_EQ(0, std::memcmp(a.get(), b.get(), DibSize(a.get())))
                << "isa " << int(isa) << " zoom " << zoom << " round " << round;
        }
    }
}

TEST(Composite, ZoomPlacement) {
    // Zoom 3: an object at x = 1, two pixels wide, covers target columns 3 to 8.
    DibPtr target = Filled(12, 1, 0);
    DibPtr src = Filled(2, 1, Bgra(1, 1, 1, 255));
    CompositeImageZoomIn(target.get(), {0, 0}, src.get(), {1, 0}, 3, 0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(View32(target.get()).Row(0)[x] != 0, x >= 3 && x <= 8) << x;

    // Zoom -2: an object at x = 3 starts at target column 1 and shows source columns 0, 2, 4.
    // (Two rows: a one-row object has no rows at reduction 2.)
    DibPtr wide = CreateDib(6, 2, 32, 0);
    // The blue channel holds the column number, so a result pixel tells which source column it
    // came from.
    for (int x = 0; x < 6; ++x) View32(wide.get()).Row(0)[x] = Bgra(std::uint8_t(x), 0, 0, 255);
    DibPtr small = Filled(6, 1, 0);
    // The reduction is passed here as a positive 2, where CompositeZoomed takes -2. The edges are
    // 3 / 2 = 1 and (3 + 6) / 2 = 4, which leaves target columns 1 to 3.
    CompositeImageZoomOut(small.get(), {0, 0}, wide.get(), {3, 0}, 2, 0);
    const std::uint32_t* row = View32(small.get()).Row(0);
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[1], Bgra(0, 0, 0, 255));
    EXPECT_EQ(row[2], Bgra(2, 0, 0, 255));
    EXPECT_EQ(row[3], Bgra(4, 0, 0, 255));
    EXPECT_EQ(row[4], 0u);
}

TEST(Picture, DrawSkipsInvisibleObjectsAndPlacesTheFloatingImage) {
    CPicture p;
    // The blue values 1, 2, 3 and 9 identify the layers. The back object spans both columns and
    // the front one only the right, so the two result pixels reveal where the floating image was
    // put.
    auto back = Object(Filled(2, 1, Bgra(1, 0, 0, 255)), {0, 0});
    auto hidden = Object(Filled(2, 1, Bgra(2, 0, 0, 255)), {0, 0}, false);
    auto front = Object(Filled(1, 1, Bgra(3, 0, 0, 255)), {1, 0});
    p.objects.AddTail(back.get());
    p.objects.AddTail(hidden.get());
    p.objects.AddTail(front.get());
    DibPtr floating = Filled(2, 1, Bgra(9, 0, 0, 255));

    struct Case {
        const CImageObject* after;
        std::uint32_t left, right;
    };
    // In the first case the floating image hides the back object on the left, while the front
    // object still covers it on the right.
    const Case cases[] = {
        {back.get(), Bgra(9, 0, 0, 255), Bgra(3, 0, 0, 255)},  // between back and front
        {nullptr, Bgra(9, 0, 0, 255), Bgra(9, 0, 0, 255)},     // on top of everything
        {hidden.get(), Bgra(1, 0, 0, 255),
         Bgra(3, 0, 0, 255)},  // after an invisible object: not shown
    };
    for (const Case& c : cases) {
        // A fresh target for each case keeps the layers of the previous one from showing through.
        DibPtr target = Filled(2, 1, 0);
        p.DrawWithFloating(target.get(), {0, 0}, 1, c.after, floating.get(), {0, 0}, 0);
        EXPECT_EQ(View32(target.get()).Row(0)[0], c.left);
        EXPECT_EQ(View32(target.get()).Row(0)[1], c.right);
    }
}

TEST(Picture, SelectionFramesAreDashedAndClipped) {
    CPicture p;
    // The 8 x 4 object at (1, 1) covers columns 1 to 8 and rows 1 to 4, and the frame lies on its
    // outermost pixels, not around them.
    auto o = Object(Filled(8, 4, 0), {1, 1});
    o->Buffer()->SetSelected(true);
    p.objects.AddTail(o.get());
    DibPtr target = Filled(12, 8, 0x7F123456);
    p.DrawSelectionFrames(target.get(), {0, 0}, 1);
    const Dib32View v = View32(target.get());
    // The frame replaces the colours but keeps the target's alpha byte, here 0x7F.
    const std::uint32_t white = 0x7FFFFFFF, black = 0x7F000000;
    // Bottom edge (y = 4) from the frame's left end: white 0..2, black 3..5, white again at 6.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.Row(4)[1 + i], (i % 6) < 3 ? white : black) << i;
    // Left edge below the top line: black for offsets 1 and 2, white for 3.
    EXPECT_EQ(v.Row(2)[1], black);
    EXPECT_EQ(v.Row(4 - 0)[8], white);
    EXPECT_EQ(v.Row(3)[1], black);
    EXPECT_EQ(v.Row(0)[0], 0x7F123456u);  // outside the frame untouched
    EXPECT_EQ(v.Row(2)[4], 0x7F123456u);  // inside untouched

    // Zoom 2 doubles every edge; a target that starts inside the frame clips it.
    DibPtr zoomed = Filled(30, 12, 0);
    p.DrawSelectionFrames(zoomed.get(), {0, 0}, 2);
    EXPECT_EQ(View32(zoomed.get()).Row(2)[2], 0x00FFFFFFu);
    // The bottom right corner at zoom 2 is column 2 * (1 + 8) - 1 = 17, row 2 * (1 + 4) - 1 = 9.
    // Comparing the pixel with its own low 24 bits tests only that its alpha byte is 0.
    EXPECT_EQ(View32(zoomed.get()).Row(9)[17], 0x00FFFFFFu & View32(zoomed.get()).Row(9)[17]);
    DibPtr clipped = Filled(4, 4, 0x11111111);
    // Target pixel (0, 0) is canvas point (3, 2), which lies inside the frame and so keeps its
    // value.
    p.DrawSelectionFrames(clipped.get(), {3, 2}, 1);
    EXPECT_EQ(View32(clipped.get()).Row(0)[0], 0x11111111u);
}

TEST(DrawScaled, ThumbnailSamplesAndClamps) {
    DibPtr src = CreateDib(4, 4, 32, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            View32(src.get()).Row(y)[x] = Bgra(std::uint8_t(x), std::uint8_t(y), 0, 255);
    DibPtr thumb = Filled(2, 2, 0);
    // The scale is a fixed-point number in which 32768 stands for 1. At one half, thumbnail pixel
    // (1, 1) takes source pixel (2, 2) as it is, without averaging.
    DrawScaled(thumb.get(), src.get(), {0, 0}, 16384);  // one half
    EXPECT_EQ(View32(thumb.get()).Row(0)[0], Bgra(0, 0, 0, 255));
    EXPECT_EQ(View32(thumb.get()).Row(1)[1], Bgra(2, 2, 0, 255));
    DibPtr offset = Filled(4, 4, 0);
    // At full scale the offset is a plain shift: target (3, 3) shows source (3 - 1, 3 - 2) = (2,
    // 1). The part of the source that runs past the target is cut off.
    DrawScaled(offset.get(), src.get(), {1, 2}, 32768);
    EXPECT_EQ(View32(offset.get()).Row(0)[0], 0u);
    EXPECT_EQ(View32(offset.get()).Row(2)[1], Bgra(0, 0, 0, 255));
    EXPECT_EQ(View32(offset.get()).Row(3)[3], Bgra(2, 1, 0, 255));
}

TEST(Over, ExactRule) {
    struct Case {
        std::uint32_t lower, upper, want;
    };
    const Case cases[] = {
        {Bgra(10, 20, 30, 255), Bgra(200, 0, 0, 1), 0},  // filled below
        {Bgra(9, 9, 9, 0), Bgra(5, 5, 5, 0), 0},         // two transparent pixels
        {Bgra(9, 9, 9, 0), Bgra(5, 6, 7, 80), Bgra(5, 6, 7, 80)},
        {Bgra(9, 9, 9, 90), Bgra(5, 6, 7, 255), Bgra(5, 6, 7, 255)},
        {Bgra(9, 9, 9, 90), Bgra(5, 6, 7, 0), Bgra(9, 9, 9, 90)},
    };
    for (const Case& c : cases) {
        const std::uint32_t out = OverExact(c.lower, c.upper);
        // A wanted value of 0 over an opaque lower pixel means that only the alpha is checked. The
        // pair of transparent pixels also wants 0, but its lower alpha is 0, so it takes the exact
        // comparison.
        if (c.want == 0 && AlphaOf(c.lower) == 255) {
            EXPECT_EQ(AlphaOf(out), 255);
        } else {
            EXPECT_EQ(out, c.want);
        }
    }
    // A partial case worked out by hand: a = 255 - 155 * 105 / 255 = 192.
    const std::uint32_t out = OverExact(Bgra(100, 0, 255, 100), Bgra(0, 200, 255, 150));
    EXPECT_EQ(AlphaOf(out), 192);
    // The lower pixel weighs in with 105 * 100 / 255 of its colour, the upper with 150: 105 * 100
    // * 100 / 255 = 4117, and 4117 / 192 = 21.
    EXPECT_EQ(out & 0xFF, (105u * 100 * 100 / 255 + 0) / 192);
    EXPECT_EQ((out >> 8) & 0xFF, (0u + 150 * 200) / 192);
    // Gives (10500 + 38250) / 192 = 253 although both reds are 255, because the alpha was rounded
    // up from about 191.2 to 192.
    EXPECT_EQ((out >> 16) & 0xFF, (105u * 100 * 255 / 255 + 150 * 255) / 192);
}

TEST(Over, MatchesThePlainDivisionsForEveryAlphaPair) {
    std::mt19937 rng(5);
    for (std::uint32_t a1 = 0; a1 < 256; ++a1)
        for (std::uint32_t a2 = 0; a2 < 256; ++a2) {
            const std::uint32_t c1 = rng() & 0xFFFFFF, c2 = rng() & 0xFFFFFF;
            const std::uint32_t a = 255 - (255 - a1) * (255 - a2) / 255;
            std::uint32_t want = a << 24;
            for (int sh = 0; sh < 24; sh += 8) {
                std::uint32_t c =
                    (255 - a2) * a1 * ((c1 >> sh) & 0xFF) / 255 + a2 * ((c2 >> sh) & 0xFF);
                // The result alpha is 0 only when both alphas are 0; the sum is then 0 as well,
                // and the division has to be skipped.
                if (a != 0) c /= a;
                want |= std::min(c, 255u) << sh;
            }
            ASSERT_EQ(OverExact((a1 << 24) | c1, (a2 << 24) | c2), want) << a1 << " " << a2;
        }
}

TEST(Flatten, TransparencyAndCanvasClipping) {
    CPicture p;
    DibPtr d = Filled(2, 2, Bgra(1, 2, 3, 200));
    View32(d.get()).Row(0)[0] = Bgra(4, 5, 6, 30);
    // Placed at x = -1, the object's left column, with the differently coloured pixel, falls off
    // the canvas. The visible column has alpha 200 - 50 = 150.
    auto o = Object(std::move(d), {-1, 0}, true, 50);
    p.objects.AddTail(o.get());
    DibPtr flat = p.Flatten(3, 2);
    ASSERT_TRUE(flat);
    const Dib32View v = View32(flat.get());
    EXPECT_EQ(v.Row(0)[0], Bgra(1, 2, 3, 150));  // (0, 0) of the canvas is object pixel (1, 0)
    EXPECT_EQ(v.Row(0)[1], 0u);
    // Alpha 30 less transparency 50 stops at 0 instead of wrapping, and the colour stays in the
    // pixel.
    auto p2 = Object(Filled(1, 1, Bgra(4, 5, 6, 30)), {2, 1}, true, 50);
    CPicture q;
    q.objects.AddTail(p2.get());
    EXPECT_EQ(View32(q.Flatten(3, 2).get()).Row(1)[2], Bgra(4, 5, 6, 0));
}

// A row merged alone equals that row of the whole merge: objects off the row (also the first
// one), hidden ones, transparencies, offsets past every canvas edge.
TEST(Flatten, RowAtATimeEqualsTheWholeMerge) {
    std::mt19937 rng(11);
    CPicture p;
    std::vector<RefPtr<CImageObject>> keep;
    keep.push_back(Object(RandomImage(rng, 5, 2), {1, 0}, true, 0));  // rows 0 and 1 only
    keep.push_back(Object(RandomImage(rng, 9, 7), {-2, 1}, true, 40));
    keep.push_back(Object(RandomImage(rng, 4, 4), {3, 3}, false, 0));
    keep.push_back(Object(RandomImage(rng, 6, 9), {4, -3}, true, 200));
    for (auto& o : keep) p.objects.AddTail(o.get());
    const std::int32_t w = 8, h = 6;
    const DibPtr flat = p.Flatten(w, h);
    ASSERT_TRUE(flat);
    std::vector<std::uint32_t> row(w);
    for (std::int32_t y = 0; y < h; ++y) {
        // The buffer still holds the previous row here, so FlattenRow has to write all w pixels,
        // including those no object covers.
        p.FlattenRow(y, w, row.data());
        for (std::int32_t x = 0; x < w; ++x)
            EXPECT_EQ(row[x], View32(flat.get()).Row(y)[x]) << x << "," << y;
    }
}

TEST(MergeTwo, UnionWithTransparencies) {
    DibPtr lower = Filled(2, 1, Bgra(10, 10, 10, 255));
    DibPtr upper = Filled(1, 2, Bgra(50, 60, 70, 255));
    // The result spans the box around both images, columns 0 to 1 and rows 0 to 1. The lower
    // image's transparency 5 is worked into its alpha, 255 - 5 = 250, and the corner neither image
    // covers stays 0.
    const MergedImage m = MergeTwo(lower.get(), {0, 0}, 5, upper.get(), {1, 0}, 0);
    ASSERT_TRUE(m.dib);
    EXPECT_EQ(m.position, (Point{0, 0}));
    EXPECT_EQ(DibWidth(m.dib.get()), 2);
    EXPECT_EQ(DibHeight(m.dib.get()), 2);
    const Dib32View v = View32(m.dib.get());
    EXPECT_EQ(v.Row(0)[0], Bgra(10, 10, 10, 250));
    EXPECT_EQ(v.Row(0)[1], Bgra(50, 60, 70, 255));
    EXPECT_EQ(v.Row(1)[0], 0u);
    EXPECT_EQ(v.Row(1)[1], Bgra(50, 60, 70, 255));
}

TEST(MergeToRgb24, PaletteUpTo256ColoursAndMask) {
    for (int colours : {255, 256, 257}) {
        CPicture p;
        DibPtr d = CreateDib(colours, 1, 32, 0);
        // Blue takes the low byte of x and green the high one, so the colours stay distinct past
        // 256: x = 256 differs from x = 0 in green.
        for (int x = 0; x < colours; ++x)
            View32(d.get()).Row(0)[x] = Bgra(std::uint8_t(x), std::uint8_t(x >> 8), 7, 255);
        auto o = Object(std::move(d), {0, 0});
        p.objects.AddTail(o.get());
        MergedRgb24 out;
        ASSERT_TRUE(p.MergeToRgb24(colours, 1, 0xFFFFFF, 0, out));
        EXPECT_FALSE(out.mask);
        EXPECT_EQ(DibBitCount(out.color.get()), colours <= 256 ? 8 : 24) << colours;
        if (colours <= 256) {
            const std::uint8_t* table = DibColorTable(out.color.get());
            EXPECT_EQ(table[4 * 3], 3);  // indices follow first appearance
            EXPECT_EQ(DibBits(out.color.get())[3], 3);
        }
    }

    // Transparent pixels take the transparent colour and set the mask; partial pixels are
    // composed over the background.
    CPicture p;
    // Pixel 0 is left as CreateDib made it and serves as the transparent one.
    DibPtr d = CreateDib(3, 1, 32, 0);
    View32(d.get()).Row(0)[1] = Bgra(0, 0, 0, 51);
    View32(d.get()).Row(0)[2] = Bgra(1, 2, 3, 255);
    auto o = Object(std::move(d), {0, 0});
    p.objects.AddTail(o.get());
    MergedRgb24 out;
    ASSERT_TRUE(p.MergeToRgb24(3, 1, 0xFFFFFF, 0x0000FF, out));
    ASSERT_TRUE(out.mask);
    // The leftmost pixel is the top bit of the mask byte, so 0x80 marks pixel 0 alone. Set bits
    // refer to table entry 1, which is white.
    EXPECT_EQ(DibBits(out.mask.get())[0], 0x80);
    EXPECT_EQ(DibColorTable(out.mask.get())[4], 0xFF);
    ASSERT_EQ(DibBitCount(out.color.get()), 4);  // three colours
    const std::uint8_t* table = DibColorTable(out.color.get());
    EXPECT_EQ(table[2], 0xFF);             // red transparent colour first
    // Black at alpha 51 over white leaves 255 * (255 - 51) / 255 = 204. Byte 4 is the blue of
    // entry 1, as entries take four bytes.
    EXPECT_EQ(table[4], 255 * 204 / 255);  // white background at alpha 51
}

TEST(CreateFilledDib, ColourOrder) {
    // The colour argument has red in its lowest byte, the reverse of the pixel layout, so 0x11
    // ends up as red.
    DibPtr d = CreateFilledDib(2, 2, 0x00332211, 255);
    EXPECT_EQ(View32(d.get()).Row(1)[1], Bgra(0x33, 0x22, 0x11, 255));
}
