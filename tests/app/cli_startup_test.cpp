// The command line starts lean: a conversion loads neither the widget libraries nor FFmpeg, an
// AVI loads FFmpeg when it is opened, and without a command-line option `mirabel` hands its
// arguments to the editor program beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/formats_test_support.h"
#include "support/temp_dir.h"

namespace mirabel {
namespace {

using test::RunCommand;
using test::TempDir;

// The shared libraries the dynamic loader reports while running the program with these
// arguments (one line per library it initialises).
std::string LoadedLibraries(const std::string& args, bool* ok = nullptr) {
    std::string out;
    const bool ran = RunCommand(std::string("LD_DEBUG=files '") + MIRABEL_CLI_PATH + "' " + args +
                                    " 2>&1 >/dev/null | grep 'calling init'",
                                &out);
    if (ok) *ok = ran;
    return out;
}

TEST(CommandLineStartUp, AConversionLoadsNeitherWidgetsNorFfmpeg) {
    TempDir dir;
    const std::string in = dir.File("in.bmp");
    ASSERT_TRUE(RunCommand("convert-im6.q16 -size 8x8 xc:red 'BMP3:" + in + "'"));
    const std::string libs = LoadedLibraries("--export '" + dir.File("out.png") + "' '" + in + "'");
    ASSERT_NE(libs.find("libpng"), std::string::npos) << libs;  // the loader did report
    for (const char* heavy : {"libQt6Widgets", "libQt6Gui", "libavcodec", "libavformat",
                              "libswscale", "libX11", "libxcb"})
        EXPECT_EQ(libs.find(heavy), std::string::npos) << heavy << " loaded:\n" << libs;
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.png")));
}

TEST(CommandLineStartUp, AnAviLoadsFfmpegWhenOpened) {
    if (!test::HaveTool("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    TempDir dir;
    const std::string avi = dir.File("clip.avi");
    ASSERT_TRUE(
        RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=32x24:rate=5 "
                   "-frames:v 3 -c:v mjpeg '" +
                   avi + "' 2>&1"));
    const std::string libs = LoadedLibraries("--info '" + avi + "'");
    EXPECT_NE(libs.find("libavcodec"), std::string::npos) << libs;
    std::string info;
    ASSERT_TRUE(RunCommand(std::string("'") + MIRABEL_CLI_PATH + "' --info '" + avi + "'", &info));
    EXPECT_NE(info.find("\"width\":32,\"height\":24"), std::string::npos) << info;
}

TEST(CommandLineStartUp, WithoutAnOptionTheEditorBesideItGetsTheArguments) {
    TempDir dir;
    const std::string program = dir.File("mirabel");
    std::filesystem::copy_file(MIRABEL_CLI_PATH, program);
    // No editor beside it: a clear error.
    std::string out;
    EXPECT_FALSE(RunCommand("'" + program + "' photo.png 2>&1", &out));
    EXPECT_EQ(out.rfind("mirabel: cannot start " + dir.File("mirabel-gui") + ":", 0), 0u) << out;
    // A stand-in editor that records what it was given.
    const std::string editor = dir.File("mirabel-gui");
    {
        std::ofstream f(editor);
        f << "#!/bin/sh\necho \"$#:$1\" > '" << dir.File("args.txt") << "'\n";
    }
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    ASSERT_TRUE(RunCommand("'" + program + "' 'my photo.png'"));
    const auto args = test::ReadBytes(dir.File("args.txt"));
    EXPECT_EQ(std::string(args.begin(), args.end()), "1:my photo.png\n");
    ASSERT_TRUE(RunCommand("'" + program + "'"));
    const auto none = test::ReadBytes(dir.File("args.txt"));
    EXPECT_EQ(std::string(none.begin(), none.end()), "0:\n");
}

}  // namespace
}  // namespace mirabel
