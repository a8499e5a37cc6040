/*
 * Checks with real files that new content appears under the target name through Commit alone, and
 * that whole-file reads refuse folders, missing files and files over a given limit. A
 * ReplacingFile collects its data in a temporary file beside the target; Commit puts that in
 * place, and destruction without Commit removes it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/io/file_io.h"
#include "support/temp_dir.h"

using namespace mirabel;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

// Binary mode and stream buffer iterators keep every byte, whitespace included. A file that cannot
// be opened gives an empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ReplacingFile, OnlyACommitReplacesTheTarget) {
    TempDir dir;
    const fs::path target = dir.Path() / "picture.mrb";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    {
        ReplacingFile file(target.string());
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write(reinterpret_cast<const std::uint8_t*>("new"), 3));
        EXPECT_EQ(dir.Entries(), 2u);  // the temporary file sits beside the target
        // Dropped without a commit, as a writer does when it fails.
    }
    // The scope has ended, so the destructor has already removed the temporary file and the entry
    // count falls from 2 to 1.
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(dir.Entries(), 1u);

    {
        ReplacingFile file(target.string());
        std::FILE* f = file.Stream();
        ASSERT_TRUE(f);
        std::fputs("streamed", f);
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
    ReplacingFile empty("");
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_FALSE(empty.Commit());
}

TEST(ReadWholeFile, RegularFilesOnlyAndWithinTheLimit) {
    TempDir dir;
    const fs::path p = dir.Path() / "a.bin";
    ASSERT_TRUE(WriteFileReplacing(p.string(), reinterpret_cast<const std::uint8_t*>("abcdef"), 6));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(p.string(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
    // Six bytes against a limit of 5: the read fails instead of returning a shortened buffer.
    EXPECT_FALSE(ReadWholeFile(p.string(), bytes, 5));
    EXPECT_FALSE(ReadWholeFile(dir.Path().string(), bytes));
    EXPECT_FALSE(ReadWholeFile((dir.Path() / "missing").string(), bytes));
}
