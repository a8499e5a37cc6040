// Bounds-checked reading of little- and big-endian fields from a byte buffer, a growable output
// buffer with back-patching, and whole-file input and output. Every reader of this folder goes
// through ByteReader so that no field is ever read past the end of its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mirabel::formats {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Size() const { return size_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    const std::uint8_t* Data() const { return data_; }
    const std::uint8_t* Current() const { return data_ + pos_; }

    // Moves to an absolute position; false (position unchanged) when it lies past the end.
    bool Seek(std::size_t pos) {
        if (pos > size_) return false;
        pos_ = pos;
        return true;
    }
    // Skips n bytes; false (position at the end) when fewer remain.
    bool Skip(std::uint64_t n) {
        if (n > Remaining()) {
            pos_ = size_;
            return false;
        }
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool Read(void* out, std::size_t n) {
        if (n > Remaining()) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool U8(std::uint8_t& v) {
        if (pos_ >= size_) return false;
        v = data_[pos_++];
        return true;
    }
    bool U16LE(std::uint16_t& v) {
        if (Remaining() < 2) return false;
        v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool U32LE(std::uint32_t& v) {
        if (Remaining() < 4) return false;
        v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
            (std::uint32_t{data_[pos_ + 2]} << 16) | (std::uint32_t{data_[pos_ + 3]} << 24);
        pos_ += 4;
        return true;
    }
    bool U16BE(std::uint16_t& v) {
        if (Remaining() < 2) return false;
        v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool U32BE(std::uint32_t& v) {
        if (Remaining() < 4) return false;
        v = (std::uint32_t{data_[pos_]} << 24) | (std::uint32_t{data_[pos_ + 1]} << 16) |
            (std::uint32_t{data_[pos_ + 2]} << 8) | std::uint32_t{data_[pos_ + 3]};
        pos_ += 4;
        return true;
    }
    bool I16BE(std::int16_t& v) {
        std::uint16_t u;
        if (!U16BE(u)) return false;
        v = static_cast<std::int16_t>(u);
        return true;
    }
    bool I32BE(std::int32_t& v) {
        std::uint32_t u;
        if (!U32BE(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // True when the next four bytes equal tag (not consumed otherwise).
    bool Tag(const char (&tag)[5]) {
        if (Remaining() < 4 || std::memcmp(data_ + pos_, tag, 4) != 0) return false;
        pos_ += 4;
        return true;
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

class ByteWriter {
public:
    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Position() const { return bytes_.size(); }

    void Reserve(std::size_t n) { bytes_.reserve(n); }
    void Put(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void Zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16LE(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32LE(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U16BE(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    void U32BE(std::uint32_t v) {
        for (int i = 3; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Text(const char* s) { Put(s, std::strlen(s)); }
    // Back-patching of a field written earlier.
    void PatchU16BE(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v >> 8);
        bytes_[at + 1] = static_cast<std::uint8_t>(v);
    }
    void PatchU32BE(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
// Writes bytes to a temporary file beside path and renames it over path only once the write is
// complete, so that a failed write never destroys the file it would replace.
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);
inline bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

}  // namespace mirabel::formats
