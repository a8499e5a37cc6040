// The dispatch passes the reason of a failed load or save from the row to its caller; rows
// written without a Failure parameter still work and give none.
#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "support/formats_test_support.h"

namespace mirabel {
namespace {

TEST(DispatchFailure, RowsHandTheirReasonToTheCaller) {
    RegisterPictureReader(
        {{"WHYTEST"}, [](const std::string&, CPicture&, ProgressSink*, Failure* f) {
             return Fail(f, "WHY: field 3 wrong");
         }});
    RegisterPictureReader(
        {{"PLAINTEST"}, [](const std::string&, CPicture&, ProgressSink*) { return false; }});
    RegisterPictureWriter({{"WHYTEST"},
                           [](const CPicture&, const std::string&, std::uint32_t, Point,
                              ProgressSink*, Failure* f) { return Fail(f, "WHY: cannot write"); }});
    CPicture p;
    Failure load;
    EXPECT_FALSE(LoadImageFile(p, "a.whytest", nullptr, nullptr, &load));
    EXPECT_EQ(load.Reason(), "WHY: field 3 wrong");
    Failure open;
    EXPECT_FALSE(OpenImageFile(p, "a.whytest", nullptr, &open));
    EXPECT_EQ(open.Reason(), "WHY: field 3 wrong");
    Failure plain;
    EXPECT_FALSE(LoadImageFile(p, "a.plaintest", nullptr, nullptr, &plain));
    EXPECT_TRUE(plain.Empty());
    EXPECT_FALSE(LoadImageFile(p, "a.whytest", nullptr));  // no Failure: the same answer

    Failure save;
    EXPECT_FALSE(SaveWithCodec(p, "a.whytest", 0, Point{}, nullptr, 0, &save));
    EXPECT_EQ(save.Reason(), "WHY: cannot write");
}

TEST(DispatchFailure, NativeFilesAndTheExportCanvasSayWhy) {
    test::TempDir dir;
    const std::string path = dir.File("bad.mrb");
    test::WriteBytes(path, {'M', 'R', 'B', ' ', '2', '0', '0', '1'});
    CPicture p;
    Failure failure;
    EXPECT_FALSE(LoadImageFile(p, path, nullptr, nullptr, &failure));
    EXPECT_EQ(failure.Reason(), "MRB: header cut short");

    CPicture empty;  // a canvas of 0 x 0 cannot be drawn
    Failure codec, bmp;
    EXPECT_FALSE(SaveWithCodec(empty, dir.File("a.png"), 85, Point{}, nullptr, 0xFFFFFF, &codec));
    EXPECT_EQ(codec.Reason(), "the canvas is empty or too large to draw");
    EXPECT_FALSE(SaveBmp(empty, dir.File("a.bmp"), BmpColors::kTrueColors, nullptr, 0, &bmp));
    EXPECT_EQ(bmp.Reason(), "the canvas is empty or too large to draw");
}

}  // namespace
}  // namespace mirabel
