// Builds GIF files byte by byte for the reader tests: LZW codes written with the code size a
// decoder would be using, so any code sequence (valid or not) can be produced.
#pragma once

#include <cstdint>
#include <vector>

#include "support/formats_test_support.h"

namespace mirabel::test {

// Packs codes low bit first, while Track() keeps the width in step with a decoder's table. The
// caller writes the clear and end codes itself or uses Literals(). With a minimum code size of 2,
// clear is 4, end is 5, the first free entry is 6 and codes start 3 bits wide.
class LzwCodeWriter {
public:
    explicit LzwCodeWriter(int minCodeSize)
        : m_(minCodeSize),
          clear_(1 << minCodeSize),
          codeSize_(minCodeSize + 1),
          nextFree_(clear_ + 2) {}

    int Clear() const { return clear_; }
    int End() const { return clear_ + 1; }
    int NextFree() const { return nextFree_; }
    int CodeSize() const { return codeSize_; }

    // The code goes out at the present width and is counted afterwards, so a width change applies
    // from the next code on.
    void Code(int c) {
        acc_ |= static_cast<std::uint64_t>(c) << bits_;
        bits_ += codeSize_;
        while (bits_ >= 8) {
            data_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            bits_ -= 8;
        }
        Track(c);
    }
    // clear, one literal code per index, end.
    void Literals(const std::vector<std::uint8_t>& indices) {
        Code(clear_);
        for (std::uint8_t i : indices) Code(i);
        Code(End());
    }
    // The data as sub-blocks of up to 255 bytes and the terminator.
    std::vector<std::uint8_t> SubBlocks(bool terminate = true) {
        // Works on a copy, so the padded last byte stays out of data_ and more codes can still
        // follow. 300 bytes come out as a block of 255 and one of 45.
        std::vector<std::uint8_t> d = data_;
        if (bits_ > 0) d.push_back(static_cast<std::uint8_t>(acc_));
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < d.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, d.size() - i);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), d.begin() + static_cast<long>(i),
                       d.begin() + static_cast<long>(i + n));
        }
        if (terminate) out.push_back(0);
        return out;
    }

private:
    void Track(int c) {
        if (c == clear_) {
            codeSize_ = m_ + 1;
            nextFree_ = clear_ + 2;
            afterClear_ = true;
            return;
        }
        if (c == clear_ + 1) return;
        // The first code after a clear has no predecessor to extend, so it adds no entry.
        if (afterClear_) {
            afterClear_ = false;
            return;
        }
        // At 4096 the table is frozen and the width stays 12. Before that, taking entry 7 with
        // 3-bit codes makes the next free one 8, and the width becomes 4.
        if (nextFree_ < 4096) {
            ++nextFree_;
            if (nextFree_ >= (1 << codeSize_) && codeSize_ < 12) ++codeSize_;
        }
    }

    int m_, clear_, codeSize_, nextFree_;
    bool afterClear_ = true;
    std::vector<std::uint8_t> data_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    std::vector<std::uint8_t> localTable;  // rgb triplets; empty for none
    bool gce = false;
    std::uint8_t gcePacked = 0;
    std::uint16_t delay = 0;
    std::uint8_t transparent = 0;
    int minCodeSize = 2;
    std::vector<std::uint8_t> data;  // sub-blocks with terminator
};

// Size field s of a GIF colour table, standing for 2 << s entries: 4 entries give 1, 256 give 7.
// Other counts round up, and BuildGif does not pad the table, so pass a power of two.
inline int TableField(std::size_t entries) {
    int s = 0;
    while ((2u << s) < entries) ++s;
    return s;
}

// Frame fields and data go out unchecked, so a frame may contradict its own size or codes. With
// trailer false the last frame's data ends the file, which lets a test cut it at a known offset.
inline std::vector<std::uint8_t> BuildGif(const char* version, int w, int h,
                                          const std::vector<std::uint8_t>& globalTable,
                                          std::uint8_t background,
                                          const std::vector<GifFrame>& frames,
                                          bool trailer = true) {
    Bytes b;
    b.str(version).u16(w).u16(h);
    if (!globalTable.empty())
        b.u8(0x80 | TableField(globalTable.size() / 3));
    else
        b.u8(0);
    b.u8(background).u8(0).raw(globalTable);
    for (const GifFrame& f : frames) {
        if (f.gce) b.u8(0x21).u8(0xF9).u8(4).u8(f.gcePacked).u16(f.delay).u8(f.transparent).u8(0);
        b.u8(0x2C).u16(f.left).u16(f.top).u16(f.width).u16(f.height);
        std::uint8_t packed = f.interlaced ? 0x40 : 0;
        if (!f.localTable.empty()) packed |= 0x80 | TableField(f.localTable.size() / 3);
        b.u8(packed).raw(f.localTable).u8(f.minCodeSize).raw(f.data);
    }
    if (trailer) b.u8(0x3B);
    return b.b;
}

inline std::vector<std::uint8_t> LiteralData(int m, const std::vector<std::uint8_t>& idx) {
    LzwCodeWriter w(m);
    w.Literals(idx);
    return w.SubBlocks();
}

}  // namespace mirabel::test
