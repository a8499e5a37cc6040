// Worked cases of the kernels, computed by hand from their formulas.
#include <gtest/gtest.h>

#include <set>

#include "effects/kernels.h"
#include "kernel_image.h"

namespace mirabel::test {
namespace {

// Runs a kernel that takes one number and converts the result back to an Image. A null result is
// recorded as a failure and gives an empty image, so the comparison in the caller fails too
// instead of crashing.
Image Apply(const Image& in, DibPtr (*kernel)(const std::uint8_t*, int), int value) {
    // The temporary input block lives until the end of this statement, which is long enough for
    // the call. It is gone before FromDib reads the result.
    const DibPtr out = kernel(ToDib(in).get(), value);
    EXPECT_TRUE(out);
    return out ? FromDib(out.get()) : Image{};
}

// A picture whose channels change in different ways along x and y, so swapped axes or channels
// show up. Channel values stay within a byte up to 13 columns and 9 rows; alpha varies too,
// because some kernels filter it as well.
Image Ramp(int w, int h) {
    Image im = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.At(x, y) = Pack(x * 20, y * 30, (x * y) % 256, 255 - x);
    return im;
}

// ---- box blur ----

TEST(BlurDib, SmallSizesCopyAndEvenSizesUseTheOddWindowBelow) {
    const Image im = Ramp(6, 5);
    EXPECT_EQ(Apply(im, BlurDib, 1), im);
    EXPECT_EQ(Apply(im, BlurDib, 2), im);
    EXPECT_EQ(Apply(im, BlurDib, 3), Apply(im, BlurDib, 4));
    // Guards the equalities above, which a kernel that merely copied its input would also pass.
    EXPECT_NE(Apply(im, BlurDib, 3), im);
    // Two pixels wide: the window shrinks to 1 x 1 whatever the size.
    const Image narrow = Ramp(2, 9);
    EXPECT_EQ(Apply(narrow, BlurDib, 50), narrow);
}

TEST(BlurDib, AveragesTheWindowWithRepeatedEdgesAndTruncates) {
    // 3 x 3, blue channel 0..8 row by row; other channels constant.
    Image im = MakeImage(3, 3);
    for (int i = 0; i < 9; ++i) im.px[i] = Pack(i, 100, 7, 255);
    const Image out = Apply(im, BlurDib, 3);
    struct Case {
        int x, y, blue;
    };
    // Centre: 36 / 9 = 4. Top-left corner window: 0,0,1 / 0,0,1 / 3,3,4 = 12 -> 1.
    // Bottom-right: 4,5,5 / 7,8,8 / 7,8,8 = 60 -> 6.
    for (const Case& c : {Case{1, 1, 4}, Case{0, 0, 1}, Case{2, 2, 6}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The constant channels add up to nine times their own value, so a wrong divisor or a
        // missed tap at the border would change them.
        EXPECT_EQ(out.At(c.x, c.y), Pack(c.blue, 100, 7, 255));
    }
}

TEST(BlurDib, UniformStaysAndTransparentBorderBecomesPartlyOpaque) {
    const Image flat = MakeImage(7, 5, Pack(10, 20, 30, 40));
    // The 5 x 5 window just fits the five rows. Twenty-five equal values divided by 25 leave no
    // remainder, so truncation can't darken a flat picture.
    EXPECT_EQ(Apply(flat, BlurDib, 5), flat);
    // 4 x 4: opaque white 2 x 2 centre, transparent black border.
    Image im = MakeImage(4, 4, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) im.At(x, y) = 0xFFFFFFFF;
    const Image out = Apply(im, BlurDib, 3);
    // Corner window holds the centre pixel (1, 1) once: 255 / 9 = 28 in every channel.
    EXPECT_EQ(out.At(0, 0), Pack(28, 28, 28, 28));
    // Edge pixel (1, 0): window rows 0, 0, 1 and columns 0..2 -> 2 opaque pixels.
    EXPECT_EQ(Channel(out.At(1, 0), 3), 2 * 255 / 9);
}

// ---- Gaussian ----

TEST(GaussianBlurDib, TwoPixelsWideUsesRadiusOneWithOutsideTapsLeftOut) {
    // Row black, white. r = 1, sigma = 1/3, w(1) / w(0) = exp(-4.5); at each pixel one tap is
    // outside the row: 255 x e / (1 + e) = 2.80 and 255 / (1 + e) = 252.2, truncated.
    Image im = MakeImage(2, 1);
    im.px = {Pack(0, 0, 0, 0), Pack(255, 255, 255, 255)};
    // The single row cuts size 50 to a window of 1, whose radius 0 is raised to 1. In the vertical
    // direction just the centre tap is inside, so that pass leaves the values of the horizontal
    // one as they are.
    const Image out = Apply(im, GaussianBlurDib, 50);
    EXPECT_EQ(out.At(0, 0), Pack(2, 2, 2, 2));
    EXPECT_EQ(out.At(1, 0), Pack(252, 252, 252, 252));
}

TEST(GaussianBlurDib, SpreadsAnImpulseSymmetrically) {
    Image im = MakeImage(9, 9, 0);
    im.At(4, 4) = Pack(255, 255, 255, 255);
    const Image out = Apply(im, GaussianBlurDib, 9);
    EXPECT_GT(Channel(out.At(4, 4), 0), Channel(out.At(3, 4), 0));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // The left-right mirror and the transpose together imply the top-bottom mirror: (x, y)
            // equals (y, x), then (8 - y, x), then (x, 8 - y). They also show that the horizontal
            // and the vertical pass use the same weights.
            EXPECT_EQ(out.At(x, y), out.At(8 - x, y));
            EXPECT_EQ(out.At(x, y), out.At(y, x));
        }
    // Size 2 becomes a window of 1 and is raised to radius 1, which is the radius of size 3.
    EXPECT_EQ(Apply(im, GaussianBlurDib, 2), Apply(im, GaussianBlurDib, 3));
}

// ---- sharpen ----

TEST(SharpenDib, FactorIsTheWholeHundreds) {
    const Image im = Ramp(5, 4);
    // Below 100 the factor is 0, so nothing is added to the pixel and the copy must be exact.
    for (int amount : {0, 1, 99}) EXPECT_EQ(Apply(im, SharpenDib, amount), im) << amount;
    EXPECT_EQ(Apply(im, SharpenDib, 100), Apply(im, SharpenDib, 199));
    EXPECT_NE(Apply(im, SharpenDib, 100), im);
    EXPECT_NE(Apply(im, SharpenDib, 200), Apply(im, SharpenDib, 100));
    EXPECT_EQ(Apply(im, SharpenDib, 200), Apply(im, SharpenDib, 255));
    const Image flat = MakeImage(4, 4, Pack(1, 2, 3, 4));
    // In a flat picture the neighbour mean equals the pixel, borders included, so the factor has
    // nothing to amplify.
    EXPECT_EQ(Apply(flat, SharpenDib, 255), flat);
}

TEST(SharpenDib, BrightPixelOnBlack) {
    struct Case {
        int value, amount, centre, neighbour;
    };
    // Centre: c + f x (c - 0). Neighbour: 0 + f x (0 - c / 8) clamped to 0.
    for (const Case& c : {Case{100, 100, 200, 0}, Case{200, 100, 255, 0}, Case{60, 200, 180, 0},
                          Case{100, 50, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.amount);
        // Alpha is 255 everywhere, so its neighbour mean is 255 as well and sharpening doesn't
        // move it. The colours differ at the centre alone.
        Image im = MakeImage(3, 3, Pack(0, 0, 0, 255));
        im.At(1, 1) = Pack(c.value, c.value, c.value, 255);
        const Image out = Apply(im, SharpenDib, c.amount);
        EXPECT_EQ(out.At(1, 1), Pack(c.centre, c.centre, c.centre, 255));
        // The pixel at (0, 1) sees the centre once among its eight neighbours: for 100 the mean is
        // 12, and 0 - 12 is clamped to 0. At the centre the same case gives 100 + 100 = 200.
        EXPECT_EQ(out.At(0, 1), Pack(c.neighbour, c.neighbour, c.neighbour, 255));
    }
}

// ---- emboss ----

TEST(EmbossDib, DirectionTableByAngleRanges) {
    struct Range {
        int from, to;
        EmbossOffset offset;
    };
    // The ranges leave no gap between 0 and 360, so the loop tests whole degrees on both sides of
    // each boundary, such as 26 and 27.
    const Range table[] = {{0, 26, {1, 0}},     {27, 63, {1, -1}},    {64, 134, {0, -1}},
                           {135, 206, {-1, 0}}, {207, 224, {-1, -1}}, {225, 243, {1, 1}},
                           {244, 314, {0, 1}},  {315, 360, {1, 0}}};
    for (const Range& r : table)
        for (int a = r.from; a <= r.to; ++a) {
            const EmbossOffset o = EmbossDirection(a);
            EXPECT_TRUE(o == r.offset) << "angle " << a << " gives " << o.dx << "," << o.dy;
        }
}

TEST(EmbossDib, Relief) {
    const Image flat = MakeImage(5, 4, Pack(9, 80, 200, 33));
    // The lambda fits EmbossDib to the one-number signature of Apply and ignores that number.
    // Equal neighbours give a difference of 0, so the weight 7 drops out and the elevation 128 is
    // left, with the alpha of the source.
    EXPECT_EQ(Apply(
                  flat, [](const std::uint8_t* d, int) { return EmbossDib(d, 128, 7, 123); }, 0),
              MakeImage(5, 4, Pack(128, 128, 128, 33)));

    const Image im = Ramp(6, 5);
    // This lambda captures im, so it can't become the plain function pointer that Apply takes and
    // does the conversions itself.
    auto emboss = [&](int angle) {
        return FromDib(EmbossDib(ToDib(im).get(), 100, 3, angle).get());
    };
    // Angles 30 and 45 share the range 27..63, and 360 and 0 share the offset (1, 0), so the
    // pictures must match exactly. The angle has no effect within a range.
    EXPECT_EQ(emboss(30), emboss(45));
    EXPECT_EQ(emboss(360), emboss(0));
    EXPECT_NE(emboss(30), emboss(0));

    // Right edge at angle 0 compares with itself: elevation exactly.
    const Image e0 = emboss(0);
    for (int y = 0; y < im.height; ++y) EXPECT_EQ(Channel(e0.At(5, y), 0), 100);

    struct Case {
        std::uint32_t pixel, neighbour;
        int elevation, weight, grey;
    };
    // (sum difference x 0.333...) x weight + elevation, clamped, truncated.
    for (const Case& c :
         {Case{Pack(10, 20, 30, 7), 0, 128, 1, 148},
          Case{Pack(1, 0, 0, 7), 0, 0, 1, 0},  // 0.333... truncates to 0
          Case{Pack(2, 2, 0, 7), 0, 10, 2, 12}, Case{0, Pack(255, 255, 255, 0), 200, 15, 0},
          Case{Pack(255, 255, 255, 7), 0, 10, 1, 255}}) {
        // Angle 0 looks one pixel to the right, so the first pixel is measured against the second.
        // In the third case (4 x 0.333...) x 2 + 10 is 12.67 and gives 12; in the fourth the value
        // falls to about -3625 and is clamped to 0.
        Image two = MakeImage(2, 1);
        two.px = {c.pixel, c.neighbour};
        const Image out = FromDib(EmbossDib(ToDib(two).get(), c.elevation, c.weight, 0).get());
        // Alpha comes from the pixel itself and not from its neighbour, so the cases give the two
        // different alphas.
        EXPECT_EQ(out.At(0, 0), Pack(c.grey, c.grey, c.grey, Channel(c.pixel, 3)));
    }
}

// ---- sunspot ----

TEST(SunspotDib, LightPointAndFarCorner) {
    EXPECT_EQ(SunspotLightPoint(101, 101, 20, 80).x, 20);
    EXPECT_EQ(SunspotLightPoint(101, 101, 20, 80).y, 19);  // 19.999... truncated
    // Full horizontal and zero vertical percentages reach the last column and the last row, not
    // one past them: 29 of 30 and 19 of 20.
    EXPECT_EQ(SunspotLightPoint(30, 20, 100, 0).x, 29);
    EXPECT_EQ(SunspotLightPoint(30, 20, 100, 0).y, 19);
    EXPECT_EQ(SunspotLightPoint(30, 20, 0, 100).y, 0);

    const Image im = MakeImage(101, 101, Pack(10, 10, 10, 0));
    const DibPtr out = SunspotDib(ToDib(im).get(), 20, 80, 45);
    const Image got = FromDib(out.get());
    EXPECT_EQ(got.At(20, 19), Pack(55, 55, 55, 0));    // full brightness, alpha kept
    EXPECT_EQ(got.At(100, 100), Pack(10, 10, 10, 0));  // farthest corner gains nothing
    // (1 - (30^2 + 0) / (80^2 + 81^2)) x 45 = 41.93 -> 41
    EXPECT_EQ(got.At(50, 19), Pack(51, 51, 51, 0));
    // With brightness 0 the gain is 0 at any distance, so the picture comes back unchanged.
    EXPECT_EQ(FromDib(SunspotDib(ToDib(im).get(), 20, 80, 0).get()), im);

    // The light sits on the bottom right pixel, which gains the full 45: 250 is clamped to 255,
    // 100 becomes 145 and 0 becomes 45.
    const Image bright = MakeImage(3, 3, Pack(250, 100, 0, 255));
    EXPECT_EQ(FromDib(SunspotDib(ToDib(bright).get(), 100, 0, 45).get()).At(2, 2),
              Pack(255, 145, 45, 255));
    // In a single pixel the farthest corner is the light point itself, so the distance ratio would
    // be 0 / 0. The pixel must get the full brightness instead.
    EXPECT_EQ(FromDib(SunspotDib(ToDib(MakeImage(1, 1, 0)).get(), 50, 50, 9).get()).At(0, 0),
              Pack(9, 9, 9, 0));
}

// ---- gray and negative ----

TEST(GrayDib, WeightsInOrderAndTruncation) {
    struct Case {
        int b, g, r, grey;
    };
    // The single-colour cases tell the weights apart: 255 x 0.3 = 76.5, 255 x 0.11 = 28.05 and 255
    // x 0.59 = 150.45, each cut to the whole number.
    for (const Case& c :
         {Case{0, 0, 255, 76}, Case{255, 0, 0, 28}, Case{0, 255, 0, 150}, Case{255, 255, 255, 255},
          Case{23, 23, 23, 22}, Case{0, 0, 0, 0}, Case{128, 128, 128, 128}}) {
        Image im = MakeImage(1, 1, Pack(c.b, c.g, c.r, 77));
        EXPECT_EQ(FromDib(GrayDib(ToDib(im).get()).get()).At(0, 0),
                  Pack(c.grey, c.grey, c.grey, 77))
            << c.b << "," << c.g << "," << c.r;
    }
    // Already grey pixels: exactly these levels lose one step.
    const std::set<int> lower = {23,  41,  46,  55,  63,  82,  92,  97,  101, 110, 111, 126, 159,
                                 164, 184, 189, 194, 197, 202, 209, 220, 222, 237, 245, 247, 252};
    Image ramp = MakeImage(256, 1);
    // Alpha runs against the grey level, so a mix-up of the two shows at once.
    for (int v = 0; v < 256; ++v) ramp.px[v] = Pack(v, v, v, 255 - v);
    const Image out = FromDib(GrayDib(ToDib(ramp).get()).get());
    for (int v = 0; v < 256; ++v) {
        const int want = lower.count(v) ? v - 1 : v;
        EXPECT_EQ(out.px[v], Pack(want, want, want, 255 - v)) << v;
    }
}

TEST(NegativeDib, InvertsColourKeepsAlphaAndTwiceIsIdentity) {
    Image im = MakeImage(2, 1);
    im.px = {Pack(0, 100, 255, 3), Pack(1, 2, 3, 255)};
    const DibPtr once = NegativeDib(ToDib(im).get());
    EXPECT_EQ(FromDib(once.get()).px[0], Pack(255, 155, 0, 3));
    EXPECT_EQ(FromDib(once.get()).px[1], Pack(254, 253, 252, 255));
    // Small and large blocks (large ones are allocated differently).
    std::mt19937 rng(5);
    // The generator has a fixed seed, so the large picture is the same on repeated runs.
    for (const Image& im : {Ramp(7, 3), RandomImage(rng, 1200, 1000)}) {
        const DibPtr dib = ToDib(im);
        const DibPtr twice = NegativeDib(NegativeDib(dib.get()).get());
        // This has to stop the test on a mismatch, because the comparison below reads the size of
        // the original from both blocks. That comparison covers the header as well as the pixels.
        ASSERT_EQ(DibSize(twice.get()), DibSize(dib.get()));
        EXPECT_EQ(std::memcmp(twice.get(), dib.get(), DibSize(dib.get())), 0);
    }
}

// ---- rotation and mirrors ----

TEST(RotateDib, QuarterTurnsOfARow) {
    const std::uint32_t A = Pack(1, 1, 1, 255), B = Pack(2, 2, 2, 255), C = Pack(3, 3, 3, 255);
    Image row = MakeImage(3, 1);
    row.px = {A, B, C};
    struct Case {
        int angle, width, height;
        std::vector<std::uint32_t> px;
    };
    // At 90 degrees the left end of the row comes to the top, at 270 to the bottom. The fill is 0,
    // which differs from A, B and C, so an uncovered pixel would fail the comparison.
    for (const Case& c :
         {Case{90, 1, 3, {A, B, C}}, Case{270, 1, 3, {C, B, A}}, Case{180, 3, 1, {C, B, A}},
          Case{0, 3, 1, {A, B, C}}, Case{360, 3, 1, {A, B, C}}}) {
        SCOPED_TRACE(c.angle);
        const Image out = FromDib(RotateDib(ToDib(row).get(), c.angle, 0).get());
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(out.px, c.px);
    }
}

TEST(RotateDib, SizesAndUncoveredCorners) {
    struct Case {
        int w, h, angle, width, height;
    };
    // At 45 degrees the sides project to 100 x (0.7071 + 0.7071) = 141.42, and adding 0.5 before
    // the cut gives 141. Quarter turns must swap the sides without gaining or losing a pixel to
    // rounding.
    for (const Case& c : {Case{100, 100, 45, 141, 141}, Case{30, 20, 90, 20, 30},
                          Case{30, 20, 270, 20, 30}, Case{30, 20, 180, 30, 20}}) {
        const RotatedSize s = RotatedDibSize(c.w, c.h, c.angle);
        EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h << " by " << c.angle;
        EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h << " by " << c.angle;
    }
    // Re-centring a 100 x 100 object turned by 45: (100 - 141) / 2 truncates to -20.
    EXPECT_EQ((100 - RotatedDibSize(100, 100, 45).width) / 2, -20);

    const Image im = MakeImage(100, 100, Pack(9, 9, 9, 255));
    const Image out = FromDib(RotateDib(ToDib(im).get(), 45, 0x00FF8040).get());
    for (const auto& [x, y] : {std::pair{0, 0}, {140, 0}, {0, 140}, {140, 140}})
        EXPECT_EQ(out.At(x, y), Pack(0xFF, 0x80, 0x40, 0)) << x << "," << y;  // fill, alpha 0
    // Pixel (70, 70) is the exact centre of the 141 x 141 result and maps to the middle of the
    // source, so it keeps its opaque colour.
    EXPECT_EQ(out.At(70, 70), Pack(9, 9, 9, 255));

    // A quarter turn loses and duplicates nothing.
    const Image ramp = Ramp(5, 3);
    const Image q = FromDib(RotateDib(ToDib(ramp).get(), 90, 0).get());
    // The top row of the source becomes the last column, read downwards. The ramp's pixels all
    // differ, so fifteen matches in fifteen places prove a one-to-one move.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(q.At(2 - y, x), ramp.At(x, y));
}

TEST(MirrorDib, ReversesRowsOrColumns) {
    // Three columns and two rows make the two mirrors give different results, and the middle
    // column must stay in place in the horizontal one.
    Image im = MakeImage(3, 2);
    im.px = {1, 2, 3, 4, 5, 6};
    Image h = im, v = im;
    h.px = {3, 2, 1, 6, 5, 4};
    v.px = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(FromDib(MirrorHorizontalDib(ToDib(im).get()).get()), h);
    EXPECT_EQ(FromDib(MirrorVerticalDib(ToDib(im).get()).get()), v);
}

}  // namespace
}  // namespace mirabel::test

namespace mirabel::test {
namespace {

// The pixels of a 32-bit block behind a longer header or behind bit-field masks.
DibPtr WithHeader(const Image& im, std::uint32_t headerSize, bool bitFields) {
    const DibPtr plain = ToDib(im);
    const std::size_t pixels = DibSize(plain.get()) - 40;
    // The three masks take 12 bytes directly after the header, so with a 40-byte header the pixels
    // start at byte 52.
    const std::size_t offset = headerSize + (bitFields ? 12 : 0);
    // The zero fill matters for the longer headers: just the first 40 bytes are copied in below,
    // and the remaining header fields stay 0.
    DibPtr block(static_cast<std::uint8_t*>(std::calloc(1, offset + pixels)));
    BitmapInfoHeader h = DibHeader(plain.get());
    // The size field has to match the real layout, since it tells a reader where the header ends
    // and the masks or pixels begin.
    h.biSize = headerSize;
    h.biCompression = bitFields ? kBiBitFields : kBiRgb;
    std::memcpy(block.get(), &h, sizeof h);
    if (bitFields) {
        // Red, green and blue masks in that order, describing the same byte layout as a plain
        // 32-bit block, so the pixels can be copied without conversion.
        const std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
        std::memcpy(block.get() + headerSize, masks, sizeof masks);
    }
    std::memcpy(block.get() + offset, DibBits(plain.get()), pixels);
    return block;
}

TEST(KernelInput, PixelsBehindOtherHeaderLayouts) {
    const Image im = Ramp(5, 4);
    struct Case {
        std::uint32_t headerSize;
        bool bitFields;
    };
    // A kernel that took the pixels from byte 40 would be 12 bytes, or three pixels, off in the
    // bit-field case and further off behind the longer headers.
    for (const Case& c : {Case{124, false}, Case{108, false}, Case{40, true}}) {
        SCOPED_TRACE(testing::Message() << c.headerSize << (c.bitFields ? " bit fields" : ""));
        const DibPtr block = WithHeader(im, c.headerSize, c.bitFields);
        // The comparison goes through Image, so it covers size and pixels but not the header of
        // the result. The three kernels stand for different ways of reading: pixel by pixel, by
        // neighbourhood and by computed position.
        EXPECT_EQ(FromDib(NegativeDib(block.get()).get()),
                  FromDib(NegativeDib(ToDib(im).get()).get()));
        EXPECT_EQ(FromDib(BlurDib(block.get(), 3).get()),
                  FromDib(BlurDib(ToDib(im).get(), 3).get()));
        EXPECT_EQ(FromDib(RotateDib(block.get(), 30, 0).get()),
                  FromDib(RotateDib(ToDib(im).get(), 30, 0).get()));
    }
}

}  // namespace
}  // namespace mirabel::test
