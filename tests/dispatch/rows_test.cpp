// The formats' rows in the import and export dispatch, and the command line's exports.
#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "dispatch/format_rows.h"
#include "formats/gif_reader.h"
#include "formats/icon_reader.h"
#include "formats/psd.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// Adds an object named "layer" and hands the block over to the picture.
void AddObject(CPicture& p, DibPtr dib, int x, int y, bool visible, std::uint8_t t = 0) {
    AddObjectTo(p, std::move(dib),
                {.name = "layer", .x = x, .y = y, .visible = visible, .transparency = t});
}

// Two overlapping objects with a transparent corner, on a 20 x 12 canvas.
void TwoObjects(CPicture& p) {
    p.canvasWidth = 20;
    p.canvasHeight = 12;
    // The first object covers the whole canvas except the clear pixel (0, 0); the second is opaque
    // yellow over x = 7..11, y = 3..6. The tests probe three points: (0, 0) for transparency, (1,
    // 0) for the lower colour and (8, 4) for the overlap.
    std::vector<std::uint32_t> a(20 * 12, 0xFF3060C0);
    a[0] = 0;
    AddObject(p, MakeDib32(20, 12, a), 0, 0, true);
    AddObject(p, MakeDib32(5, 4, std::vector<std::uint32_t>(20, 0xFFFFFF00)), 7, 3, true, 0);
}

// Registers the formats anew before each test. The context carries the addresses of these three
// values, and the rows read and write through them later, so a test can change a setting or see a
// remembered answer without another call. Later rows take precedence, which makes each test work
// on its own values.
struct Registered : ::testing::Test {
    std::int32_t fashion = 0, tip = 0, background = 0xFFFFFF;
    void SetUp() override {
        FormatRowsContext c;
        c.psdOpenFashion = &fashion;
        c.showPsdOpenFashionTip = &tip;
        c.defaultBackgroundColor = &background;
        RegisterFormatRows(c);
    }
};

// Answers in place of the user: picks the composite and turns the question off. The count shows
// how often it was put.
struct AnswerComposite : PsdOpenChoice {
    int asked = 0;
    bool Ask(PsdOpenSettings& s) override {
        ++asked;
        s.psdOpenFashion = 1;
        s.showPsdOpenFashionTip = 0;
        return true;
    }
};

}  // namespace

TEST_F(Registered, EveryOwnFormatSavesAndLoadsThroughTheDispatch) {
    TempDir dir;
    CPicture p;
    TwoObjects(p);
    // These four formats hold one flat image here, so the two objects come back as a single one.
    // The white background passed to the save is not laid under it: (0, 0) must still be
    // transparent.
    for (const char* ext : {"gif", "ico", "cur", "ani"}) {
        const std::string path = dir.File(std::string("a.") + ext);
        ASSERT_TRUE(SaveWithCodec(p, path, 0, Point{3, 4}, nullptr, 0xFFFFFF)) << ext;
        CPicture q;
        ObjectNamer namer;
        q.SetNamer(&namer);
        ASSERT_TRUE(OpenImageFile(q, path, nullptr)) << ext;
        ASSERT_EQ(q.objects.Count(), 1u) << ext;
        EXPECT_TRUE(q.objects.At(0)->Visible()) << ext;
        EXPECT_EQ(q.objects.At(0)->Buffer()->Name(), "Obj - 1") << ext;
        const std::uint8_t* d = ObjectDib(q, 0);
        EXPECT_EQ(AlphaOf(Px(d, 0, 0)), 0) << ext;
        EXPECT_EQ(Px(d, 1, 0), 0xFF3060C0u) << ext;
        EXPECT_EQ(Px(d, 8, 4), 0xFFFFFF00u) << ext;
    }
    // A cursor file has a 6-byte header, then a directory entry whose hot spot starts at its fifth
    // byte: x at 6 + 4 = 10, y at 12.
    const auto cur = ReadBytes(dir.File("a.cur"));
    EXPECT_EQ(cur[10], 3);
    EXPECT_EQ(cur[12], 4);
    const auto ani = ReadBytes(dir.File("a.ani"));
    // The first frame is a whole cursor file that starts at byte 76: 12 bytes of RIFF head, 44 for
    // the anih chunk, 12 of list head and 8 of icon chunk head. The hot spot is therefore at 76 +
    // 10 and 76 + 12.
    EXPECT_EQ(ani[86], 3);
    EXPECT_EQ(ani[88], 4);
}

TEST_F(Registered, LayeredPsdKeepsItsVisibilityOrOpensAsTheComposite) {
    TempDir dir;
    CPicture p;
    TwoObjects(p);
    // Hidden before saving, so that the file has one visible and one hidden layer.
    p.objects.At(1)->SetVisible(false);
    const std::string path = dir.File("a.psd");
    ASSERT_TRUE(SaveWithCodec(p, path, 0, Point{}, nullptr, 0xFFFFFF));
    CPicture layers;
    ASSERT_TRUE(OpenImageFile(layers, path, nullptr));
    ASSERT_EQ(layers.objects.Count(), 2u);
    EXPECT_TRUE(layers.objects.At(0)->Visible());
    EXPECT_FALSE(layers.objects.At(1)->Visible());
    EXPECT_EQ(layers.objects.At(1)->Position(), (Point{7, 3}));
    // The question, when the tip is on, chooses the composite and is remembered.
    tip = 1;
    AnswerComposite choice;
    FormatRowsContext c;
    c.psdOpenFashion = &fashion;
    c.showPsdOpenFashionTip = &tip;
    c.psdChoice = &choice;
    // Puts rows that know the choice object ahead of those from SetUp. They share the same fashion
    // and tip, where the answer has to arrive.
    RegisterFormatRows(c);
    CPicture merged;
    ASSERT_TRUE(OpenImageFile(merged, path, nullptr));
    EXPECT_EQ(choice.asked, 1);
    EXPECT_EQ(fashion, 1);
    EXPECT_EQ(tip, 0);
    ASSERT_EQ(merged.objects.Count(), 1u);
    EXPECT_TRUE(merged.objects.At(0)->Visible());
    // The merged image: the hidden object is absent, the transparent corner lies on white.
    EXPECT_EQ(Px(ObjectDib(merged, 0), 0, 0), 0xFFFFFFFFu);
    // (8, 4) lies inside the hidden object, so the lower colour shows there.
    EXPECT_EQ(Px(ObjectDib(merged, 0), 8, 4), 0xFF3060C0u);
}

TEST_F(Registered, IconsWithPngEntriesReadThroughTheCodecLibrary) {
    const std::string py = PythonWithPil();
    ASSERT_FALSE(py.empty()) << "python3 with PIL is not installed";
    TempDir dir;
    const std::string path = dir.File("png.ico");
    ASSERT_TRUE(RunCommand(py +
                           " -c \"from PIL import Image; im = Image.new('RGBA', (256, 256), "
                           "(200, 100, 50, 128)); im.putpixel((3, 2), (1, 2, 3, 255)); "
                           "im.save('" +
                           path + "', sizes=[(16, 16), (256, 256)])\""));
    const auto f = ReadBytes(path);
    // 6 bytes of header and two 16-byte directory entries put the first image at byte 38. PNG data
    // begins with a byte that is not a letter, followed by 'P', hence the 1.
    ASSERT_EQ(f[6 + 16 + 16 + 1], 'P');  // the first image is PNG data
    CPicture p;
    ASSERT_TRUE(LoadImageFile(p, path, nullptr));
    ASSERT_EQ(p.objects.Count(), 2u);
    EXPECT_EQ(p.canvasWidth, 256);
    const std::uint8_t* big = ObjectDib(p, 1);
    ASSERT_EQ(DibWidth(big), 256);
    // Alpha 128, red 200, green 100 and blue 50 as one ARGB number; half transparency survives
    // without being multiplied into the colours.
    EXPECT_EQ(Px(big, 0, 0), 0x80C86432u);
    EXPECT_EQ(Px(big, 3, 2), 0xFF010203u);
    // Without the codec library's PNG reader such an entry fails to read.
    CPicture q;
    EXPECT_FALSE(ReadIconMemory(q, f.data(), f.size(), nullptr));
}

TEST_F(Registered, GifWithoutFramesOpensEmptyAndOtherFilesFail) {
    TempDir dir;
    WriteBytes(dir.File("empty.gif"), {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0, 0, 0, 0x3B});
    WriteBytes(dir.File("text.gif"), {'h', 'e', 'l', 'l', 'o'});
    CPicture p;
    ASSERT_TRUE(LoadImageFile(p, dir.File("empty.gif"), nullptr));
    // The load succeeds without adding an object, so a true result does not promise that the
    // picture has a first one.
    EXPECT_EQ(p.objects.Count(), 0u);
    EXPECT_EQ(p.canvasWidth, 4);
    CPicture q;
    EXPECT_FALSE(LoadImageFile(q, dir.File("text.gif"), nullptr));
}

TEST_F(Registered, PreviewsKeepTheFilesOwnDepth) {
    TempDir dir;
    CPicture p;
    TwoObjects(p);
    for (const char* ext : {"gif", "ico", "ani"}) {
        const std::string path = dir.File(std::string("p.") + ext);
        ASSERT_TRUE(SaveWithCodec(p, path, 0, Point{}, nullptr, 0xFFFFFF)) << ext;
        CPicture q;
        ASSERT_TRUE(LoadPreviewImage(q, path)) << ext;
        ASSERT_EQ(q.objects.Count(), 1u) << ext;
        // An upper bound, since each format may choose its own depth of 8 bits or less.
        EXPECT_LE(DibBitCount(ObjectDib(q, 0)), 8) << ext;  // three colours: palettised
        EXPECT_EQ(DibWidth(ObjectDib(q, 0)), 20) << ext;
    }
}

// Runs the built program as a separate process, so it needs no rows registered here and does not
// use the fixture. ImageMagick 6 must be installed: it makes the input and, except for ani,
// measures the output independently of the program's own readers.
TEST(CommandLine, ExportsToTheOwnFormats) {
    TempDir dir;
    const std::string in = dir.File("in.png");
    ASSERT_TRUE(RunCommand("convert-im6.q16 -size 40x30 gradient:red-blue '" + in + "'"));
    for (const char* ext : {"gif", "ico", "cur", "ani", "psd"}) {
        const std::string out = dir.File(std::string("out.") + ext);
        ASSERT_TRUE(RunCommand(std::string("'") + MIRABEL_PROGRAM + "' --export '" + out +
                               "' --hotspot 5,7 '" + in + "'"))
            << ext;
        std::string info;
        ASSERT_TRUE(
            RunCommand(std::string("'") + MIRABEL_PROGRAM + "' --info '" + out + "'", &info))
            << ext;
        EXPECT_NE(info.find("\"width\":40,\"height\":30"), std::string::npos) << ext << info;
        if (std::string(ext) != "ani") {
            std::string id;
            // "[0]" picks the first image of a file that may hold several; inside the quotes the
            // shell does not take it for a pattern.
            ASSERT_TRUE(RunCommand("identify-im6.q16 -format '%w %h\\n' '" + out + "[0]'", &id))
                << ext;
            EXPECT_EQ(id, "40 30\n") << ext;
        }
    }
    // The hot spot from the command line, at the same two offsets as in a cursor saved through the
    // dispatch.
    const auto cur = ReadBytes(dir.File("out.cur"));
    EXPECT_EQ(cur[10], 5);
    EXPECT_EQ(cur[12], 7);
}
