// Growing little- and big-endian output for the writers, with back-patching of lengths and
// offsets that are known only after the data they describe has been written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mirabel::bytes {

// Every write appends, so Pos() is the offset of the next field. To back-patch, note Pos(), write
// a placeholder of the same width, and patch it once the value is known.
class ByteWriter {
public:
    // Later writes may move the storage, so pointers into the vector do not outlast them.
    std::vector<std::uint8_t>& Buffer() { return bytes_; }
    const std::vector<std::uint8_t>& Buffer() const { return bytes_; }
    std::size_t Pos() const { return bytes_.size(); }
    void Reserve(std::size_t n) { bytes_.reserve(n); }

    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16LE(std::uint16_t v) {
        // Low byte first: 0x1234 is stored as 34 12.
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
    // The source must not lie inside this writer's own buffer, since inserting can move it.
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    // The terminating zero is not written.
    void Text(const char* s) { Bytes(s, std::strlen(s)); }
    void Zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }

    // Back-patching of a field written earlier at offset at.
    void PatchU16LE(std::size_t at, std::uint16_t v) {
        // Patching neither grows the buffer nor checks the offset: the whole field must already
        // have been written.
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void PatchU32LE(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void PatchU16BE(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v >> 8);
        bytes_[at + 1] = static_cast<std::uint8_t>(v);
    }
    void PatchU32BE(std::size_t at, std::uint32_t v) {
        // High byte first: i = 0 takes the top 8 bits with a shift of 24.
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace mirabel::bytes
