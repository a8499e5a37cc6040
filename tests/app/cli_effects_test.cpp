// --effect arguments: parsing with ranges, and application to the visible objects of a picture.
#include "app/cli_effects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dib/dib.h"
#include "effects/kernels.h"
#include "support/objects.h"

namespace mirabel {
namespace {

// Ranges are tried at both ends where the row allows it: blur at 1 and 50, rotate at 0 and 360. An
// effect without values yields an empty list, a leading plus sign is accepted ("+7" gives 7), and
// several values keep the order in which they were typed.
TEST(ParseCliEffect, AcceptsEveryEffectWithValuesInRange) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<int> values;
    };
    for (const Case& c :
         {Case{"gray", "gray", {}}, Case{"negative", "negative", {}},
          Case{"mirror-horizontal", "mirror-horizontal", {}},
          Case{"mirror-vertical", "mirror-vertical", {}}, Case{"rotate=360", "rotate", {360}},
          Case{"rotate=0", "rotate", {0}}, Case{"blur=1", "blur", {1}},
          Case{"blur=50", "blur", {50}}, Case{"gaussian-blur=+7", "gaussian-blur", {7}},
          Case{"sharpen=255", "sharpen", {255}}, Case{"emboss=0,15,360", "emboss", {0, 15, 360}},
          Case{"sunspot=100,0,45", "sunspot", {100, 0, 45}},
          Case{"brightness-contrast=-255,127", "brightness-contrast", {-255, 127}},
          Case{"rgb=255,-255,0", "rgb", {255, -255, 0}},
          Case{"hsl=-180,100,-100", "hsl", {-180, 100, -100}}}) {
        std::string error;
        const auto e = ParseCliEffect(c.text, error);
        // The assertion has to stop the test here, because the next two lines dereference the
        // optional.
        ASSERT_TRUE(e) << c.text << ": " << error;
        EXPECT_EQ(e->name, c.name);
        EXPECT_EQ(e->values, c.values);
    }
}

// Ranges are checked value by value, so "emboss=128,16,0" is refused for its second value although
// the first and third are fine. A trailing comma counts as one more, empty value: "rotate=90,"
// fails on "" rather than being read as a plain 90.
TEST(ParseCliEffect, RefusesWithAMessageNamingTheRange) {
    struct Case {
        const char* text;
        const char* message;  // must occur in the error
    };
    for (const Case& c : {Case{"blur=0", "SIZE must lie in 1..50, not 0"},
                          Case{"blur=51", "SIZE must lie in 1..50, not 51"},
                          Case{"rotate=-1", "DEGREES must lie in 0..360"},
                          Case{"rotate=361", "DEGREES must lie in 0..360"},
                          Case{"sharpen=256", "AMOUNT must lie in 0..255"},
                          Case{"emboss=128,16,0", "WEIGHT must lie in 0..15, not 16"},
                          Case{"emboss=128,1",
                               "needs 3 values: ELEVATION 0..255, WEIGHT 0..15, "
                               "ANGLE 0..360"},
                          Case{"sunspot=20,101,45", "V must lie in 0..100"},
                          Case{"brightness-contrast=0,-128", "C must lie in -127..127"},
                          Case{"rgb=0,256,0", "G must lie in -255..255"},
                          Case{"hsl=181,0,0", "H must lie in -180..180"},
                          Case{"blur", "--effect blur=SIZE needs 1 value: SIZE 1..50"},
                          Case{"blur=", "\"\" is not a whole number (SIZE 1..50)"},
                          Case{"blur=3x", "\"3x\" is not a whole number"},
                          Case{"blur=99999999999", "is not a whole number"},
                          Case{"gray=1", "--effect gray takes no values"},
                          Case{"rotate=90,", "\"\" is not a whole number"},
                          Case{"sepia", "unknown effect \"sepia\"; the effects are: gray, "}}) {
        std::string error;
        EXPECT_FALSE(ParseCliEffect(c.text, error)) << c.text;
        // A substring search, so a row may give just the part of the message that matters; the
        // full text is printed when it is not found.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

class PictureWithObjects : public testing::Test {
protected:
    // Adds an object of w x h filled with a horizontal ramp; returns it.
    CImageObject* Add(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y,
                      bool visible) {
        // The pixel at column 2, row 1 is 2 * 7 + 1 * 131 = 145, or 0xFF000091. In the largest
        // object here, 100 x 100, the last pixel adds 99 * 7 + 99 * 131 = 13662, which stays far
        // below the alpha byte, so the objects remain opaque.
        DibPtr dib = CreateDib(w, h, 32, 0);
        const Dib32View v = View32(dib.get());
        for (std::int32_t r = 0; r < h; ++r)
            for (std::int32_t c = 0; c < w; ++c)
                v.Row(r)[c] = 0xFF000000u | static_cast<std::uint32_t>(c * 7 + r * 131);
        // The bitmap moves into the picture's object; the returned pointer is a plain reference to
        // that object and must not be used once the object is removed.
        return test::AddObjectTo(picture, std::move(dib), {.x = x, .y = y, .visible = visible});
    }
    // A separate copy is needed because applying an effect can replace the object's block.
    static DibPtr Copy(const CImageObject* o) { return CopyDib(o->Buffer()->Dib()); }
    static bool Same(const std::uint8_t* a, const std::uint8_t* b) {
        // The sizes are compared first, so memcmp cannot read past the end of the shorter block.
        return DibSize(a) == DibSize(b) && std::memcmp(a, b, DibSize(a)) == 0;
    }
    // The parse result is dereferenced unchecked, so callers must pass well-formed effect texts.
    static std::vector<CliEffect> Parse(std::initializer_list<const char*> texts) {
        std::vector<CliEffect> out;
        for (const char* t : texts) {
            std::string error;
            out.push_back(*ParseCliEffect(t, error));
        }
        return out;
    }

    CPicture picture;
};

TEST_F(PictureWithObjects, AppliesInOrderToVisibleObjectsOnly) {
    CImageObject* shown = Add(5, 3, 10, 20, true);
    CImageObject* hidden = Add(4, 4, 0, 0, false);
    const DibPtr shownBefore = Copy(shown), hiddenBefore = Copy(hidden);
    ASSERT_TRUE(ApplyCliEffects(picture, Parse({"negative", "sharpen=150", "mirror-vertical"})));
    // The innermost call is the first effect, so the nesting reads negative, sharpen, mirror. The
    // intermediate bitmaps are temporaries that live until the end of the full expression, which
    // keeps the get() pointers valid.
    const DibPtr want =
        MirrorVerticalDib(SharpenDib(NegativeDib(shownBefore.get()).get(), 150).get());
    EXPECT_TRUE(Same(shown->Buffer()->Dib(), want.get()));
    EXPECT_TRUE(Same(hidden->Buffer()->Dib(), hiddenBefore.get()));
    // None of these three effects changes the size of the picture, so the object stays where it
    // was.
    EXPECT_EQ(shown->X(), 10);
    EXPECT_EQ(shown->Y(), 20);
}

TEST_F(PictureWithObjects, RotationReCentresLikeTheRotateDialog) {
    CImageObject* square = Add(100, 100, 50, 60, true);
    CImageObject* wide = Add(7, 2, 0, 0, true);
    ASSERT_TRUE(ApplyCliEffects(picture, Parse({"rotate=45"})));
    // The bounding box of a square turned by 45 degrees is as wide as its diagonal: 100 * 1.414 =
    // 141.4, held as 141.
    EXPECT_EQ(DibWidth(square->Buffer()->Dib()), 141);
    EXPECT_EQ(square->X(), 30);  // 50 - (141 - 100) / 2, truncating toward zero
    // The same shift as for X: 60 - 41 / 2 = 60 - 20 = 40.
    EXPECT_EQ(square->Y(), 40);
    // A quarter turn of 7 x 2 moves the corner by (-(2 - 7) / 2, -(7 - 2) / 2) = (2, -2).
    picture.objects.RemoveAll();
    // Starts again from an unrotated object at the origin; the pointers taken before RemoveAll are
    // not used any more.
    wide = Add(7, 2, 0, 0, true);
    ASSERT_TRUE(ApplyCliEffects(picture, Parse({"rotate=90"})));
    EXPECT_EQ(DibWidth(wide->Buffer()->Dib()), 2);
    EXPECT_EQ(wide->X(), 2);
    EXPECT_EQ(wide->Y(), -2);
}

TEST_F(PictureWithObjects, ValuesThatMeanNoChangeKeepTheSameBlock) {
    CImageObject* o = Add(6, 6, 3, 4, true);
    // Held for its address alone: an equal pointer afterwards shows that no new bitmap was put in
    // place, which is stricter than comparing pixels.
    const std::uint8_t* block = o->Buffer()->Dib();
    ASSERT_TRUE(ApplyCliEffects(
        picture, Parse({"blur=2", "gaussian-blur=1", "sharpen=0", "rotate=360", "rotate=0",
                        "rgb=0,0,0", "hsl=0,0,0", "brightness-contrast=0,0"})));
    EXPECT_EQ(o->Buffer()->Dib(), block);
    // A blur of 3 is the counterpart to the blur of 2 above: it does install a new block.
    ASSERT_TRUE(ApplyCliEffects(picture, Parse({"blur=3"})));
    EXPECT_NE(o->Buffer()->Dib(), block);
}

}  // namespace
}  // namespace mirabel
