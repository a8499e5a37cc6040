/*
 * Loads a regular file into memory in one piece, and saves bytes through a temporary file that is
 * renamed into place. Both directions loop over the system call, since a single read or write may
 * move fewer bytes than asked, and both retry when a signal interrupts the call. The two functions
 * share no state.
 */
#include "formats/byte_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace mirabel::formats {

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Half the range of size_t is the most a byte vector can hold, so running out of memory is the
    // one failure left for the resize below.
    if (size > std::numeric_limits<std::size_t>::max() / 2) {
        ::close(fd);
        return false;
    }
    try {
        out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read is taken as it was read.
    out.resize(done);
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file private; give it the usual permissions of a new document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the file gets 0666 & ~022 = 0644. This comes before the rename, so path
    // never shows the private mode.
    if (ok) ok = ::fchmod(fd, 0666 & ~mask) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace mirabel::formats
