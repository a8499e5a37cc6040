// Bounds-checked reading of little- and big-endian fields from a byte buffer, and growing
// little-/big-endian output for the writers. A read past the end sets the failure flag and yields
// zeros, so parsers check Ok() once per record instead of after every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mirabel::codec {

// Reads multi-byte fields through a cursor over a borrowed buffer, and appends the matching
// little-endian fields to a vector. Field reads go through Has before touching memory, and Has
// also tests the failure flag, so after one failure later field reads fail too and leave the
// cursor where it was. Seek and Skip test bounds alone and can still move the cursor then. The
// reader does not own its bytes, so the buffer must outlive it.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    std::size_t Pos() const { return pos_; }
    std::size_t Size() const { return size_; }
    // The comparison guards the unsigned subtraction, which would wrap to a huge count if the
    // cursor were past the end.
    std::size_t Remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    const std::uint8_t* Data() const { return data_; }
    const std::uint8_t* Here() const { return data_ + pos_; }

    bool Seek(std::size_t pos) {
        if (pos > size_) return Fail();
        pos_ = pos;
        return true;
    }
    // Takes 64 bits so a length computed from file fields is compared before it is narrowed; once
    // n is within Remaining(), the cast loses nothing.
    bool Skip(std::uint64_t n) {
        if (n > Remaining()) return Fail();
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool Has(std::uint64_t n) const { return ok_ && n <= Remaining(); }

    std::uint8_t U8() {
        if (!Has(1)) return Fail(), 0;
        return data_[pos_++];
    }
    std::uint16_t U16LE() {
        if (!Has(2)) return Fail(), 0;
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t U32LE() {
        if (!Has(4)) return Fail(), 0;
        // Each byte is widened before shifting: a plain byte promotes to int, where 0x80 << 24
        // would reach the sign bit.
        const std::uint32_t v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
                                (std::uint32_t{data_[pos_ + 2]} << 16) |
                                (std::uint32_t{data_[pos_ + 3]} << 24);
        pos_ += 4;
        return v;
    }
    std::uint16_t U16BE() {
        if (!Has(2)) return Fail(), 0;
        const std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32BE() {
        if (!Has(4)) return Fail(), 0;
        const std::uint32_t v = (std::uint32_t{data_[pos_]} << 24) |
                                (std::uint32_t{data_[pos_ + 1]} << 16) |
                                (std::uint32_t{data_[pos_ + 2]} << 8) | data_[pos_ + 3];
        pos_ += 4;
        return v;
    }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
    // All or nothing: when fewer than n bytes remain, out is left untouched, not zeroed.
    bool Bytes(void* out, std::size_t n) {
        if (!Has(n)) return Fail();
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }

private:
    bool Fail() {
        ok_ = false;
        return false;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    std::vector<std::uint8_t>& Buffer() { return out_; }
    void U8(std::uint8_t v) { out_.push_back(v); }
    // Keeps the low 16 bits of v and drops the rest. U32LE calls it twice, low half first, so
    // 0x12345678 comes out as 78 56 34 12.
    void U16LE(std::uint32_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32LE(std::uint32_t v) {
        U16LE(v & 0xFFFFu);
        U16LE(v >> 16);
    }
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace mirabel::codec
