// Whole-file input, and output that never destroys the file it replaces: every writer of the
// program writes a temporary file beside its target and renames it over the target only once
// the write is complete and on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/services/failure.h"

namespace mirabel {

// Reads a whole regular file; false when it cannot be opened, is not a regular file, or cannot
// be held in memory. The second form says why ("cannot open: No such file or directory").
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                   std::uint64_t maxBytes = UINT64_MAX);
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::uint64_t maxBytes,
                   Failure* failure);

// Reads a whole file and hands its bytes to read(data, size), a reader of bytes in memory, and
// returns what it returns: every file reader is its memory reader behind this one call. When
// the file cannot be read, read is not called, the failure gets the reason and the result is
// the empty value of read's type (false, null, the first enumerator).
template <typename Read>
auto ReadFileWith(const std::string& path, Read&& read, Failure* failure = nullptr,
                  std::uint64_t maxBytes = UINT64_MAX)
    -> decltype(read(static_cast<const std::uint8_t*>(nullptr), std::size_t{})) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, maxBytes, failure)) return {};
    return read(static_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A temporary file beside its target ("." + name + random suffix, in the same folder so the
// final rename replaces the target in one step). Commit makes it the target; otherwise the
// temporary file is removed when the object goes.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // A buffered stream over the descriptor, owned by this object (null when not open).
    std::FILE* Stream();
    bool Write(const std::uint8_t* data, std::size_t size);

    // Flushes, gives the file the replaced file's permissions (or the usual ones for a new
    // file), syncs it to disk and renames it over the target. False leaves the target as it was.
    bool Commit();

private:
    void CloseAll();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    std::vector<char> streamBuffer_;
    bool committed_ = false;
};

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
