// Bounds-checked reading of little- and big-endian fields from a byte buffer. A read past the
// end sets a sticky failure flag and yields zeros, so a parser reads a whole record and checks
// Ok() once; the first failure's reason is kept for the user ("BMP: header cut short").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace mirabel::bytes {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    // The reason of the first failure; empty while Ok() or when none was given.
    const std::string& Reason() const { return reason_; }
    // Marks the read as failed (the first reason is kept); always returns false.
    bool Fail(std::string reason = {}) {
        if (ok_ && reason_.empty()) reason_ = std::move(reason);
        ok_ = false;
        return false;
    }

    std::size_t Pos() const { return pos_; }
    std::size_t Size() const { return size_; }
    std::size_t Remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool AtEnd() const { return pos_ >= size_; }
    const std::uint8_t* Data() const { return data_; }
    const std::uint8_t* Here() const { return data_ + pos_; }

    // True when n more bytes can be read (and nothing failed before).
    bool Has(std::uint64_t n) const { return ok_ && n <= Remaining(); }
    // Moves to an absolute position; fails (position unchanged) past the end.
    bool Seek(std::size_t pos) {
        if (pos > size_) return Fail("offset past the end of the data");
        pos_ = pos;
        return ok_;
    }
    // Skips n bytes; fails (position at the end) when fewer remain.
    bool Skip(std::uint64_t n) {
        if (n > Remaining()) {
            pos_ = size_;
            return Fail("data cut short");
        }
        pos_ += static_cast<std::size_t>(n);
        return ok_;
    }
    // Non-failing moves for parsers that probe: false and nothing changed when out of range.
    bool TrySeek(std::size_t pos) {
        if (pos > size_) return false;
        pos_ = pos;
        return true;
    }

    std::uint8_t U8() {
        if (!Has(1)) return Short(), 0;
        return data_[pos_++];
    }
    std::uint16_t U16LE() {
        if (!Has(2)) return Short(), 0;
        const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t U32LE() {
        if (!Has(4)) return Short(), 0;
        const std::uint32_t v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
                                (std::uint32_t{data_[pos_ + 2]} << 16) |
                                (std::uint32_t{data_[pos_ + 3]} << 24);
        pos_ += 4;
        return v;
    }
    std::uint16_t U16BE() {
        if (!Has(2)) return Short(), 0;
        const auto v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32BE() {
        if (!Has(4)) return Short(), 0;
        const std::uint32_t v = (std::uint32_t{data_[pos_]} << 24) |
                                (std::uint32_t{data_[pos_ + 1]} << 16) |
                                (std::uint32_t{data_[pos_ + 2]} << 8) | data_[pos_ + 3];
        pos_ += 4;
        return v;
    }
    std::int16_t I16LE() { return static_cast<std::int16_t>(U16LE()); }
    std::int16_t I16BE() { return static_cast<std::int16_t>(U16BE()); }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
    std::int32_t I32BE() { return static_cast<std::int32_t>(U32BE()); }

    // The same fields into a variable, true while nothing failed, for parsers that test each
    // field as they go (if (!r.U16LE(count)) ...).
    bool U8(std::uint8_t& v) { return (v = U8()), ok_; }
    bool U16LE(std::uint16_t& v) { return (v = U16LE()), ok_; }
    bool U32LE(std::uint32_t& v) { return (v = U32LE()), ok_; }
    bool U16BE(std::uint16_t& v) { return (v = U16BE()), ok_; }
    bool U32BE(std::uint32_t& v) { return (v = U32BE()), ok_; }
    bool I16BE(std::int16_t& v) { return (v = I16BE()), ok_; }
    bool I32BE(std::int32_t& v) { return (v = I32BE()), ok_; }
    bool I32LE(std::int32_t& v) { return (v = I32LE()), ok_; }

    // Copies n bytes out; fails (nothing copied) when fewer remain.
    bool Bytes(void* out, std::size_t n) {
        if (!Has(n)) return Short();
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // True when the next four bytes equal tag; consumed only then. Does not fail the read.
    bool PeekTag(const char (&tag)[5]) const {
        return Has(4) && std::memcmp(data_ + pos_, tag, 4) == 0;
    }
    bool SkipTag(const char (&tag)[5]) {
        if (!PeekTag(tag)) return false;
        pos_ += 4;
        return true;
    }
    // Reads a four-byte tag that must equal tag; fails the read naming the tag otherwise.
    bool ExpectTag(const char (&tag)[5]) {
        if (SkipTag(tag)) return true;
        return Fail(std::string("missing \"") + tag + "\" tag");
    }

private:
    bool Short() { return Fail("data cut short"); }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
    std::string reason_;
};

}  // namespace mirabel::bytes
