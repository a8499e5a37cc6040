/*
 * Checks that a file is replaced as a whole or left as it was, and that whole files are read back
 * intact. A ReplacingFile collects bytes through Write or Stream in a temporary file, and only
 * Commit puts them in the target's place; destroying it without a commit discards them. The tests
 * judge by what is on disk: contents, mode, owner, inode, and the number of folder entries, which
 * gives away a temporary file left behind. Several of them run once for each kind of temporary
 * file, unnamed and named.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/io/file_io.h"
#include "support/temp_dir.h"

using namespace mirabel;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

// A file that cannot be opened gives an empty string, the same as an empty file, so comparisons
// use text that is not empty.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

// The chain stops at the first step that fails; file is then destroyed without a commit and the
// target keeps its contents.
bool Replace(const fs::path& target, const char* text,
             ReplacingFile::Temporary kind = ReplacingFile::Temporary::UnnamedWherePossible) {
    ReplacingFile file(target.string(), kind);
    return file.IsOpen() && file.Write(Bytes(text), std::strlen(text)) && file.Commit();
}

// The symbolic link test compares with element 0 to tell the two kinds apart, so the unnamed kind
// has to stay first.
constexpr ReplacingFile::Temporary kBothKinds[] = {ReplacingFile::Temporary::UnnamedWherePossible,
                                                   ReplacingFile::Temporary::Named};

}  // namespace

TEST(ReplacingFile, OnlyACommitReplacesTheTarget) {
    TempDir dir;
    const fs::path target = dir.Path() / "picture.mrb";
    // The unnamed stream is destroyed at the end of the statement, which closes it, so the text is
    // on disk before the next line.
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    {
        ReplacingFile file(target.string());
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write(reinterpret_cast<const std::uint8_t*>("new"), 3));
        // The temporary file has no name in the folder until it is committed.
        EXPECT_TRUE(file.Unnamed());
        EXPECT_EQ(dir.Entries(), 1u);
        // Dropped without a commit, as a writer does when it fails.
    }
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(dir.Entries(), 1u);

    {
        ReplacingFile file(target.string());
        std::FILE* f = file.Stream();
        ASSERT_TRUE(f);
        std::fputs("streamed", f);
        // Nothing here flushes or closes f, and fputs may leave its text in the stdio buffer, so
        // Commit has to write that out before it replaces the target.
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Contents(target), "streamed");
    EXPECT_EQ(dir.Entries(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's permissions are kept
}

TEST(ReplacingFile, UnwritableFolderFailsCleanly) {
    EXPECT_FALSE(WriteFileReplacing("/nonexistent-folder/x.png", nullptr, 0));
    // An empty path leaves an object that never opened; Commit on it has to report failure like
    // any other.
    ReplacingFile empty("");
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_FALSE(empty.Commit());
}

TEST(ReadWholeFile, RegularFilesOnlyAndWithinTheLimit) {
    TempDir dir;
    const fs::path p = dir.Path() / "a.bin";
    ASSERT_TRUE(WriteFileReplacing(p.string(), reinterpret_cast<const std::uint8_t*>("abcdef"), 6));
    FileBytes bytes;
    ASSERT_TRUE(ReadWholeFile(p.string(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
    // Six bytes against a limit of 5: the read fails as a whole instead of returning the first
    // five.
    EXPECT_FALSE(ReadWholeFile(p.string(), bytes, 5));
    EXPECT_FALSE(ReadWholeFile(dir.Path().string(), bytes));
    EXPECT_FALSE(ReadWholeFile((dir.Path() / "missing").string(), bytes));
}

// Large files are written in steps with early writeback and read back in pieces by several
// threads: every byte must land where it belongs, through the direct writes and the stream
// (whose seeks patch bytes already written).
TEST(ReadWholeFile, LargeFilesWrittenAndReadInPiecesKeepEveryByte) {
    TempDir dir;
    // 13 MiB plus 12345 is 13643833 bytes, an odd number, so the file does not divide into pieces
    // of any even size and the last piece is a short one.
    std::vector<std::uint8_t> data((std::size_t{13} << 20) + 12345);
    std::uint32_t state = 1;
    for (std::uint8_t& b : data) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low byte of such a generator repeats every 256 steps,
        // and a misplaced piece could then look right.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const fs::path direct = dir.Path() / "direct.bin", streamed = dir.Path() / "streamed.bin";
    ASSERT_TRUE(WriteFileReplacing(direct.string(), data));
    {
        ReplacingFile file(streamed.string());
        std::FILE* f = file.Stream();
        ASSERT_NE(f, nullptr);
        // The first 100 bytes go out as zeros and are overwritten with the real data after the
        // rest is written. A seek that failed to patch them would leave zeros at the start of the
        // file.
        std::vector<std::uint8_t> zeros(100, 0);
        ASSERT_EQ(std::fwrite(zeros.data(), 1, zeros.size(), f), zeros.size());
        ASSERT_EQ(std::fwrite(data.data() + 100, 1, data.size() - 100, f), data.size() - 100);
        ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(data.data(), 1, 100, f), 100u);
        // Back to the end, so that Commit meets the stream at the full length and not at offset
        // 100.
        ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
        ASSERT_TRUE(file.Commit());
    }
    for (const fs::path& p : {direct, streamed}) {
        FileBytes back;
        ASSERT_TRUE(ReadWholeFile(p.string(), back));
        // The sizes must agree before std::equal runs, as it takes the length from back alone and
        // would read past the end of data if back were longer.
        ASSERT_EQ(back.size(), data.size()) << p;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin())) << p;
    }
}

TEST(ReplacingFile, AReadOnlyTargetIsRefusedAndKept) {
    TempDir dir;
    const fs::path target = dir.Path() / "protected.bmp";
    std::ofstream(target) << "mine";
    // A rename needs write permission on the folder, not on the file it replaces, so the system
    // would let this target be replaced; the refusal has to come from a check of its mode.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    for (const ReplacingFile::Temporary kind : kBothKinds) {
        ReplacingFile file(target.string(), kind);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Reason(), "cannot replace: the file is read-only");
        EXPECT_FALSE(file.Commit());
    }
    Failure failure;
    EXPECT_FALSE(WriteFileReplacing(target.string(), Bytes("new"), 3, &failure));
    EXPECT_EQ(failure.Reason(), "cannot replace: the file is read-only");
    EXPECT_EQ(Contents(target), "mine");
    EXPECT_EQ(dir.Entries(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(ReplacingFile, SymbolicLinksAreFollowedAndStayLinks) {
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const fs::path file = dir.Path() / "real" / "picture.png";
    std::ofstream(file) << "old";
    // A relative link to a relative link: each is resolved against its own folder.
    const fs::path inner = dir.Path() / "real" / "inner.png";
    const fs::path outer = dir.Path() / "outer.png";
    // outer.png leads to real/inner.png and that to picture.png, which must be looked up in real.
    // Looked up in the top folder it would name a file that does not exist.
    fs::create_symlink("picture.png", inner);
    fs::create_symlink("real/inner.png", outer);
    for (const ReplacingFile::Temporary kind : kBothKinds) {
        ASSERT_TRUE(Replace(outer, kind == kBothKinds[0] ? "unnamed" : "named", kind));
        EXPECT_TRUE(fs::is_symlink(outer));
        EXPECT_TRUE(fs::is_symlink(inner));
        EXPECT_EQ(Contents(file), kind == kBothKinds[0] ? "unnamed" : "named");
        // The top folder holds outer.png and real, and real holds picture.png and inner.png. A
        // higher count would mean a leftover temporary file, or a new file made beside the links.
        EXPECT_EQ(dir.Entries(), 2u);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "real"), {}), 2);
    }
    // A link to a file still to be made makes that file.
    const fs::path dangling = dir.Path() / "new.png";
    fs::create_symlink("real/made.png", dangling);
    ASSERT_TRUE(Replace(dangling, "made"));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Contents(dir.Path() / "real" / "made.png"), "made");
    // A link to a read-only file is refused like the file itself.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(Replace(outer, "x"));
    // The text is from the last pass of the loop above, which used the named kind.
    EXPECT_EQ(Contents(file), "named");
    // A loop of links fails instead of hanging.
    fs::create_symlink("loop-b", dir.Path() / "loop-a");
    fs::create_symlink("loop-a", dir.Path() / "loop-b");
    EXPECT_FALSE(Replace(dir.Path() / "loop-a", "x"));
}

TEST(ReplacingFile, NodesThatAreNotPlainFilesAreRefusedAndKept) {
    TempDir dir;
    const fs::path fifo = dir.Path() / "pipe.mrb";
    // Opening a FIFO for writing can block until a reader comes, so the kind of node has to be
    // found out without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path socketPath = dir.Path() / "sock.mrb";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. The size must be strictly less than its own, so that strcpy has
    // room for the closing null.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind alone creates the socket node in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const fs::path folder = dir.Path() / "folder.mrb";
    fs::create_directory(folder);
    const fs::path linkToFifo = dir.Path() / "link.mrb";
    fs::create_symlink("pipe.mrb", linkToFifo);
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {fifo, "cannot replace: a FIFO, not a plain file"},
        {socketPath, "cannot replace: a socket, not a plain file"},
        {folder, "cannot replace: a folder, not a plain file"},
        {linkToFifo, "cannot replace: a FIFO, not a plain file"},
        {"/dev/null", "cannot replace: a device, not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        Failure failure;
        // For the link, the reason names what it leads to, a FIFO, and not the link itself.
        EXPECT_FALSE(WriteFileReplacing(c.path.string(), Bytes("x"), 1, &failure));
        EXPECT_EQ(failure.Reason(), c.reason);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_socket(socketPath));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(linkToFifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The pipe, the socket, the folder and the link: no attempt added or removed an entry.
    EXPECT_EQ(dir.Entries(), 4u);
    ::close(sock);
}

TEST(ReplacingFile, TheReplacedFileKeepsItsOwnerAndMode) {
    TempDir dir;
    const fs::path target = dir.Path() / "shared.png";
    std::ofstream(target) << "old";
    // A new file under the common umask of 022 would get 0644, so 0604 can only come from the
    // replaced file.
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // Only the superuser can hand a file to someone else; others keep their own.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    for (const ReplacingFile::Temporary kind : kBothKinds) {
        ASSERT_TRUE(Replace(target, "new", kind));
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten in place
        EXPECT_EQ(after.st_mode & 07777, 0604u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        // Every commit brings a new inode, so the next pass has to be compared with the file this
        // one left.
        before = after;
    }
}

TEST(ReplacingFile, EveryFailureRemovesTheTemporaryFile) {
    for (const ReplacingFile::Temporary kind : kBothKinds) {
        TempDir dir;
        const fs::path target = dir.Path() / "picture.mrb";
        std::ofstream(target) << "old";
        {  // dropped without a commit
            ReplacingFile file(target.string(), kind);
            ASSERT_TRUE(file.Write(Bytes("new"), 3));
        }
        EXPECT_EQ(dir.Entries(), 1u);
        {  // the target was made read-only while the file was written
            ReplacingFile file(target.string(), kind);
            ASSERT_TRUE(file.Write(Bytes("new"), 3));
            // The writer opened while the target was still writable, so the mode has to be checked
            // again in Commit and not only at the start.
            ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(file.Reason(), "cannot replace: the file is read-only");
        }
        EXPECT_EQ(dir.Entries(), 1u);
        // Writable again, or the next writer would be refused before it reached the case under
        // test.
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        {  // the target became a folder
            ReplacingFile file(target.string(), kind);
            ASSERT_TRUE(file.Write(Bytes("new"), 3));
            fs::remove(target);
            fs::create_directory(target);
            EXPECT_FALSE(file.Commit());
        }
        // The one entry is now the folder that took the target's place.
        EXPECT_EQ(dir.Entries(), 1u);
    }
}

TEST(ReplacingFile, AKilledSaveLeavesNothingBehind) {
    TempDir dir;
    const fs::path target = dir.Path() / "picture.mrb";
    std::ofstream(target) << "old";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL runs no destructor, so the child cannot tidy up. The default kind has no name in the
    // folder, and the system frees such a file when the process ends.
    if (child == 0) {
        ReplacingFile file(target.string());
        const std::vector<std::uint8_t> block(1 << 20, 7);
        for (int i = 0; i < 4; ++i) (void)file.Write(block.data(), block.size());
        ::raise(SIGKILL);  // killed in the middle of the save
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the child died by the signal; had it reached _exit, the checks below would say
    // nothing about a killed save.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(dir.Entries(), 1u);
}
