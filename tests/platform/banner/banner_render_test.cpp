// Banner rendering in DejaVu fonts: the mask's layout, the quarter turn of vertical banners,
// alignment (including an odd difference), line spacing, character spacing at a line's end and
// inside it, baseline shifts, outlines, empty and blank text, mixed fonts; and the colouring of
// masks with and without smoothing and with a gradient across the whole banner.
#include <gtest/gtest.h>

#include "effects/banner_colour.h"
#include "platform/banner/banner_test_support.h"

namespace mirabel {
namespace {

using namespace mirabel::testing;

class BannerRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FontInstalled(kSans) || !FontInstalled(kSerif))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
};

TEST_F(BannerRenderTest, MaskIsOneBitWithBlackTextOnWhite) {
    DibPtr mask = RenderBanner({LineEnd(QStringLiteral("Hi"))}, 0, BannerAlign::Left, false);
    ASSERT_TRUE(mask);
    EXPECT_EQ(DibBitCount(mask.get()), 1);
    const std::uint8_t* table = DibColorTable(mask.get());
    EXPECT_EQ((std::vector<int>{table[0], table[1], table[2], table[4], table[5], table[6]}),
              (std::vector<int>{0, 0, 0, 255, 255, 255}));
    const Grid g = ToGrid(mask.get());
    EXPECT_GT(g.Count(), 50);
    EXPECT_LT(g.Count(), g.width * g.height / 2);
    // 24 points at 96 dpi are 32 pixels: the line is the font's ascent plus descent high.
    EXPECT_GE(g.height, 32);
    EXPECT_LE(g.height, 45);
}

TEST_F(BannerRenderTest, VerticalTurnsTheMaskClockwise) {
    const std::vector<std::vector<TextRun>> texts = {
        {LineEnd(QStringLiteral("Mirabel"))},
        {LineEnd(QStringLiteral("Top line")), LineEnd(QStringLiteral("2nd"), 30, kSerif)}};
    for (const auto& runs : texts) {
        const Grid across = Render(runs, 4);
        const Grid down = Render(runs, 4, BannerAlign::Left, true);
        ASSERT_EQ(down.width, across.height);
        ASSERT_EQ(down.height, across.width);
        for (int y = 0; y < down.height; ++y)
            for (int x = 0; x < down.width; ++x)
                ASSERT_EQ(down.at(x, y), across.at(y, across.height - 1 - x)) << x << "," << y;
    }
    // The first line ends up on the right: the top rows of the horizontal banner are the
    // rightmost columns, and the text reads downwards.
    const Grid two =
        Render({LineEnd(QStringLiteral("Wide first line")), LineEnd(QStringLiteral("i"))}, 0,
               BannerAlign::Left, true);
    const Grid first =
        Render({LineEnd(QStringLiteral("Wide first line"))}, 0, BannerAlign::Left, true);
    EXPECT_EQ(two.Part(two.width - first.width, 0, first.width, first.height), first);
}

TEST_F(BannerRenderTest, AlignmentPlacesTheShorterLine) {
    EXPECT_EQ(int(BannerAlign::Left), 0);
    EXPECT_EQ(int(BannerAlign::Centre), 6);
    EXPECT_EQ(int(BannerAlign::Right), 2);
    EXPECT_EQ(BannerAlignFromValue(6), BannerAlign::Centre);
    EXPECT_EQ(BannerAlignFromValue(2), BannerAlign::Right);
    EXPECT_EQ(BannerAlignFromValue(1), BannerAlign::Left);

    const TextRun longLine = LineEnd(QStringLiteral("WWWWW"));
    const Grid top = Render({longLine});
    bool sawOddDifference = false;
    // Spacing 0 and 1 on a two-character line make widths of both parities.
    for (int spacing : {0, 1}) {
        TextRun shortLine = LineEnd(QStringLiteral("ii"));
        shortLine.spacing = spacing;
        const Grid bottom = Render({shortLine});
        const int difference = top.width - bottom.width;
        sawOddDifference |= difference % 2 != 0;
        const struct {
            BannerAlign align;
            int left;
        } cases[] = {{BannerAlign::Left, 0},
                     {BannerAlign::Right, difference},
                     {BannerAlign::Centre, difference / 2}};
        for (const auto& c : cases) {
            const Grid both = Render({longLine, shortLine}, 0, c.align);
            ASSERT_EQ(both.width, top.width);
            ASSERT_EQ(both.height, top.height + bottom.height);
            EXPECT_EQ(both.Part(0, 0, top.width, top.height), top);
            EXPECT_EQ(both.Part(c.left, top.height, bottom.width, bottom.height), bottom)
                << int(c.align) << " spacing " << spacing;
            // Nothing of the second line lies outside its place.
            const int inPlace = both.Part(c.left, top.height, bottom.width, bottom.height).Count();
            EXPECT_EQ(both.Part(0, top.height, both.width, bottom.height).Count(), inPlace);
        }
    }
    EXPECT_TRUE(sawOddDifference);
}

TEST_F(BannerRenderTest, LineSpacingMovesTheNextLineDown) {
    const std::vector<TextRun> runs = {LineEnd(QStringLiteral("Line one")),
                                       LineEnd(QStringLiteral("two"), 24, kSerif)};
    const Grid tight = Render(runs, 0), loose = Render(runs, 10);
    ASSERT_EQ(loose.height, tight.height + 10);
    const int firstHeight = Render({runs[0]}).height;
    const int secondHeight = tight.height - firstHeight;
    EXPECT_EQ(loose.Part(0, 0, loose.width, firstHeight),
              tight.Part(0, 0, tight.width, firstHeight));
    EXPECT_EQ(loose.Part(0, firstHeight, loose.width, 10).Count(), 0);
    EXPECT_EQ(loose.Part(0, firstHeight + 10, loose.width, secondHeight),
              tight.Part(0, firstHeight, tight.width, secondHeight));
}

TEST_F(BannerRenderTest, SpacingFollowsEachCharacterButALinesLast) {
    TextRun plain = Piece(QStringLiteral("abc"));
    TextRun spaced = plain;
    spaced.spacing = 5;
    const TextRun after = LineEnd(QStringLiteral("x"));
    TextRun plainEnd = plain, spacedEnd = spaced;
    plainEnd.endsLine = spacedEnd.endsLine = true;

    const Grid atEnd = Render({spacedEnd}), atEndPlain = Render({plainEnd});
    EXPECT_EQ(atEnd.width, atEndPlain.width + 10);
    const Grid inside = Render({spaced, after}), insidePlain = Render({plain, after});
    EXPECT_EQ(inside.width, insidePlain.width + 15);

    // Each character is drawn after the advances and spacings of those before it: 'c' lies
    // where the advances of 'a' and 'b' plus twice the spacing put it.
    const int a = Render({LineEnd(QStringLiteral("a"))}).width;
    const int b = Render({LineEnd(QStringLiteral("b"))}).width;
    const Grid c = Render({LineEnd(QStringLiteral("c"))});
    EXPECT_EQ(atEnd.Part(a + b + 10, 0, c.width, c.height), c);
    // And the run after a spaced run starts 15 pixels further right.
    const int x = Render({after}).width;
    EXPECT_EQ(inside.Part(inside.width - x, 0, x, inside.height),
              insidePlain.Part(insidePlain.width - x, 0, x, insidePlain.height));
}

TEST_F(BannerRenderTest, BaselineShiftMovesARunAndGrowsTheLine) {
    const Grid single = Render({LineEnd(QStringLiteral("H"))});
    const int w = single.width;
    for (int shift : {6, -6, 100}) {
        TextRun moved = LineEnd(QStringLiteral("H"));
        moved.shift = shift;
        const Grid g = Render({Piece(QStringLiteral("H")), moved});
        ASSERT_EQ(g.width, 2 * w);
        EXPECT_EQ(g.height, single.height + std::abs(shift)) << shift;
        // Positive shifts move the run down, negative ones up.
        EXPECT_EQ(g.TopInk(w, 2 * w) - g.TopInk(0, w), shift);
        // Alone, a shifted run looks like an unshifted one: the line follows it.
        EXPECT_EQ(Render({moved}), single);
    }
}

TEST_F(BannerRenderTest, OutlineRunsAreStrokedNotFilled) {
    TextRun filled = LineEnd(QStringLiteral("O"), 72);
    TextRun outline = filled;
    outline.outline = true;
    const Grid f = Render({filled}), o = Render({outline});
    EXPECT_GT(o.Count(), 0);
    EXPECT_LT(o.Count(), f.Count() * 3 / 4);
    // The middle of the letter's stroke is hollow in the outline: some pixel inked in the
    // filled letter is background in the outlined one, along the middle row.
    const int mid = f.height / 2;
    int filledOnly = 0;
    for (int x = 0; x < std::min(f.width, o.width); ++x)
        filledOnly += f.at(x, mid) && !o.at(x, mid);
    EXPECT_GT(filledOnly, 4);
}

TEST_F(BannerRenderTest, GlyphsReachingPastTheLayoutAreKept) {
    // Each glyph alone loses nothing against the same glyph with room around it (a spacing
    // draws every character at a whole pixel, so both draw the glyphs alike).
    struct Case {
        QString text;
        QString face;
        bool bold, italic;
        int spacing;
    } cases[] = {{QStringLiteral("f"), kSerif, false, true, 0},
                 {QStringLiteral("j"), kSerif, true, true, 0},
                 {QStringLiteral("text"), kSerif, true, false, 10},
                 {QStringLiteral("Wf"), kSans, true, true, 3}};
    for (const Case& c : cases) {
        TextRun alone = LineEnd(c.text, 72, c.face);
        alone.bold = c.bold;
        alone.italic = c.italic;
        alone.spacing = std::max(c.spacing, 1);
        TextRun roomy = alone;
        roomy.text = QStringLiteral("  ") + c.text + QStringLiteral("  ");
        EXPECT_EQ(Render({alone}).Count(), Render({roomy}).Count()) << c.text.toStdString();
    }
    // An upright letter stays inside its box: the box starts at the mask's corner.
    Point origin{-1, -1};
    ASSERT_TRUE(RenderBanner({LineEnd(QStringLiteral("H"))}, 0, BannerAlign::Left, false, &origin));
    EXPECT_EQ(origin, (Point{0, 0}));
    // An italic f hangs left of its box; turned, the box's corner moves with the turn.
    TextRun f = LineEnd(QStringLiteral("f"), 72, kSerif);
    f.italic = true;
    DibPtr flat = RenderBanner({f}, 0, BannerAlign::Left, false, &origin);
    ASSERT_TRUE(flat);
    EXPECT_GT(origin.x, 0);
    const Point flatOrigin = origin;
    DibPtr turned = RenderBanner({f}, 0, BannerAlign::Left, true, &origin);
    ASSERT_TRUE(turned);
    EXPECT_EQ(origin.y, flatOrigin.x);
}

TEST_F(BannerRenderTest, EmptyAndBlankText) {
    EXPECT_FALSE(RenderBanner({}, 0, BannerAlign::Left, false));
    EXPECT_FALSE(RenderBanner({LineEnd(QString())}, 0, BannerAlign::Left, false));
    // Blanks have width and height but draw no pixel.
    const Grid blanks = Render({LineEnd(QStringLiteral("   "))});
    EXPECT_GT(blanks.width, 0);
    EXPECT_EQ(blanks.Count(), 0);
    // An empty line between two keeps its height.
    const Grid gap =
        Render({LineEnd(QStringLiteral("a")), LineEnd(QString()), LineEnd(QStringLiteral("a"))});
    EXPECT_EQ(gap.height, 3 * Render({LineEnd(QStringLiteral("a"))}).height);
}

TEST_F(BannerRenderTest, MixedFontsShareALine) {
    TextRun big = LineEnd(QStringLiteral("Big"), 48, kSerif);
    big.bold = true;
    TextRun small = Piece(QStringLiteral("small "), 24, kSans);
    small.italic = true;
    const Grid alone = Render({big});
    TextRun smallEnd = small;
    smallEnd.endsLine = true;
    const Grid smallAlone = Render({smallEnd});
    const Grid mixed = Render({small, big});
    EXPECT_EQ(mixed.width, smallAlone.width + alone.width);
    EXPECT_EQ(mixed.height, alone.height);
    EXPECT_EQ(mixed.Part(smallAlone.width, 0, alone.width, alone.height), alone);
    // Bold and italic change the glyphs.
    TextRun regular = big;
    regular.bold = false;
    EXPECT_NE(Render({regular}), alone);
}

// A hand-made mask: text in a 3 x 3 block at (1, 1) of a 5 x 5 image.
DibPtr BlockMask() {
    DibPtr mask = CreateDib(5, 5, 1, 2);
    std::uint8_t* table = DibColorTable(mask.get());
    table[4] = table[5] = table[6] = 255;
    for (int y = 0; y < 5; ++y) {
        std::uint8_t* row = DibBits(mask.get()) + DibStride(5, 1) * (4 - y);
        for (int x = 0; x < 5; ++x) {
            const bool text = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            if (!text) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    }
    return mask;
}

std::uint32_t Pixel(const std::uint8_t* dib, int x, int y) { return ConstView32(dib).Row(y)[x]; }

TEST(BannerColourTest, SmoothingOnAndOff) {
    DibPtr mask = BlockMask();
    const ShapeColours red{0x0000FF, 0, 0, 0};  // 0x00BBGGRR
    DibPtr hard = ColourBanner(mask.get(), red, false);
    ASSERT_TRUE(hard);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool text = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(Pixel(hard.get(), x, y), text ? 0xFFFF0000u : 0u) << x << "," << y;
        }
    DibPtr soft = ColourBanner(mask.get(), red, true);
    ASSERT_TRUE(soft);
    struct Case {
        int x, y;
        std::uint32_t alpha;
    } cases[] = {{2, 2, 255},  // all nine neighbours text
                 {2, 1, 191},  // edge: text weight 12
                 {1, 1, 143},  // corner: text weight 9
                 {0, 0, 15},   // background touching a corner: weight 1
                 {0, 2, 63}};  // background beside the edge: weight 4
    for (const Case& c : cases) {
        const std::uint32_t px = Pixel(soft.get(), c.x, c.y);
        EXPECT_EQ(AlphaOf(px), c.alpha) << c.x << "," << c.y;
        EXPECT_EQ(px & 0xFFFFFF, 0xFF0000u);
    }
    // Not a banner mask.
    DibPtr colour = CreateTransparentDib(4, 4);
    EXPECT_FALSE(ColourBanner(colour.get(), red, true));
}

TEST(BannerColourTest, GradientRunsAcrossTheWholeBanner) {
    if (!FontInstalled(kSans)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    DibPtr mask = RenderBanner({LineEnd(QStringLiteral("MMMM")), LineEnd(QStringLiteral("M"))}, 0,
                               BannerAlign::Left, false);
    ASSERT_TRUE(mask);
    const int w = DibWidth(mask.get()), h = DibHeight(mask.get());
    const ShapeColours gradient{0x0000FF, 0xFF0000, 1, 0};  // red to blue, left to right
    DibPtr image = ColourBanner(mask.get(), gradient, false);
    ASSERT_TRUE(image);
    int checked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!IsBannerText(mask.get(), x, y)) {
                ASSERT_EQ(Pixel(image.get(), x, y), 0u);
                continue;
            }
            const std::uint32_t ref = GradientColor(0x0000FF, 0xFF0000, w, h, 0, x, y);
            const std::uint32_t expected =
                0xFF000000u | (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
            ASSERT_EQ(Pixel(image.get(), x, y), expected) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace mirabel
