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

// The exit status stays -1 when the command did not end by a normal exit; err is all that went to
// stderr.
struct ProgramRun {
    int status = -1;
    std::string err;
};

// The shell parses args as given, so callers must quote paths themselves. Each run overwrites the
// same two capture files in dir.
ProgramRun RunProgram(const TempDir& dir, const std::string& args) {
    const std::string err = dir.File("stderr.txt");
    const std::string cmd = std::string("\"") + MIRABEL_CLI_PATH + "\" " + args + " >\"" +
                            dir.File("stdout.txt") + "\" 2>\"" + err + "\"";
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto e = test::ReadBytes(err);
    r.err.assign(e.begin(), e.end());
    return r;
}

// An opaque square, so that the written canvas shows exactly the object's pixels.
DibPtr Opaque(std::int32_t side) {
    DibPtr dib = test::MakeSmoothDib(32, side, side);
    const Dib32View v = View32(dib.get());
    // Inverts red and blue where x equals y and leaves green and alpha alone. One mirror or
    // quarter turn moves this line to the other diagonal.
    for (std::int32_t y = 0; y < side; ++y) v.Row(y)[y] ^= 0x00FF00FFu;  // break the symmetry
    return dib;
}

TEST(CommandLineEffects, AppliedInOrderBeforeWriting) {
    TempDir dir;
    const DibPtr src = Opaque(12);
    const std::string in = dir.File("in.png"), out = dir.File("out.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    struct Case {
        const char* args;
        DibPtr want;
    };
    // The expected images come from calling the effects directly, the innermost call being the
    // first effect. Rotate then mirror differs from mirror then rotate by a half turn, so swapped
    // effects show. The sharpen case has no blur in its expected image: it passes only if blur
    // after gray changes no pixel.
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
        // Without this, a run that wrote nothing could pass on the previous case's file.
        std::filesystem::remove(out);
        const ProgramRun r =
            RunProgram(dir, "--export \"" + out + "\" " + c.args + " \"" + in + "\"");
        ASSERT_EQ(r.status, 0) << r.err;
        const DibPtr got = CImage().LoadPNGFile(out, nullptr);
        ASSERT_TRUE(got);
        // Compares pixels, not file bytes: both sides become top-down RGBA first, and a largest
        // difference of 0 means they are identical.
        EXPECT_EQ(
            test::MaxDifference(test::ToRgbaTopDown(got.get()), test::ToRgbaTopDown(c.want.get())),
            0);
    }
}

TEST(CommandLineEffects, RefusedValuesExitWithTheRangeAndWriteNothing) {
    TempDir dir;
    const DibPtr src = Opaque(4);
    const std::string in = dir.File("in.png"), out = dir.File("out.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    struct Case {
        const char* effect;
        const char* message;
    };
    // One value just above its limit, a bad third value after two good ones, two values where
    // three are needed, and an unknown name.
    for (const Case& c :
         {Case{"blur=51", "--effect blur=SIZE: SIZE must lie in 1..50, not 51"},
          Case{"hsl=0,0,101", "--effect hsl=H,S,L: L must lie in -100..100, not 101"},
          Case{"emboss=1,2", "--effect emboss=ELEVATION,WEIGHT,ANGLE needs 3 values"},
          Case{"twirl=3", "unknown effect \"twirl\""}}) {
        SCOPED_TRACE(c.effect);
        const ProgramRun r =
            RunProgram(dir, "--export \"" + out + "\" --effect " + c.effect + " \"" + in + "\"");
        EXPECT_EQ(r.status, 2);
        // A search from the end limited to position 0 can match only at the start, so this is a
        // prefix test; the usage text may follow the message.
        EXPECT_EQ(r.err.rfind(std::string("mirabel: ") + c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("sunspot=H,V,BRIGHTNESS"), std::string::npos);  // the effect list
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// --threads and MIRABEL_THREADS choose how many threads the effects and codecs use; the written
// bytes are the same for every count, and a count outside 1..256 is bad usage.
TEST(CommandLineEffects, EveryThreadCountWritesTheSameBytes) {
    TempDir dir;
    // With 207 rows, the run with 256 threads has more threads than rows until rotate=90 makes the
    // picture 301 high.
    const DibPtr src = test::MakeSmoothDib(32, 301, 207);
    const std::string in = dir.File("in.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    const std::string effects =
        " --effect gaussian-blur=7 --effect hsl=40,-30,20 --effect brightness-contrast=10,50"
        " --effect rotate=90 --effect sharpen=90 ";
    const std::string single = dir.File("one.png");
    ProgramRun r = RunProgram(dir, "--threads 1 --export \"" + single + "\"" + effects + in);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto want = test::ReadBytes(single);
    ASSERT_FALSE(want.empty());
    // The empty entry leaves the thread count to the program. The last one sets both the variable
    // and the option.
    for (const std::string run :
         {"--threads 2", "--threads 7", "--threads 256", "", "env 3", "env 5 --threads 4"}) {
        SCOPED_TRACE(run);
        const std::string out = dir.File("many.png");
        std::filesystem::remove(out);
        std::string args = run + " --export \"" + out + "\"" + effects + in;
        // "env 5 --threads 4" puts the character at index 4, "5", into the variable, then drops
        // the first five characters, leaving " --threads 4 ...". The count after "env " must
        // therefore be a single digit.
        if (run.rfind("env ", 0) == 0) {
            ASSERT_EQ(setenv("MIRABEL_THREADS", run.substr(4, 1).c_str(), 1), 0);
            args = args.substr(5);
        }
        r = RunProgram(dir, args);
        // Cleared before the assertion below, which leaves the test on failure and would otherwise
        // pass the variable on to later runs.
        unsetenv("MIRABEL_THREADS");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::ReadBytes(out), want);
    }
    // 0 and 257 lie just outside the range, "x" is no number, and "-2" looks like an option but
    // must be reported as a bad value.
    for (const char* bad : {"0", "257", "x", "-2"}) {
        r = RunProgram(dir, std::string("--threads ") + bad + " --export \"" + single + "\" " + in);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err.rfind("mirabel: invalid value for --threads", 0), 0u) << r.err;
    }
}

// Calls the parser directly, without starting the program. Effects stand on both sides of --export
// and the input file, and must still come out in the order typed, with their values as integers.
TEST(CommandLineEffects, ParsedInOrderAndOnlyForExport) {
    std::string error;
    const auto req = ParseCommandLine(
        {"--effect", "gray", "--export", "o.png", "in.png", "--effect", "sunspot=20,80,45"}, error);
    ASSERT_TRUE(req) << error;
    ASSERT_EQ(req->effects.size(), 2u);
    EXPECT_EQ(req->effects[0].name, "gray");
    EXPECT_EQ(req->effects[1].name, "sunspot");
    EXPECT_EQ(req->effects[1].values, (std::vector<int>{20, 80, 45}));
    EXPECT_FALSE(ParseCommandLine({"--info", "in.png", "--effect", "gray"}, error));
    EXPECT_EQ(error, "--effect applies only with --export");
}

}  // namespace
}  // namespace mirabel
