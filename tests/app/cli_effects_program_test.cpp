// mirabel --export ... --effect ...: effects reach the written file in the order given, and bad
// values stop the run with the usage and exit status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/cli.h"
#include "effects/kernels.h"
#include "platform/codec/image.h"
#include "platform/transform/transform.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

using test::TempDir;

// A status of -1 means the program did not exit normally, for example because a signal ended it.
struct ProgramRun {
    int status = -1;
    std::string err;
};

// Runs the real program through the shell with both output streams sent to files in the test's
// directory. The program path and the redirect targets are quoted here, but args goes in as it
// stands, so callers must quote the paths they put into it.
ProgramRun RunProgram(const TempDir& dir, const std::string& args) {
    const std::string err = dir.File("stderr.txt");
    const std::string cmd = std::string("\"") + MIRABEL_CLI_PATH + "\" " + args + " >\"" +
                            dir.File("stdout.txt") + "\" 2>\"" + err + "\"";
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    // The raw value is a wait status, not an exit code, so it has to be unpacked before comparing
    // it with 0 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto e = test::ReadBytes(err);
    r.err.assign(e.begin(), e.end());
    return r;
}

// An opaque square, so that the written canvas shows exactly the object's pixels.
DibPtr Opaque(std::int32_t side) {
    DibPtr dib = test::MakeSmoothDib(32, side, side);
    const Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < side; ++y) v.Row(y)[y] ^= 0x00FF00FFu;  // break the symmetry
    return dib;
}

// Each expected picture comes from calling the kernels directly and must match the written file
// exactly. Rotation and mirroring appear in both orders because they do not commute: a program
// that ignored the order would fail one of the two cases.
TEST(CommandLineEffects, AppliedInOrderBeforeWriting) {
    TempDir dir;
    const DibPtr src = Opaque(12);
    const std::string in = dir.File("in.png"), out = dir.File("out.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    struct Case {
        const char* args;
        DibPtr want;
    };
    const Case cases[] = {
        {"--effect negative --effect rotate=90", RotateDib(NegativeDib(src.get()).get(), 90, 0)},
        {"--effect rotate=90 --effect mirror-horizontal",
         MirrorHorizontalDib(RotateDib(src.get(), 90, 0).get())},
        {"--effect mirror-horizontal --effect rotate=90",
         RotateDib(MirrorHorizontalDib(src.get()).get(), 90, 0)},
        {"--effect sharpen=150 --effect gray --effect blur=2",
         GrayDib(SharpenDib(src.get(), 150).get())},
        {"--effect emboss=128,3,45", EmbossDib(src.get(), 128, 3, 45)},
        {"--effect rgb=10,-20,30", AdjustDIBRGB(src.get(), 10, -20, 30, nullptr, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Removes the previous case's output, so a run that writes nothing cannot pass on an old
        // file.
        std::filesystem::remove(out);
        const ProgramRun r =
            RunProgram(dir, "--export \"" + out + "\" " + c.args + " \"" + in + "\"");
        ASSERT_EQ(r.status, 0) << r.err;
        const DibPtr got = CImage().LoadPNGFile(out, nullptr);
        ASSERT_TRUE(got);
        // Both pictures are brought into the same top-down RGBA layout first, so only pixel values
        // count.
        EXPECT_EQ(
            test::MaxDifference(test::ToRgbaTopDown(got.get()), test::ToRgbaTopDown(c.want.get())),
            0);
    }
}

// Covers a value one past its upper limit (51 over 50, 101 over 100), a missing value and an
// unknown effect name.
TEST(CommandLineEffects, RefusedValuesExitWithTheRangeAndWriteNothing) {
    TempDir dir;
    const DibPtr src = Opaque(4);
    const std::string in = dir.File("in.png"), out = dir.File("out.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    struct Case {
        const char* effect;
        const char* message;
    };
    for (const Case& c :
         {Case{"blur=51", "--effect blur=SIZE: SIZE must lie in 1..50, not 51"},
          Case{"hsl=0,0,101", "--effect hsl=H,S,L: L must lie in -100..100, not 101"},
          Case{"emboss=1,2", "--effect emboss=ELEVATION,WEIGHT,ANGLE needs 3 values"},
          Case{"twirl=3", "unknown effect \"twirl\""}}) {
        SCOPED_TRACE(c.effect);
        const ProgramRun r =
            RunProgram(dir, "--export \"" + out + "\" --effect " + c.effect + " \"" + in + "\"");
        EXPECT_EQ(r.status, 2);
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message opens the error output.
        EXPECT_EQ(r.err.rfind(std::string("mirabel: ") + c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("sunspot=H,V,BRIGHTNESS"), std::string::npos);  // the effect list
        // No case should create the file, so it is not removed between rounds.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Calls the parser directly, without starting the program. The effects stand on both sides of
// --export and the input file, which shows that their order is kept across other arguments.
TEST(CommandLineEffects, ParsedInOrderAndOnlyForExport) {
    std::string error;
    const auto req = ParseCommandLine(
        {"--effect", "gray", "--export", "o.png", "in.png", "--effect", "sunspot=20,80,45"}, error);
    ASSERT_TRUE(req) << error;
    // Must stop the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(req->effects.size(), 2u);
    EXPECT_EQ(req->effects[0].name, "gray");
    EXPECT_EQ(req->effects[1].name, "sunspot");
    EXPECT_EQ(req->effects[1].values, (std::vector<int>{20, 80, 45}));
    EXPECT_FALSE(ParseCommandLine({"--info", "in.png", "--effect", "gray"}, error));
    EXPECT_EQ(error, "--effect applies only with --export");
}

}  // namespace
}  // namespace mirabel
