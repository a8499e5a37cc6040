#include "platform/io/file_io.h"
#include "platform/io/unique_fd.h"
#include "platform/threads/thread_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <random>

namespace mirabel {

namespace {
std::atomic<bool> waitForDisk{true};
}  // namespace

void SetReplaceWaitsForDisk(bool wait) { waitForDisk.store(wait, std::memory_order_relaxed); }
bool ReplaceWaitsForDisk() { return waitForDisk.load(std::memory_order_relaxed); }

bool ReadWholeFile(const std::string& path, FileBytes& out, std::uint64_t maxBytes) {
    return ReadWholeFile(path, out, maxBytes, nullptr);
}

namespace {

// Reads bytes [at, at + size) of the file into data; the count read, short at the end of the file.
std::size_t ReadAt(int fd, std::uint8_t* data, std::size_t size, std::size_t at) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Pieces of a large file are read by several threads: the copies out of the page cache and the
// first touches of the new pages then run side by side. The count of bytes read in order from
// the start, short when the file shrank or failed to read.
std::size_t ReadInPieces(int fd, std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    const auto pieces = static_cast<int>((size + kPiece - 1) / kPiece);
    if (pieces <= 1) return ReadAt(fd, data, size, 0);
    std::vector<std::size_t> got(static_cast<std::size_t>(pieces));
    ParallelTasks(pieces, [&](int i) {
        const std::size_t at = static_cast<std::size_t>(i) * kPiece;
        got[static_cast<std::size_t>(i)] = ReadAt(fd, data + at, std::min(kPiece, size - at), at);
    });
    std::size_t done = 0;
    for (int i = 0; i < pieces; ++i) {
        done += got[static_cast<std::size_t>(i)];
        if (got[static_cast<std::size_t>(i)] <
            std::min(kPiece, size - static_cast<std::size_t>(i) * kPiece))
            break;
    }
    return done;
}

}  // namespace

bool ReadWholeFile(const std::string& path, FileBytes& out, std::uint64_t maxBytes,
                   Failure* failure) {
    out.clear();
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = file.Get();
    if (fd < 0) return Fail(failure, "cannot open: " + ErrnoText());
    struct stat st {};
    const char* refused = nullptr;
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
    // A file that shrank while being read is taken as it was read.
    out.resize(ReadInPieces(fd, out.data(), out.size()));
    return true;
}

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from path to the path of the file they end at, which need not exist
// yet (a link to a file still to be made). False, with errno set, on a loop or unreadable link.
bool FollowLinks(const std::string& path, std::string& resolved) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            resolved = p;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = p;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= link.size()) {  // grew since lstat: read it again
            continue;
        }
        link.resize(static_cast<std::size_t>(n));
        p = link.front() == '/' ? link : FolderOf(p) + link;
    }
    errno = ELOOP;
    return false;
}

// Whether the user may write the existing file at path. The superuser passes every permission
// check, but a file that grants nobody write permission was made read-only on purpose and is
// refused for everyone, as editors do.
bool MayWrite(const std::string& path, const struct stat& st) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    return (st.st_mode & 0222) != 0;
}

// "name.3f9a0c": a name for the finished file while it waits for the rename.
std::string RandomSuffix() {
    static std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

}  // namespace

const char* NodeKindText(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

ReplacingFile::ReplacingFile(std::string target, Temporary temporary) : target_(std::move(target)) {
    if (target_.empty()) {
        Refuse("cannot create: no file name");
        return;
    }
    if (!FollowLinks(target_, resolved_)) {
        Refuse("cannot create: " + ErrnoText());
        return;
    }
    struct stat st {};
    if (::stat(resolved_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Refuse(std::string("cannot replace: ") + NodeKindText(st.st_mode) +
                   ", not a plain file");
            return;
        }
        if (!MayWrite(resolved_, st)) {
            Refuse("cannot replace: the file is read-only");
            return;
        }
    } else if (errno != ENOENT) {
        Refuse("cannot create: " + ErrnoText());
        return;
    }
    const std::string folder = FolderOf(resolved_);
    // Linking the finished file into the folder goes through /proc; without it, use a name.
    if (temporary == Temporary::UnnamedWherePossible && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0 && !OpenNamed(folder, NameOf(resolved_))) Refuse("cannot create: " + ErrnoText());
}

bool ReplacingFile::Refuse(const std::string& reason) {
    if (reason_.empty()) reason_ = reason;
    return false;
}

bool ReplacingFile::OpenNamed(const std::string& folder, const std::string& name) {
    temp_ = folder + "." + name + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) temp_.clear();
    return fd_ >= 0;
}

// Gives the unnamed file a hidden name beside the target, for the rename.
bool ReplacingFile::LinkUnnamed(std::string& linked) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd_);
    const std::string base = FolderOf(resolved_) + "." + NameOf(resolved_) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = base + RandomSuffix();
        // Through /proc for everyone; straight from the descriptor where /proc refuses and the
        // process may do that.
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            linked = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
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

// The stream's calls land in the file's own writes, so that they start the disk's writeback
// early too; fclose closes the descriptor.
ssize_t ReplacingFile::StreamWrite(void* cookie, const char* data, size_t size) {
    auto* self = static_cast<ReplacingFile*>(cookie);
    return self->WriteDirect(reinterpret_cast<const std::uint8_t*>(data), size)
               ? static_cast<ssize_t>(size)
               : -1;
}

int ReplacingFile::StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* self = static_cast<ReplacingFile*>(cookie);
    const off_t at = ::lseek(self->fd_, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int ReplacingFile::StreamClose(void* cookie) {
    auto* self = static_cast<ReplacingFile*>(cookie);
    return ::close(self->fd_);
}

std::FILE* ReplacingFile::Stream() {
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fopencookie(this, "wb", {nullptr, &StreamWrite, &StreamSeek, &StreamClose});
        if (stream_) {
            try {
                // Not cleared: a small file touches only the pages it fills.
                constexpr std::size_t kBuffer = std::size_t{1} << 20;
                streamBuffer_.reset(new char[kBuffer]);
                std::setvbuf(stream_, streamBuffer_.get(), _IOFBF, kBuffer);
            } catch (const std::bad_alloc&) {
                // The stream's own small buffer does the work.
            }
        }
    }
    return stream_;
}

bool ReplacingFile::Write(const std::uint8_t* data, std::size_t size) {
    if (stream_) return size == 0 || std::fwrite(data, 1, size, stream_) == size;
    return WriteDirect(data, size);
}

bool ReplacingFile::WriteDirect(const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        // Large writes go in steps, so that the disk gets the first while the next is copied.
        const ssize_t n = ::write(fd_, data + done, std::min(size - done, kWritebackStep));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
        StartWriteback();
    }
    return true;
}

// Hands every finished stretch of the file to the disk as soon as it is written, instead of
// leaving it all to the sync in Commit: the disk then works while the rest is prepared.
void ReplacingFile::StartWriteback() {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || static_cast<std::uint64_t>(at) < queued_ + kWritebackStep) return;
    (void)::sync_file_range(fd_, static_cast<off_t>(queued_), at - static_cast<off_t>(queued_),
                            SYNC_FILE_RANGE_WRITE);
    queued_ = static_cast<std::uint64_t>(at);
}

bool ReplacingFile::Commit() {
    if (fd_ < 0 || committed_) return Refuse("cannot write: the file is not open");
    const auto failed = [this] { return Refuse("cannot write: " + ErrnoText()); };
    errno = 0;
    if (stream_ && std::fflush(stream_) != 0) return failed();
    // The temporary file is private; a replaced file keeps its owner and permissions, a new one
    // gets the usual permissions of a new document.
    mode_t mode;
    struct stat existing {};
    const bool replacing = ::stat(resolved_.c_str(), &existing) == 0;
    if (replacing) {
        // The target may have changed since it was checked: check it again just before.
        if (!S_ISREG(existing.st_mode))
            return Refuse(std::string("cannot replace: ") + NodeKindText(existing.st_mode) +
                          ", not a plain file");
        if (!MayWrite(resolved_, existing)) return Refuse("cannot replace: the file is read-only");
        mode = existing.st_mode & 07777;
        struct stat mine {};
        if (::fstat(fd_, &mine) == 0 &&
            (mine.st_uid != existing.st_uid || mine.st_gid != existing.st_gid)) {
            // Only the superuser can give a file away; anyone may keep its group when a member.
            if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
                (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) return failed();
    if (ReplaceWaitsForDisk()) {
        if (::fsync(fd_) != 0) return failed();
    } else {
        // The rest of the file goes to the disk ahead of the rename, without waiting for it.
        (void)::sync_file_range(fd_, static_cast<off_t>(queued_), 0, SYNC_FILE_RANGE_WRITE);
    }
    if (unnamed_ && !LinkUnnamed(temp_)) return failed();
    errno = 0;
    bool closed;
    if (stream_) {
        closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
    } else {
        closed = ::close(fd_) == 0;
    }
    fd_ = -1;
    if (!closed) return failed();
    if (::rename(temp_.c_str(), resolved_.c_str()) != 0) return failed();
    committed_ = true;
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return WriteFileReplacing(path, data, size, nullptr);
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        Failure* failure) {
    ReplacingFile file(path);
    if (!file.IsOpen()) return Fail(failure, file.Reason());
    if (!file.Write(data, size)) return Fail(failure, "cannot write: " + ErrnoText());
    if (!file.Commit()) return Fail(failure, file.Reason());
    return true;
}

// Zero is handled apart because strerror would describe it as success.
std::string ErrnoText() { return errno ? std::strerror(errno) : "unknown error"; }

}  // namespace mirabel
