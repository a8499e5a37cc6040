/*
 * Checks the command-line mode at two levels. The CommandLine tests call the parser and its
 * helpers directly: arguments become a CliRequest, whose options then yield per-format save flags,
 * a cursor hot spot or JSON. The CommandLineProgram tests start the built binary through the shell
 * and judge it by exit status, captured output and the files it leaves. They mostly go through
 * RunProgram; the terminal test builds its own command, because RunProgram's redirections would
 * take the terminal away. Each program test owns a TempDir holding its pictures, its logs and, for
 * RunProgram, the settings folder, so tests share no files.
 */
#include "app/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "model/composite.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "platform/codec/image.h"
#include "support/codec_test_support.h"
#include "support/objects.h"

namespace mirabel {
namespace {

using test::TempDir;

// Drops the error text, so callers see only whether the arguments were accepted: an empty optional
// means they were refused.
std::optional<CliRequest> Parse(std::vector<std::string> args) {
    std::string error;
    return ParseCommandLine(args, error);
}

TEST(CommandLine, ParsesExportOptionsAnywhereAroundTheInput) {
    // The input name sits between options, so the parser must consume each option's value with it;
    // otherwise "40" or "out.jpg" would be taken for a second input, which RefusesBadUsage expects
    // to be an error.
    const auto r = Parse({"--jpg-quality",
                          "40",
                          "--export",
                          "out.jpg",
                          "in.png",
                          "--background",
                          "FF8000",
                          "--tiff-compression",
                          "32946",
                          "--tga-rle",
                          "0",
                          "--tga-bottom-up",
                          "1",
                          "--bmp-colors",
                          "6",
                          "--interlace",
                          "1",
                          "--hotspot",
                          "3,7",
                          "--sync",
                          "1"});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->sync);
    EXPECT_EQ(r->mode, CliMode::Export);
    EXPECT_EQ(r->input, "in.png");
    EXPECT_EQ(r->output, "out.jpg");
    EXPECT_EQ(r->options.jpgQuality, 40);
    EXPECT_EQ(r->options.backgroundColor, 0x000080FFu);  // RRGGBB in, 0x00BBGGRR held
    EXPECT_EQ(r->options.tiffEncodeMode, 32946u);
    EXPECT_FALSE(r->options.tgaEncodingRle);
    EXPECT_TRUE(r->options.bottomUpOrientation);
    EXPECT_EQ(r->options.bmpColors, BmpColors::k256Grays);
    EXPECT_TRUE(r->options.interlace);
    EXPECT_TRUE(r->options.hotSpotGiven);
    EXPECT_EQ(r->options.hotSpot, (Point{3, 7}));
    // Only the required parts are given here, so what follows pins the built-in defaults.
    const auto d = Parse({"--export", "o.png", "i.bmp"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->options.backgroundColor, 0xFFFFFFu);
    EXPECT_EQ(d->options.jpgQuality, 85);
    EXPECT_EQ(d->options.tiffEncodeMode, 1u);
    EXPECT_TRUE(d->options.tgaEncodingRle);
    EXPECT_FALSE(d->options.bottomUpOrientation);
    EXPECT_EQ(d->options.bmpColors, BmpColors::kTrueColors);
    EXPECT_FALSE(d->sync);
    const auto info = Parse({"--info", "x.tga"});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mode, CliMode::Info);
    EXPECT_EQ(info->input, "x.tga");
}

TEST(CommandLine, RefusesBadUsage) {
    // Apart from the first entries, which lack an action or an input or have too many, each list
    // is a valid export plus one faulty option. Several sit just outside an accepted value: 101
    // for the quality, and 7 where 6 is accepted above. "--interlace" comes last, so its value is
    // missing.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"in.png"},
        {"--export", "o.png"},
        {"--export", "o.png", "a.png", "b.png"},
        {"--export", "o.png", "--info", "a.png"},
        {"--export", "o.png", "a.png", "--jpg-quality", "101"},
        {"--export", "o.png", "a.png", "--jpg-quality", "x"},
        {"--export", "o.png", "a.png", "--tiff-compression", "2"},
        {"--export", "o.png", "a.png", "--tga-rle", "2"},
        {"--export", "o.png", "a.png", "--bmp-colors", "7"},
        {"--export", "o.png", "a.png", "--background", "12345"},
        {"--export", "o.png", "a.png", "--background", "GG0000"},
        {"--export", "o.png", "a.png", "--hotspot", "3"},
        {"--export", "o.png", "a.png", "--hotspot", "-1,2"},
        {"--export", "o.png", "a.png", "--colour", "1"},
        {"--export", "o.png", "a.png", "--interlace"},
        {"--export", "o.png", "a.png", "--sync", "yes"},
    };
    for (const auto& args : bad) {
        std::string joined;
        // Joined only to name the failing argument list in the test output.
        for (const auto& a : args) joined += a + " ";
        EXPECT_FALSE(Parse(args)) << joined;
    }
    // Any long option means a window-less run (bad ones get the usage text); a plain file name
    // or nothing at all starts the editor.
    EXPECT_TRUE(IsCommandLineRequest({"a", "--info", "b"}));
    // This list has no --export and would be refused by the parser, yet it still counts as a
    // command-line request: the question here is whether to open a window, not whether the usage
    // is valid.
    EXPECT_TRUE(IsCommandLineRequest({"--jpg-quality", "5", "in.png"}));
    EXPECT_TRUE(IsCommandLineRequest({"-h"}));
    EXPECT_FALSE(IsCommandLineRequest({"photo.png"}));
    EXPECT_FALSE(IsCommandLineRequest({}));
}

TEST(CommandLine, FlagsAndHotSpotPerFormat) {
    // The one flags number means something different per extension: the quality for JPEG, the
    // compression code for TIFF, and a bit set for TGA, where bit 0 is run-length encoding and bit
    // 1 is bottom-up. Both on give 1 + 2 = 3; without run-length encoding 2 remains. Other formats
    // get a fixed 85, even though the quality here is 33.
    ExportOptions o;
    o.jpgQuality = 33;
    o.tiffEncodeMode = 5;
    o.tgaEncodingRle = true;
    o.bottomUpOrientation = true;
    // The upper-case extension also checks that matching ignores case.
    EXPECT_EQ(ExportFlagsFor("a.JPEG", o), 33u);
    EXPECT_EQ(ExportFlagsFor("a.tif", o), 5u);
    EXPECT_EQ(ExportFlagsFor("a.tga", o), 3u);
    o.tgaEncodingRle = false;
    EXPECT_EQ(ExportFlagsFor("a.tga", o), 2u);
    EXPECT_EQ(ExportFlagsFor("a.png", o), 85u);
    EXPECT_EQ(ExportFlagsFor("a.pcx", o), 85u);
    CPicture small;
    small.canvasWidth = small.canvasHeight = 4;
    // The default hot spot has to lie inside the picture: row 8 is used at height 32, but a canvas
    // 4 high gets its last row, 3.
    EXPECT_EQ(HotSpotFor(small, o), (Point{1, 3}));
    CPicture big;
    big.canvasWidth = big.canvasHeight = 32;
    EXPECT_EQ(HotSpotFor(big, o), (Point{1, 8}));
    o.hotSpotGiven = true;
    o.hotSpot = {9, 9};
    // A hot spot the user gave is returned as it is, even when it lies outside the 4 x 4 canvas.
    EXPECT_EQ(HotSpotFor(small, o), (Point{9, 9}));
}

TEST(CommandLine, InfoListsObjectsBackFirstWithEscapedNames) {
    CPicture p;
    p.canvasWidth = 10;
    p.canvasHeight = 6;
    p.frameDelay = 7;
    // The second name holds a quote, a backslash and a newline, the characters that would break a
    // JSON string if written unescaped.
    const char* names[] = {"back", "say \"hi\"\\\n"};
    // The two objects differ in nearly every field, so a swapped order or a mixed-up field changes
    // the text: i = 0 gives x 0, width 3, transparency 0; i = 1 gives x -2, width 4, transparency
    // 40.
    for (int i = 0; i < 2; ++i) {
        test::AddObjectTo(p, CreateFilledDib(3 + i, 2, 0, 255),
                          {.name = names[i],
                           .x = -2 * i,
                           .y = 5,
                           .visible = i == 0,
                           .locked = i == 1,
                           .transparency = static_cast<std::uint8_t>(40 * i)});
    }
    EXPECT_EQ(PictureInfoJson(p),
              "{\"canvas\":{\"width\":10,\"height\":6},\"frameDelay\":7,\"objects\":["
              "{\"name\":\"back\",\"x\":0,\"y\":5,\"width\":3,\"height\":2,\"bitCount\":32,"
              "\"visible\":true,\"locked\":false,\"transparency\":0},"
              "{\"name\":\"say \\\"hi\\\"\\\\\\n\",\"x\":-2,\"y\":5,\"width\":4,\"height\":2,"
              "\"bitCount\":32,\"visible\":false,\"locked\":true,\"transparency\":40}]}");
}

struct ProgramRun {
    // Stays -1 when there is no normal exit; real exit codes are 0 to 255, so the two cannot be
    // confused.
    int status = -1;
    std::string out, err;
};

// The built program, run as a script would run it, with a profile of its own inside dir (so the
// settings of whoever runs the tests play no part).
ProgramRun RunProgram(const TempDir& dir, const std::string& args,
                      const std::string& runner = std::string()) {
    // Both files are overwritten by the next run in the same dir, so their contents are read into
    // the result before returning.
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    // The shell parses this line, so args must arrive with its paths already quoted. A non-empty
    // runner goes directly before the program's opening quote and therefore has to end in a space;
    // it may begin with variable assignments of its own, since they follow the XDG_CONFIG_HOME
    // one.
    const std::string cmd = "XDG_CONFIG_HOME=\"" + dir.File("config") + "\" " + runner + "\"" +
                            std::string(MIRABEL_CLI_PATH) + "\" " + args + " >\"" + out +
                            "\" 2>\"" + err + "\"";
    ProgramRun r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be extracted.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto o = test::ReadBytes(out), e = test::ReadBytes(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

TEST(CommandLineProgram, ExportsThroughTheSaveAsWriters) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(24, 40, 30);
    const std::string in = dir.File("in.bmp");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    const std::string outs[] = {"o.png", "o.tif", "o.tga", "o.pcx", "o.bmp"};
    for (const std::string& name : outs) {
        SCOPED_TRACE(name);
        // The compression option is passed for all five targets but only matters for the TIFF; the
        // other writers must work with it present.
        const ProgramRun r = RunProgram(
            dir, "--export \"" + dir.File(name) + "\" --tiff-compression 5 \"" + in + "\"");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");  // no progress line when standard error is not a terminal
        // PIL serves as an independent decoder, so an error made alike by the program's own reader
        // and writer cannot hide. No loss is allowed in any of the five formats, hence a
        // difference of 0.
        const test::RgbaImage pil = test::DecodeWithPil(dir.File(name), dir.File(name + ".rgba"));
        EXPECT_EQ(test::MaxDifference(test::ToRgbaTopDown(src.get()), pil.pixels), 0);
    }
    // The TGA is run-length encoded (image type 9 or 10) and the TIFF really is LZW.
    EXPECT_EQ(test::ReadBytes(dir.File("o.tga"))[2] & 8, 8);
    // The comparison is inverted on purpose: sys.exit(False) ends with status 0, so a match gives
    // success and any other compression gives 1.
    const std::string check =
        std::string("\"") + MIRABEL_SYSTEM_PYTHON +
        "\" -c \"import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1])"
        ".info.get('compression') != 'tiff_lzw')\" \"" +
        dir.File("o.tif") + "\"";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// An export replaces its target in one step either way; only with --sync 1 does it wait for the
// disk first (seen as the program's fsync calls).
TEST(CommandLineProgram, WaitsForTheDiskOnlyWhenAsked) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(24, 40, 30);
    const std::string in = dir.File("in.bmp");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        const std::string trace = dir.File(sync ? "sync.trace" : "nosync.trace");
        // The last argument is the runner, put in front of the program. The ${...:+...} form keeps
        // ASAN options already set and adds the colon only if there are some. strace -f follows
        // child processes and threads too, and -o keeps the trace out of the captured standard
        // error.
        const ProgramRun r = RunProgram(
            dir,
            std::string("--sync ") + (sync ? "1" : "0") + " --export \"" + dir.File("o.bmp") +
                "\" \"" + in + "\"",
            // The leak checker of sanitized builds cannot run under a tracer.
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e "
            "trace=fsync,fdatasync -o \"" +
                trace + "\" ");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto log = test::ReadBytes(trace);
        const std::string calls(log.begin(), log.end());
        // "sync(" matches both fsync( and fdatasync(. Comparing with the flag checks both
        // directions: a call must appear with --sync 1 and none may appear with --sync 0.
        EXPECT_EQ(calls.find("sync(") != std::string::npos, sync) << calls;
        EXPECT_EQ(test::ReadBytes(dir.File("o.bmp")), test::ReadBytes(in));
    }
}

TEST(CommandLineProgram, BmpColourModeAndBackgroundApply) {
    TempDir dir;
    // A transparent PNG: the export fills it with the background colour.
    DibPtr clear = CreateFilledDib(8, 8, 0, 0);
    const std::string in = dir.File("clear.png");
    ASSERT_EQ(CImage().SaveImageFile(in, clear.get(), 85, nullptr), 1);
    const std::string out = dir.File("o.bmp");
    const ProgramRun r = RunProgram(
        dir, "--export \"" + out + "\" --background 1020F0 --bmp-colors 3 \"" + in + "\"");
    ASSERT_EQ(r.status, 0) << r.err;
    DibPtr back = CImage().LoadBmpFile(out, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(DibBitCount(back.get()), 16);
    const std::vector<std::uint8_t> rgba = test::ToRgbaTopDown(back.get());
    // 5 bits per channel, read back widened by bit repetition: 0x20 -> 4 -> 0x21.
    EXPECT_EQ(rgba[0], 0x10);
    EXPECT_EQ(rgba[1], 0x21);
    // Blue: 0xF0 -> 30 -> 30 * 8 + 30 / 4 = 247 = 0xF7. Red 0x10 -> 2 -> 16 + 0 comes back
    // unchanged.
    EXPECT_EQ(rgba[2], 0xF7);
}

TEST(CommandLineProgram, ReportsFailuresWithTheProgramsMessages) {
    TempDir dir;
    const std::string missing = dir.File("missing.png");
    // Exit status 1 means the request was understood but the work failed; 2, further down, means
    // bad usage.
    ProgramRun r = RunProgram(dir, "--export \"" + dir.File("o.png") + "\" \"" + missing + "\"");
    EXPECT_EQ(r.status, 1);
    // The program's message, then why: the reason of the failing step.
    EXPECT_EQ(r.err, "Load file " + missing + " fail! (cannot open: No such file or directory)\n");
    // A failed load must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.png")));

    DibPtr src = test::MakeTestDib(24);
    const std::string in = dir.File("in.png");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    const std::string bad = dir.File("o.unknown");
    r = RunProgram(dir, "--export \"" + bad + "\" \"" + in + "\"");
    EXPECT_EQ(r.status, 1);
    // The message shows the extension in upper case, although the file is named o.unknown.
    EXPECT_EQ(r.err, "Save to file " + bad + " fail! (no writer for the extension \"UNKNOWN\")\n");

    r = RunProgram(dir, "--export \"" + dir.File("x.png") + "\" --jpg-quality 500 \"" + in + "\"");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: mirabel --export OUTPUT"), std::string::npos);
    r = RunProgram(dir, "--jpg-quality 50 \"" + in + "\"");  // no --export
    EXPECT_EQ(r.status, 2);
    r = RunProgram(dir, "--help");
    EXPECT_EQ(r.status, 0);
    // Requested help goes to standard output with status 0, whereas the usage text for a mistake
    // goes to standard error.
    EXPECT_NE(r.out.find("--tiff-compression"), std::string::npos);
}

// True when some "<label> NN%" with NN from 1 to 99 appears.
bool ShowsStepBetweenEnds(const std::string& tty, const std::string& label) {
    // The label is repeated with each progress update, so every occurrence is tried until one
    // shows a percentage between the ends.
    for (std::size_t at = tty.find(label); at != std::string::npos; at = tty.find(label, at + 1)) {
        std::size_t i = at + label.size();
        while (i < tty.size() && tty[i] == ' ') ++i;
        int value = 0, digits = 0;
        while (i < tty.size() && std::isdigit(static_cast<unsigned char>(tty[i]))) {
            value = value * 10 + (tty[i++] - '0');
            ++digits;
        }
        // For "Saving file o.tga 40%" the loop leaves value 40 and digits 2, which passes; 0% and
        // 100% do not. The digit count rejects a label with no number, and the size check covers
        // output that stops right after the digits.
        if (digits > 0 && i < tty.size() && tty[i] == '%' && value > 0 && value < 100) return true;
    }
    return false;
}

TEST(CommandLineProgram, ShowsProgressOnlyOnATerminal) {
    TempDir dir;
    // Much larger than the other test pictures, because both reading and saving have to report at
    // least one step between 0 and 100 %.
    DibPtr src = test::MakeTestDib(24, 600, 800);
    const std::string in = dir.File("in.bmp");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    // script(1) gives the program a terminal and copies what it writes there into a file.
    const std::string log = dir.File("tty.txt");
    // The whole program call is one single-quoted argument of -c, with double quotes inside for
    // the paths. With -e, script returns the program's own exit status, which the next check
    // relies on. Its typescript goes to /dev/null; the log is its redirected standard output.
    const std::string cmd = "script -qec '\"" + std::string(MIRABEL_CLI_PATH) + "\" --export \"" +
                            dir.File("o.tga") + "\" \"" + in + "\"' /dev/null > \"" + log + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto bytes = test::ReadBytes(log);
    const std::string tty(bytes.begin(), bytes.end());
    EXPECT_NE(tty.find("Reading file in.bmp"), std::string::npos) << tty;
    EXPECT_NE(tty.find("Saving file o.tga"), std::string::npos) << tty;
    // Steps between the ends, and the end itself.
    EXPECT_TRUE(ShowsStepBetweenEnds(tty, "Reading file in.bmp")) << tty;
    EXPECT_TRUE(ShowsStepBetweenEnds(tty, "Saving file o.tga")) << tty;
    EXPECT_NE(tty.find("Saving file o.tga 100%"), std::string::npos) << tty;
}

TEST(CommandLine, OptionsStartFromTheSettings) {
    AppSettings s;
    s.DefaultBackgroundColor = 0x00112233;
    s.JPGQuality = 12;
    s.TIFFEncodeMode = 8;
    s.TGAEncodingRLE = 0;
    s.BottomUpOrientation = 1;
    s.Interlace = 1;
    const ExportOptions o = ExportOptionsFromSettings(s);
    // The setting already holds the colour as 0x00BBGGRR, so it is taken over without the byte
    // swap that the RRGGBB text of --background needs.
    EXPECT_EQ(o.backgroundColor, 0x00112233u);
    EXPECT_EQ(o.jpgQuality, 12);
    EXPECT_EQ(o.tiffEncodeMode, 8u);
    EXPECT_FALSE(o.tgaEncodingRle);
    EXPECT_TRUE(o.bottomUpOrientation);
    EXPECT_TRUE(o.interlace);
    EXPECT_EQ(o.bmpColors, BmpColors::kTrueColors);
    // Command-line options override what the settings say.
    std::string error;
    // The options built from the settings are the starting point for parsing: --tga-rle replaces
    // one of them, and the rest must come through untouched.
    const auto r = ParseCommandLine({"--export", "o.tga", "--tga-rle", "1", "i.png"}, error, o);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->options.tgaEncodingRle);
    EXPECT_TRUE(r->options.bottomUpOrientation);
    EXPECT_EQ(r->options.jpgQuality, 12);
}

TEST(CommandLineProgram, ReadsTheUsersSettingsAndNeverWritesThem) {
    TempDir dir;
    // RunProgram points XDG_CONFIG_HOME at dir's "config", so the file has to be in place under it
    // before the first run.
    std::filesystem::create_directories(dir.File("config/Tolvane"));
    const std::string conf = dir.File("config/Tolvane/Tolvane Mirabel.conf");
    const std::string text = "[Default]\nTGAEncodingRLE=0\nDefaultBackgroundColor=255\n";
    test::WriteBytes(conf, std::vector<std::uint8_t>(text.begin(), text.end()));
    DibPtr clear = CreateFilledDib(4, 4, 0, 0);
    const std::string in = dir.File("clear.png");
    ASSERT_EQ(CImage().SaveImageFile(in, clear.get(), 85, nullptr), 1);
    ProgramRun r = RunProgram(dir, "--export \"" + dir.File("a.tga") + "\" \"" + in + "\"");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto a = test::ReadBytes(dir.File("a.tga"));
    // Bit 3 of the image type marks run-length encoding: plain true colour is type 2, and 2 & 8 =
    // 0.
    EXPECT_EQ(a[2] & 8, 0);  // not run-length encoded
    DibPtr back = CImage().LoadTGAFile(dir.File("a.tga"), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(test::ToRgbaTopDown(back.get())[0], 255);  // red background (0x000000FF)
    EXPECT_EQ(test::ToRgbaTopDown(back.get())[2], 0);
    // The same settings file still says 0, so the encoded result shows that the command line wins.
    r = RunProgram(dir, "--export \"" + dir.File("b.tga") + "\" --tga-rle 1 \"" + in + "\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(dir.File("b.tga"))[2] & 8, 8);
    // Compared after both runs, byte for byte, so even a rewrite with equal values in another
    // layout would be noticed.
    const auto after = test::ReadBytes(conf);
    EXPECT_EQ(std::string(after.begin(), after.end()), text);
}

TEST(CommandLineProgram, NativeOutputKeepsTheOpenedNames) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(24, 6, 4);
    const std::string in = dir.File("in.bmp");
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 85, nullptr), 1);
    const std::string mrb = dir.File("out.mrb");
    ProgramRun r = RunProgram(dir, "--export \"" + mrb + "\" \"" + in + "\"");
    ASSERT_EQ(r.status, 0) << r.err;
    // A second process reads the file back, so the name and visibility must really have been
    // stored in it.
    r = RunProgram(dir, "--info \"" + mrb + "\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"name\":\"Obj - 1\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"visible\":true"), std::string::npos) << r.out;
}

TEST(CommandLineProgram, InfoShowsTheOpenedDocument) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(8, 12, 5);
    const std::string in = dir.File("in.tga");
    // Flags 0 leave both TGA bits clear: neither run-length encoded nor bottom-up.
    ASSERT_EQ(CImage().SaveImageFile(in, src.get(), 0, nullptr), 1);
    const ProgramRun r = RunProgram(dir, "--info \"" + in + "\"");
    EXPECT_EQ(r.status, 0);
    // The 8-bit source is reported with bitCount 32, the depth of the object once opened. The
    // program ends the JSON with a newline, which PictureInfoJson itself does not add.
    EXPECT_EQ(r.out,
              "{\"canvas\":{\"width\":12,\"height\":5},\"frameDelay\":20,\"objects\":[{\"name\":"
              "\"Obj - 1\",\"x\":0,\"y\":0,\"width\":12,\"height\":5,\"bitCount\":32,"
              "\"visible\":true,\"locked\":false,\"transparency\":0}]}\n");
}

}  // namespace
}  // namespace mirabel
