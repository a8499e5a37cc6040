// The command line's error lines keep the program's messages and append the reason the reader or
// writer gave.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/formats_test_support.h"

namespace mirabel {
namespace {

using test::TempDir;

struct ProgramRun {
    // Stays -1 unless the program ended by itself, so a crash cannot be mistaken for an exit code.
    int status = -1;
    std::string err;
};

ProgramRun RunProgram(const TempDir& dir, const std::string& args, const std::string& prefix = {}) {
    const std::string err = dir.File("stderr.txt");
    const std::string cmd = "XDG_CONFIG_HOME=\"" + dir.File("config") + "\" " + prefix + "\"" +
                            std::string(MIRABEL_CLI_PATH) + "\" " + args + " >/dev/null 2>\"" +
                            err + "\"";
    ProgramRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto e = test::ReadBytes(err);
    r.err.assign(e.begin(), e.end());
    return r;
}

TEST(CommandLineFailure, ErrorLinesCarryTheReason) {
    TempDir dir;
    const std::string broken = dir.File("broken.mrb");
    // The eight characters of the signature followed by two bytes: enough to be recognised as the
    // native format, too short for the header.
    test::WriteBytes(broken, {'M', 'R', 'B', ' ', '2', '0', '0', '0', 0, 0});
    const std::string missing = dir.File("missing.gif");
    const std::string out = dir.File("o.png");
    const struct {
        std::string input, line;
    } loads[] = {
        {broken, "Load file " + broken + " fail! (MRB: header cut short)\n"},
        {missing, "Load file " + missing + " fail! (cannot open: No such file or directory)\n"},
    };
    // Comparing the whole of standard error also shows that nothing else is printed beside the one
    // line.
    for (const auto& c : loads) {
        const ProgramRun r = RunProgram(dir, "--export \"" + out + "\" \"" + c.input + "\"");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.line);
    }

    // A good native file, saved where no folder is.
    test::Bytes good;
    good.str("MRB 2000").u32(0).u32(0).u32(4).u32(4).zeros(8).u32(0);  // no objects
    const std::string in = dir.File("empty.mrb");
    test::WriteBytes(in, good.b);
    // The folder no/such is not created, so both writers fail when creating the file. The input
    // loads, which puts the failure in the save step and its message.
    for (const char* name : {"no/such/a.mrb", "no/such/a.psd"}) {
        const std::string target = dir.File(name);
        const ProgramRun r = RunProgram(dir, "--export \"" + target + "\" \"" + in + "\"");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Save to file " + target + " fail! (cannot create: No such file or directory)\n");
    }
}

// Every writer goes through the same replacement: a protected target, or a node that is not a
// plain file, fails the export with its message and stays as it was.
TEST(CommandLineFailure, ProtectedTargetsAreRefusedByEveryWriter) {
    TempDir dir;
    test::Bytes good;
    good.str("MRB 2000").u32(0).u32(0).u32(4).u32(4).zeros(8).u32(0);
    const std::string in = dir.File("empty.mrb");
    test::WriteBytes(in, good.b);
    for (const char* ext :
         {"mrb", "bmp", "png", "jpg", "pcx", "tga", "tif", "gif", "psd", "ico", "cur", "ani"}) {
        const std::string target = dir.File(std::string("protected.") + ext);
        test::WriteBytes(target, {1, 2, 3});
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        const ProgramRun r = RunProgram(dir, "--export \"" + target + "\" \"" + in + "\"");
        EXPECT_EQ(r.status, 1) << ext;
        EXPECT_EQ(r.err,
                  "Save to file " + target + " fail! (cannot replace: the file is read-only)\n");
        EXPECT_EQ(test::ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3})) << ext;

        const std::string fifo = dir.File(std::string("pipe.") + ext);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const ProgramRun p = RunProgram(dir, "--export \"" + fifo + "\" \"" + in + "\"");
        EXPECT_EQ(p.status, 1) << ext;
        EXPECT_EQ(p.err,
                  "Save to file " + fifo + " fail! (cannot replace: a FIFO, not a plain file)\n");
        struct stat st {};
        ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << ext;
    }
}

// A settings file that is a FIFO would make the start wait forever: the program starts with the
// default settings and says so.
TEST(CommandLineFailure, ASettingsFileThatIsAFifoDoesNotHangTheStart) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("config").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("config/Tolvane").c_str(), 0755), 0);
    const std::string fifo = dir.File("config/Tolvane/Tolvane Mirabel.conf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    test::Bytes good;
    good.str("MRB 2000").u32(0).u32(0).u32(4).u32(4).zeros(8).u32(0);
    const std::string in = dir.File("empty.mrb");
    test::WriteBytes(in, good.b);
    // The timeout only keeps a regression from hanging the test run.
    const ProgramRun r = RunProgram(dir, "--info \"" + in + "\"", "timeout 30 ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "mirabel: the settings file " + fifo +
                         " is a FIFO, not a regular file; starting with the default settings\n");
}

}  // namespace
}  // namespace mirabel
