// A private temporary folder for one test, removed with its contents afterwards.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace mirabel::test {

// Made with mkdtemp under the system's temporary folder (TMPDIR, else /tmp), never under the
// current folder or the source tree: when no such folder can be made the test program stops
// instead of writing somewhere else.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "mirabel-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file (or folder) inside.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // How many entries the folder holds right now.
    std::size_t Entries() const;

private:
    std::filesystem::path path_;
};

}  // namespace mirabel::test
