/*
 * Creates a uniquely named folder on construction and deletes it on destruction; if none can be
 * made, Fail aborts the program, so a constructed TempDir had its folder created.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <system_error>

namespace mirabel::test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "TempDir: %s\n", what.c_str());
    std::abort();
}

// Works on the text of the paths, so both should be canonical: for the folder /src, /src/tmp gives
// tmp and counts, /tmp gives ../tmp and does not, and /src itself gives a dot and counts.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

TempDir::TempDir(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !base.is_absolute()) Fail("no absolute temporary folder (TMPDIR)");
#ifdef MIRABEL_SOURCE_DIR
    const std::filesystem::path source = std::filesystem::weakly_canonical(MIRABEL_SOURCE_DIR, ec);
    if (!ec && Inside(std::filesystem::weakly_canonical(base, ec), source))
        Fail("the temporary folder " + base.string() + " lies in the source tree");
#endif
    std::string templ = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, so templ holds the real name afterwards.
    if (!::mkdtemp(templ.data())) Fail("cannot make a folder like " + templ);
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::size_t TempDir::Entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
}

}  // namespace mirabel::test
