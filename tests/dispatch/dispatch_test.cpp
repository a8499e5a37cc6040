/*
 * Checks how picture files are routed to readers and writers by their extension, and what that
 * does to the picture on the way in and out. Loading goes through a reader into the objects of a
 * CPicture, and OpenImageFile then settles names and visibility. Saving flattens the objects onto
 * a background colour and hands the result to a writer at a depth picked from the colours or the
 * mode. Several expected results come from a second route to the same pixels, such as a copying
 * conversion or a separately drawn canvas, compared byte for byte. Rows registered by one test
 * stay in place for the next, so a new test row needs an extension of its own.
 */
#include "dispatch/dispatch.h"
#include "platform/threads/thread_pool.h"

#include <gtest/gtest.h>

#include "effects/depth.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "model/dib_convert.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "platform/codec/codec.h"
#include "platform/codec/image.h"
#include "support/codec_test_support.h"
#include "support/objects.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

using test::TempDir;

// Builds a 24-bit test image with exactly the given number of colours, as long as it has at least
// that many pixels and the number is at most 65536. The pixel's running index modulo colours goes
// into blue (low byte) and green (high byte), while red stays 200. With w = 7 and colours = 3,
// pixel (1, 1) has index 8 and so blue 2.
DibPtr Opaque24(std::int32_t w, std::int32_t h, int colours) {
    DibPtr dib = CreateDib(w, h, 24, 0);
    // Rows are stepped by the padded stride, not by 3 * w: a row of 7 pixels has 21 bytes of
    // colour but takes 24.
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const int c = (y * w + x) % colours;
            std::uint8_t* p = DibBits(dib.get()) + y * stride + 3 * x;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(200);
        }
    return dib;
}

// Writes through the codec directly, not through the dispatch under test, and returns the full
// path. A failed write is only an EXPECT, so the test goes on and its later load fails as well.
std::string WriteImage(const TempDir& dir, const std::string& name, const std::uint8_t* dib,
                       std::uint32_t flags = 85) {
    const std::string path = dir.File(name);
    EXPECT_EQ(CImage().SaveImageFile(path, dib, flags, nullptr), 1);
    return path;
}

// The files that exist all hold the same JPEG bytes, so only the name can decide whether a load
// works. A refused load must also leave the picture without objects.
TEST(LoadImageFile, ChoosesTheReaderByTheUpperCasedExtension) {
    TempDir dir;
    DibPtr img = Opaque24(7, 5, 3);
    const std::string jpeg = WriteImage(dir, "photo.jpg", img.get(), 90);
    std::filesystem::copy_file(jpeg, dir.File("photo.JpEg"));
    std::filesystem::copy_file(jpeg, dir.File("photo"));
    std::filesystem::copy_file(jpeg, dir.File("photo.jpe"));
    // A directory with a dot in its name: the extension has to come from the last path component,
    // so "dir.jpg/photo" counts as having none.
    std::filesystem::create_directory(dir.File("dir.jpg"));
    std::filesystem::copy_file(jpeg, dir.File("dir.jpg/photo"));
    CPicture ok;
    EXPECT_TRUE(LoadImageFile(ok, dir.File("photo.JpEg"), nullptr));
    EXPECT_EQ(ok.objects.Count(), 1u);
    for (const char* name : {"photo", "photo.jpe", "dir.jpg/photo", "missing.png"}) {
        CPicture p;
        EXPECT_FALSE(LoadImageFile(p, dir.File(name), nullptr)) << name;
        EXPECT_EQ(p.objects.Count(), 0u) << name;
    }
}

// Loading alone leaves the object hidden; showing it is the work of OpenImageFile, tested further
// down.
TEST(LoadImageFile, ASingleImageBecomesOneHiddenOpaqueObject) {
    TempDir dir;
    DibPtr img = Opaque24(9, 4, 50);
    const std::string path = WriteImage(dir, "a.bmp", img.get());
    CPicture picture;
    ObjectNamer namer;
    picture.SetNamer(&namer);
    // Values other than zero, so that the zeros expected below prove that the load resets both
    // indices and does not just leave them alone.
    picture.gifBackgroundIndex = 7;
    picture.gifTransparentIndex = 3;
    ASSERT_TRUE(LoadImageFile(picture, path, nullptr));
    EXPECT_EQ(picture.canvasWidth, 9);
    EXPECT_EQ(picture.canvasHeight, 4);
    EXPECT_EQ(picture.gifBackgroundIndex, 0);
    EXPECT_EQ(picture.gifTransparentIndex, 0);
    ASSERT_EQ(picture.objects.Count(), 1u);
    const CImageObject* o = picture.objects.Head();
    EXPECT_FALSE(o->Visible());
    EXPECT_EQ(o->Position(), (Point{0, 0}));
    EXPECT_EQ(o->Buffer()->BitCount(), 32u);
    EXPECT_EQ(o->Buffer()->Name(), "Obj - 1");
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 9; ++x) EXPECT_EQ(o->Buffer()->GetPixel(x, y) >> 24, 255u);
}

// At 33 pixels a 24-bit row has 99 bytes of colour and one of padding, so a fast path that ignored
// the stride would drift from the second row on. The comparison covers the whole block, header
// included.
TEST(AppendSingleImage, FastTrueColourPathMatchesTheModelsConversion) {
    DibPtr src = test::MakeTestDib(24, 33, 17);
    DibPtr fast = Rgb24ToRgba32(src.get());
    DibPtr model = ConvertToRgba32(src.get(), nullptr);
    ASSERT_TRUE(fast && model);
    EXPECT_EQ(std::memcmp(fast.get(), model.get(), DibSize(model.get())), 0);
}

// Widening and narrowing inside the block give the copying conversions' bytes, for every row
// padding (widths 1 to 9 and a few more), and leave blocks of other forms alone.
TEST(InPlaceConversion, MatchesTheCopyingConversions) {
    // Widths 1, 2, 3 and 4 already give 1, 2, 3 and 0 bytes of padding after a 24-bit row; the
    // wider ones repeat these cases with longer rows.
    for (const std::int32_t w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 31, 64, 257}) {
        for (const std::int32_t h : {1, 2, 7}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            DibPtr src24 = test::MakeTestDib(24, w, h);
            DibPtr copied32 = ConvertToRgba32(src24.get(), nullptr);
            // The conversion replaces the contents of the block it is given, so it works on a copy
            // and src24 stays as the reference for the way back.
            DibPtr wide = CopyDib(src24.get());
            ASSERT_TRUE(WidenRgb24ToRgba32InPlace(wide));
            // The sizes must agree before memcmp, which would otherwise read past the end of the
            // shorter block.
            ASSERT_EQ(DibSize(wide.get()), DibSize(copied32.get()));
            EXPECT_EQ(std::memcmp(wide.get(), copied32.get(), DibSize(copied32.get())), 0);

            // A 32-bit block with every kind of alpha loses it; the padding is zero.
            DibPtr src32 = CopyDib(copied32.get());
            ConstDib32View v = ConstView32(src32.get());
            // Only the top byte changes, since the shift drops everything above 8 bits: pixel 1
            // flips 37 in its alpha, and pixel 7 flips 259 - 256 = 3. As 37 is odd, 256 pixels in
            // a row get 256 different values. The colours stay as they were, which lets the
            // narrowed block be compared with src24.
            for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
                const_cast<std::uint32_t*>(v.bits)[i] ^= static_cast<std::uint32_t>(i * 37) << 24;
            DibPtr copied24 = ConvertTo24Bit(src32.get(), nullptr, 0);
            DibPtr narrow = CopyDib(src32.get());
            ASSERT_TRUE(NarrowRgba32ToRgb24InPlace(narrow));
            ASSERT_EQ(DibSize(narrow.get()), DibSize(copied24.get()));
            EXPECT_EQ(std::memcmp(narrow.get(), copied24.get(), DibSize(copied24.get())), 0);
            EXPECT_EQ(std::memcmp(narrow.get(), src24.get(), DibSize(src24.get())), 0);

            // Both ways round give the start back.
            ASSERT_TRUE(NarrowRgba32ToRgb24InPlace(wide));
            EXPECT_EQ(std::memcmp(wide.get(), src24.get(), DibSize(src24.get())), 0);
        }
    }
    // Tall blocks convert in stages of rows side by side: the same bytes for any thread count.
    for (const int threads : {1, 3, 8}) {
        // The thread count holds for this pass of the loop and is given back when the object goes
        // out of scope.
        const test::ScopedThreadCount count(threads);
        for (const std::int32_t w : {1, 3, 4, 13, 1001}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, width " + std::to_string(w));
            // 677 rows split evenly among neither 3 nor 8 threads (remainders 2 and 5), so the
            // shares of work are uneven too. In place, a widened row takes more room than its
            // source, so a wrong order would overwrite rows not yet read.
            DibPtr src24 = test::MakeTestDib(24, w, 677);
            DibPtr copied32 = ConvertToRgba32(src24.get(), nullptr);
            DibPtr block = CopyDib(src24.get());
            ASSERT_TRUE(WidenRgb24ToRgba32InPlace(block));
            EXPECT_EQ(std::memcmp(block.get(), copied32.get(), DibSize(copied32.get())), 0);
            ASSERT_TRUE(NarrowRgba32ToRgb24InPlace(block));
            EXPECT_EQ(std::memcmp(block.get(), src24.get(), DibSize(src24.get())), 0);
        }
    }
    // Top-down rows and other depths are not converted.
    DibPtr topDown = test::MakeTestDib(24, 5, 3);
    // A negative height is how a DIB header marks top-down rows. The pixel data is left alone, so
    // only the header tells this block from one that would be converted.
    reinterpret_cast<BitmapInfoHeader*>(topDown.get())->biHeight = -3;
    DibPtr wrong = test::MakeTestDib(8, 5, 3);
    for (DibPtr* d : {&topDown, &wrong}) {
        // A refusal must come before any write: the snapshot takes in the header as well as the
        // pixels.
        const std::vector<std::uint8_t> before(d->get(), d->get() + DibSize(d->get()));
        EXPECT_FALSE(WidenRgb24ToRgba32InPlace(*d));
        EXPECT_FALSE(NarrowRgba32ToRgb24InPlace(*d));
        EXPECT_EQ(std::vector<std::uint8_t>(d->get(), d->get() + DibSize(d->get())), before);
    }
}

// Two kinds of row are compared: PNG, whose object is named and shown on opening, and a row with
// both trailing flags false, whose object keeps the name and hidden state its reader gave it.
TEST(OpenImageFile, RenamesAndShowsTheFirstObjectUnlessTheRowKeepsThem) {
    TempDir dir;
    DibPtr img = Opaque24(3, 3, 2);
    const std::string path = WriteImage(dir, "a.png", img.get());
    CPicture picture;
    ObjectNamer namer;
    picture.SetNamer(&namer);
    ASSERT_TRUE(OpenImageFile(picture, path, nullptr));
    EXPECT_TRUE(picture.objects.Head()->Visible());
    EXPECT_EQ(picture.objects.Head()->Buffer()->Name(), "Obj - 1");  // opened objects count from 1

    // A format that records names and visibility keeps them.
    RegisterPictureReader({{"KEEPTEST"},
                           [](const std::string&, CPicture& p, ProgressSink*) {
                               DibPtr d = CreateFilledDib(2, 2, 0xFF, 255);
                               p.canvasWidth = p.canvasHeight = 2;
                               test::AddObjectTo(p, std::move(d), {.name = "kept"});
                               return true;
                           },
                           false,
                           false});
    CPicture kept;
    kept.SetNamer(&namer);
    // No such file exists. The reader never looks at the path, so this works only because the
    // extension alone selects the row, with no check of the disk first.
    ASSERT_TRUE(OpenImageFile(kept, "x.keeptest", nullptr));
    EXPECT_EQ(kept.objects.Head()->Buffer()->Name(), "kept");
    EXPECT_FALSE(kept.objects.Head()->Visible());
}

// The first object is hidden and the second visible, the reverse of what opening does for an
// ordinary image, so applying that rule here by mistake would show up in both names and
// visibility.
TEST(OpenImageFile, NativeFilesKeepNamesAndVisibility) {
    TempDir dir;
    CPicture p;
    p.canvasWidth = 8;
    p.canvasHeight = 8;
    for (const char* name : {"sky", "tree"}) {
        test::AddObjectTo(p, CreateFilledDib(4, 4, 0x123456, 255),
                          {.name = name, .visible = std::string(name) == "tree"});
    }
    const std::string path = dir.File("pic.MRB");
    ASSERT_TRUE(WritePictureFile(path, p, nullptr));
    CPicture back;
    ObjectNamer namer;
    back.SetNamer(&namer);
    ASSERT_TRUE(OpenImageFile(back, path, nullptr));
    ASSERT_EQ(back.objects.Count(), 2u);
    EXPECT_EQ(back.objects.Head()->Buffer()->Name(), "sky");
    EXPECT_FALSE(back.objects.Head()->Visible());
    EXPECT_EQ(back.objects.Tail()->Buffer()->Name(), "tree");
    EXPECT_TRUE(back.objects.Tail()->Visible());
}

TEST(Dispatch, LaterRowsTakePrecedenceAndWritersGetFlagsAndHotSpot) {
    // Static, as are the two below, so that lambdas without captures can reach it and the
    // registered rows, which outlive this test, never refer to a dead local.
    static int reads = 0;
    RegisterPictureReader({{"PCX"}, [](const std::string&, CPicture&, ProgressSink*) {
                               ++reads;
                               return false;
                           }});
    CPicture p;
    // The count shows that the newest row for the extension is the one called, and called once,
    // even though it reports failure.
    EXPECT_FALSE(LoadImageFile(p, "any.pcx", nullptr));
    EXPECT_EQ(reads, 1);
    static std::uint32_t seenFlags = 0;
    static Point seenHotSpot{};
    RegisterPictureWriter(
        {{"HOTTEST"},
         [](const CPicture&, const std::string&, std::uint32_t flags, Point hot, ProgressSink*) {
             seenFlags = flags;
             seenHotSpot = hot;
             return true;
         }});
    EXPECT_TRUE(SaveWithCodec(p, "a.HotTest", 77, Point{3, 4}, nullptr, 0));
    EXPECT_EQ(seenFlags, 77u);
    EXPECT_EQ(seenHotSpot, (Point{3, 4}));
}

// Sets the canvas and adds one visible object, taking over the DIB. A null DIB sets only the
// canvas, which gives an empty picture. Calling it again on the same picture stacks another object
// on top.
void FillPicture(CPicture& p, DibPtr dib32, Point at, std::int32_t canvasW, std::int32_t canvasH) {
    p.canvasWidth = canvasW;
    p.canvasHeight = canvasH;
    if (dib32) test::AddObjectTo(p, std::move(dib32), {.x = at.x, .y = at.y, .visible = true});
}

TEST(SaveWithCodec, AnEmptyPictureWritesTheBackgroundColour) {
    TempDir dir;
    CPicture empty;
    FillPicture(empty, nullptr, {}, 6, 3);
    const std::string path = dir.File("empty.png");
    ASSERT_TRUE(SaveWithCodec(empty, path, 85, {}, nullptr, 0x00336699));  // 0x00BBGGRR
    DibPtr back = CImage().LoadPNGFile(path, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(DibWidth(back.get()), 6);
    const std::vector<std::uint8_t> rgba = test::ToRgbaTopDown(back.get());
    // The colour is stored as 0x00BBGGRR while the bytes here run red, green, blue, alpha, so
    // 0x00336699 must come back as 0x99, 0x66, 0x33. Swapped channels would fail at the first
    // pixel.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(rgba[i], 0x99);
        EXPECT_EQ(rgba[i + 1], 0x66);
        EXPECT_EQ(rgba[i + 2], 0x33);
    }
    // With no canvas area there is nothing to write, and the save must report failure.
    CPicture noCanvas;
    FillPicture(noCanvas, nullptr, {}, 0, 0);
    EXPECT_FALSE(SaveWithCodec(noCanvas, dir.File("none.png"), 85, {}, nullptr, 0));
}

// The 2 x 2 object at (1, 1) leaves 12 white pixels and gives 4 blended ones, two colours in all,
// so one bit per pixel is enough.
TEST(SaveWithCodec, MergesOntoTheBackgroundAndPalettisesFewColours) {
    TempDir dir;
    // A half-transparent red object over part of a white canvas.
    CPicture p;
    FillPicture(p, CreateFilledDib(2, 2, 0x0000FF, 128), {1, 1}, 4, 4);
    const std::string path = dir.File("few.bmp");
    ASSERT_TRUE(SaveWithCodec(p, path, 85, {}, nullptr, 0xFFFFFF));
    DibPtr back = CImage().LoadBmpFile(path, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(DibBitCount(back.get()), 1);  // two colours
    const std::vector<std::uint8_t> rgba = test::ToRgbaTopDown(back.get());
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 255);
    // Byte offset of pixel (1, 1) in the 4-wide canvas: (4 + 1) * 4 = 20, the first pixel the
    // object covers. Red at alpha 128 over white keeps red at 255 and brings green and blue to 255
    // * 127 / 255 = 127.
    const std::size_t mid = (1 * 4 + 1) * 4;
    EXPECT_NEAR(rgba[mid], 255, 4);  // the drawing blend is fixed-point
    EXPECT_NEAR(rgba[mid + 1], 127, 2);
    EXPECT_NEAR(rgba[mid + 2], 127, 2);

    // Many colours stay 24-bit.
    DibPtr many = CreateDib(40, 40, 32, 0);
    // The values are all different, the largest being 1599 * 97 = 155103, which fits in 24 bits.
    // 1600 colours are too many for a palette of 256.
    for (int i = 0; i < 1600; ++i)
        View32(many.get()).bits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 97);
    CPicture m;
    FillPicture(m, std::move(many), {0, 0}, 40, 40);
    ASSERT_TRUE(SaveWithCodec(m, dir.File("many.bmp"), 85, {}, nullptr, 0));
    EXPECT_EQ(DibBitCount(CImage().LoadBmpFile(dir.File("many.bmp"), nullptr).get()), 24);
    // An extension no writer is registered for makes the save fail.
    EXPECT_FALSE(SaveWithCodec(m, dir.File("many.xyz"), 85, {}, nullptr, 0));
}

TEST(SaveWithCodec, ASingleOpaqueCoverWritesWhatDrawingWould) {
    TempDir dir;
    DibPtr px = CreateDib(30, 20, 32, 0);
    for (int i = 0; i < 600; ++i)
        View32(px.get()).bits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 7919);
    // The same pixels as the only object, and again with a second, hidden object and one
    // pixel not quite opaque: the files must match the drawn export canvas in both cases.
    for (const bool soft : {false, true}) {
        SCOPED_TRACE(soft);
        DibPtr copy = CopyDib(px.get());
        // One pixel at alpha 254 is enough to stop the object from being a fully opaque cover, so
        // the green background has to be blended in there just as ExportCanvas does it.
        if (soft) View32(copy.get()).bits[5] = 0xFE123456u;
        CPicture p;
        FillPicture(p, std::move(copy), {0, 0}, 30, 20);
        ASSERT_TRUE(SaveWithCodec(p, dir.File("a.tga"), 0, {}, nullptr, 0x00FF00));
        DibPtr canvas = ExportCanvas(p, 0x00FF00);
        DibPtr rgb = ConvertTo24Bit(canvas.get(), nullptr, 0);
        ASSERT_EQ(CImage().SaveImageFile(dir.File("b.tga"), rgb.get(), 0, nullptr), 1);
        EXPECT_EQ(test::ReadBytes(dir.File("a.tga")), test::ReadBytes(dir.File("b.tga")));
    }
}

// The export of a picture that is used up writes the same bytes as the one that keeps it: with a
// sole opaque cover (whose pixels it takes), with a drawn canvas, for the codec and BMP writers.
TEST(SaveWithCodec, UsingThePictureUpWritesTheSameBytes) {
    TempDir dir;
    // With drawn set, a half-transparent 3 x 3 object goes on top, so the canvas has to be
    // composed; without it, the one opaque object is the whole image. At 31 pixels a 24-bit row
    // also carries three bytes of padding.
    const auto make = [](CPicture& p, bool drawn) {
        DibPtr px = CreateDib(31, 7, 32, 0);
        for (int i = 0; i < 31 * 7; ++i)
            View32(px.get()).bits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 7919);
        FillPicture(p, std::move(px), {0, 0}, 31, 7);
        if (drawn) FillPicture(p, CreateFilledDib(3, 3, 0x0000FF, 128), {2, 1}, 31, 7);
    };
    for (const bool drawn : {false, true}) {
        for (const char* ext : {"png", "tif", "tga", "jpg", "bmp", "8.bmp"}) {
            SCOPED_TRACE(std::string(ext) + (drawn ? " drawn" : " cover"));
            const std::string kept = dir.File(std::string("kept.") + ext);
            const std::string used = dir.File(std::string("used.") + ext);
            CPicture p;
            make(p, drawn);
            // "8.bmp" is still a BMP file, named kept.8.bmp or used.8.bmp; the prefix only selects
            // the 256-colour mode in this loop.
            if (const std::string e = ext; e == "bmp" || e == "8.bmp") {
                const BmpColors mode = e == "bmp" ? BmpColors::kTrueColors : BmpColors::k256Colors;
                ASSERT_TRUE(SaveBmp(p, kept, mode, nullptr, 0x00FF00));
                // The order matters: the save that keeps the picture comes first, because after
                // the move p may have lost its pixels and must not be used again.
                ASSERT_TRUE(SaveBmp(std::move(p), used, mode, nullptr, 0x00FF00));
            } else {
                ASSERT_TRUE(SaveWithCodec(p, kept, 5, {}, nullptr, 0x00FF00));
                ASSERT_TRUE(SaveWithCodec(std::move(p), used, 5, {}, nullptr, 0x00FF00));
            }
            EXPECT_EQ(test::ReadBytes(kept), test::ReadBytes(used));
        }
    }
}

// The image has 200 different colours, the largest value being 199 * 40503 = 8060097. The depth
// must follow the mode and not the colour count, so the same picture is written with anything from
// 1 to 24 bits.
TEST(SaveBmp, EachColourModeWritesItsDepth) {
    TempDir dir;
    DibPtr many = CreateDib(20, 10, 32, 0);
    for (int i = 0; i < 200; ++i)
        View32(many.get()).bits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40503);
    CPicture p;
    FillPicture(p, std::move(many), {0, 0}, 20, 10);
    const std::pair<BmpColors, int> modes[] = {
        {BmpColors::k256Colors, 8},   {BmpColors::k16Colors, 4},    {BmpColors::kBlackWhite, 1},
        {BmpColors::kHighColors, 16}, {BmpColors::kTrueColors, 24}, {BmpColors::k16Grays, 4},
        {BmpColors::k256Grays, 8},
    };
    for (const auto& [mode, bits] : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::string path = dir.File("m.bmp");
        ASSERT_TRUE(SaveBmp(p, path, mode, nullptr, 0));
        DibPtr back = CImage().LoadBmpFile(path, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(DibBitCount(back.get()), bits);
        if (mode == BmpColors::k16Grays || mode == BmpColors::k256Grays) {
            // Table entries are four bytes each, blue, green, red and one reserved; equal values
            // in the first three make the entry a grey.
            const std::uint8_t* t = DibColorTable(back.get());
            for (std::uint32_t i = 0; i < DibTableEntries(DibHeader(back.get())); ++i)
                EXPECT_TRUE(t[4 * i] == t[4 * i + 1] && t[4 * i] == t[4 * i + 2]);
        }
    }
}

// A preview keeps the 4 bits per pixel of the file, where LoadImageFile would have turned the
// image into 32 bits.
TEST(LoadPreviewImage, KeepsTheFileDepthAndSkipsUnknownFormats) {
    TempDir dir;
    DibPtr pal = test::MakeTestDib(4);
    const std::string bmp = WriteImage(dir, "p.bmp", pal.get());
    CPicture p;
    ASSERT_TRUE(LoadPreviewImage(p, bmp));
    ASSERT_EQ(p.objects.Count(), 1u);
    EXPECT_EQ(p.objects.Head()->Buffer()->BitCount(), 4u);
    EXPECT_EQ(p.canvasWidth, 29);
    test::WriteBytes(dir.File("p.mrb"), {1, 2, 3});
    // The same picture still holds the BMP preview from above, so the count of 0 shows that a
    // refused file also clears the earlier one.
    EXPECT_FALSE(LoadPreviewImage(p, dir.File("p.mrb")));
    EXPECT_EQ(p.objects.Count(), 0u);
}

}  // namespace
}  // namespace mirabel
