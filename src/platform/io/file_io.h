// Whole-file input, and output that never destroys the file it replaces: every writer of the
// program writes a temporary file beside its target and renames it over the target only once
// the write is complete (and on disk, unless the process chose not to wait).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/failure.h"
#include "platform/services/uninitialised_bytes.h"

namespace mirabel {

// Bytes read from a file: not cleared before the read overwrites them.
using FileBytes = UninitialisedBytes;

// Reads a whole regular file; false when it cannot be opened, is not a regular file, or cannot
// be held in memory. The second form says why ("cannot open: No such file or directory"). A
// large file is read in pieces by several threads at once.
bool ReadWholeFile(const std::string& path, FileBytes& out, std::uint64_t maxBytes = UINT64_MAX);
bool ReadWholeFile(const std::string& path, FileBytes& out, std::uint64_t maxBytes,
                   Failure* failure);

// Reads a whole file and hands its bytes to read(data, size), a reader of bytes in memory, and
// returns what it returns: every file reader is its memory reader behind this one call. When
// the file cannot be read, read is not called, the failure gets the reason and the result is
// the empty value of read's type (false, null, the first enumerator).
template <typename Read>
auto ReadFileWith(const std::string& path, Read&& read, Failure* failure = nullptr,
                  std::uint64_t maxBytes = UINT64_MAX)
    -> decltype(read(static_cast<const std::uint8_t*>(nullptr), std::size_t{})) {
    FileBytes bytes;
    if (!ReadWholeFile(path, bytes, maxBytes, failure)) return {};
    return read(static_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// What a node that is not a plain file is, for reasons: "a folder", "a FIFO", "a socket",
// "a device", or "not a plain file".
const char* NodeKindText(mode_t mode);

// The replacement of a target file, written beside it and moved over it in one step once it is
// complete. The target is checked first: a symbolic link is followed to the file it names (the
// link stays), a file the user may not write (or that grants nobody write permission) and
// anything that is not a plain file (a folder, device, FIFO or socket) are refused. Where the
// file system allows, the temporary file has no name until Commit (O_TMPFILE), so a save that is
// killed leaves nothing behind; elsewhere it is "." + name + a random suffix, removed on every
// failure. Without a Commit the target stays as it was.
class ReplacingFile {
public:
    enum class Temporary { UnnamedWherePossible, Named };

    explicit ReplacingFile(std::string target,
                           Temporary temporary = Temporary::UnnamedWherePossible);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Why the file could not be opened or committed ("cannot create: the file is read-only").
    const std::string& Reason() const { return reason_; }
    // The file that Commit replaces: the target with its symbolic links followed.
    const std::string& ResolvedTarget() const { return resolved_; }
    // True while the temporary file has no name in the folder.
    bool Unnamed() const { return unnamed_; }
    // A buffered stream over the descriptor, owned by this object (null when not open).
    std::FILE* Stream();
    bool Write(const std::uint8_t* data, std::size_t size);

    // Flushes, gives the file the replaced file's owner and permissions (or the usual ones for
    // a new file), syncs it to disk (see SetReplaceWaitsForDisk) and renames it over the target.
    // False leaves the target as it was and removes the temporary file.
    bool Commit();

private:
    static ssize_t StreamWrite(void* cookie, const char* data, size_t size);
    static int StreamSeek(void* cookie, off64_t* offset, int whence);
    static int StreamClose(void* cookie);
    bool WriteDirect(const std::uint8_t* data, std::size_t size);
    void StartWriteback();
    void CloseAll();
    bool Refuse(const std::string& reason);
    bool OpenNamed(const std::string& folder, const std::string& name);
    bool LinkUnnamed(std::string& linked);

    std::string target_;
    std::string resolved_;
    std::string temp_;
    std::string reason_;
    int fd_ = -1;
    bool unnamed_ = false;
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> streamBuffer_;
    bool committed_ = false;
    // Where the writeback already asked for ends.
    std::uint64_t queued_ = 0;
    static constexpr std::size_t kWritebackStep = std::size_t{4} << 20;
};

// Whether Commit waits until the new file is on disk before renaming it over the target (the
// default: a document's save must survive a crash right after it), or only hands the whole file
// to the disk's writeback and renames it at once, as batch converters do: the command line's
// exports, which are made again from their input. Either way the target is replaced in one step
// and only by a complete file. Process-wide.
void SetReplaceWaitsForDisk(bool wait);
bool ReplaceWaitsForDisk();

// Writes bytes through a ReplacingFile; the failure, when given, gets the system's reason.
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        Failure* failure);
inline bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                               Failure* failure = nullptr) {
    return WriteFileReplacing(path, bytes.data(), bytes.size(), failure);
}

// The text of the last system error (errno), for failure reasons.
std::string ErrnoText();

}  // namespace mirabel
