/*
 * Reads regular files whole into a vector and writes files through a temporary sibling. A
 * ReplacingFile creates the sibling, takes bytes through Write or Stream, and replaces the target
 * only in Commit; its destructor removes whatever was not committed. The descriptor, and the
 * stream once there is one, belong to the object, and a stream takes over closing the descriptor.
 */
#include "platform/io/file_io.h"
#include "platform/io/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace mirabel {

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                   std::uint64_t maxBytes) {
    return ReadWholeFile(path, out, maxBytes, nullptr);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::uint64_t maxBytes,
                   Failure* failure) {
    // Cleared first, so a refused read leaves no bytes of an earlier file behind.
    out.clear();
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = file.Get();
    if (fd < 0) return Fail(failure, "cannot open: " + ErrnoText());
    struct stat st {};
    const char* refused = nullptr;
    // The checks use the open descriptor, so they describe the very file that is read even if the
    // path is renamed meanwhile. The type is tested before the size because st_size means a byte
    // count only for some types.
    if (::fstat(fd, &st) != 0)
        refused = "cannot open: cannot read the file's size";
    else if (!S_ISREG(st.st_mode))
        refused = "cannot open: not a regular file";
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes ||
             static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::size_t>::max() / 2)
        refused = "cannot open: file too large";
    if (refused) return Fail(failure, refused);
    try {
        out.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return Fail(failure, "cannot open: not enough memory to hold the file");
    }
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, or be interrupted by a signal, so the loop
    // continues from done.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A file that shrank while being read is taken as it was read.
    out.resize(done);
    return true;
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    if (target_.empty()) return;
    const std::size_t slash = target_.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // The target "out/a.bmp" gives the template "out/.a.bmp.XXXXXX"; without a slash the file goes
    // in the current folder. mkostemp writes the final name into temp_ itself.
    temp_ = folder + "." + name + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    // An empty temp_ tells the destructor that there is nothing to unlink.
    if (fd_ < 0) temp_.clear();
}

ReplacingFile::~ReplacingFile() {
    // Must happen in the destructor's body: fclose may still flush from streamBuffer_, which is
    // destroyed afterwards.
    CloseAll();
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::CloseAll() {
    if (stream_) {
        std::fclose(stream_);  // closes fd_ too
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::FILE* ReplacingFile::Stream() {
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
        if (stream_) {
            // The 1 MiB buffer must be set before any other operation on the stream and must not
            // be resized while the stream is open.
            streamBuffer_.resize(1 << 20);
            std::setvbuf(stream_, streamBuffer_.data(), _IOFBF, streamBuffer_.size());
        }
    }
    return stream_;
}

bool ReplacingFile::Write(const std::uint8_t* data, std::size_t size) {
    // Once a stream exists, bytes go through it, so they stay in order with what its user has
    // already buffered.
    if (stream_) return std::fwrite(data, 1, size, stream_) == size;
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The order matters: flushing moves buffered bytes to the descriptor, fsync puts them on disk, and
// only then does rename expose them under the target's name. It works once, because the descriptor
// is closed whatever the outcome.
bool ReplacingFile::Commit() {
    if (fd_ < 0 || committed_) return false;
    bool ok = !stream_ || std::fflush(stream_) == 0;
    // mkostemp makes the file private; a replaced file keeps its permissions, a new one gets the
    // usual permissions of a new document.
    mode_t mode;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        // umask reports the old mask only by setting a new one, so it is put back at once. A mask
        // of 022 gives 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ok = ok && ::fchmod(fd_, mode) == 0;
    ok = ok && ::fsync(fd_) == 0;
    if (stream_) {
        // The close stands left of "&& ok" so that it runs even after an earlier step failed.
        ok = std::fclose(stream_) == 0 && ok;
        stream_ = nullptr;
    } else {
        ok = ::close(fd_) == 0 && ok;
    }
    fd_ = -1;
    // After a failure the rename is skipped and committed_ stays false, which leaves the temporary
    // file to the destructor.
    ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
    committed_ = ok;
    return ok;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return WriteFileReplacing(path, data, size, nullptr);
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        Failure* failure) {
    // Each early return relies on this object's destructor to discard the partial file.
    ReplacingFile file(path);
    if (!file.IsOpen()) return Fail(failure, "cannot create: " + ErrnoText());
    if (!file.Write(data, size)) return Fail(failure, "cannot write: " + ErrnoText());
    if (!file.Commit()) return Fail(failure, "cannot write: " + ErrnoText());
    return true;
}

// Zero is handled apart because strerror would describe it as success.
std::string ErrnoText() { return errno ? std::strerror(errno) : "unknown error"; }

}  // namespace mirabel
