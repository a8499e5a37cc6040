#include "formats/gif_encoder.h"

#include <algorithm>
#include <cstring>

#include "dib/dib.h"
#include "formats/indexed_rows.h"

namespace mirabel {

namespace {

constexpr int kHashSlots = 5003;
constexpr int kHashShift = 4;  // 8 minus the doublings that take 5003 to at least 65536
constexpr int kMaxCodes = 4096;

// A hash slot packs (key + 1) above the 12-bit code, so 0 is an empty slot (key -1) and the
// whole table of 5003 slots stays within 20 KB.
using HashSlot = std::uint32_t;
inline std::uint32_t SlotKey(HashSlot s) { return s >> 12; }  // key + 1
inline int SlotCode(HashSlot s) { return static_cast<int>(s & 0xFFF); }

}  // namespace

GifEncoder::GifEncoder(const std::uint8_t* image, const std::uint8_t* mask, int transparentIndex,
                       int initCodeSize, bool interlaced)
    : pix_(DibBits(image)),
      mbits_(mask ? DibBits(mask) : nullptr),
      width_(DibHeader(image).biWidth),
      height_(DibHeight(image)),
      bits_(DibHeader(image).biBitCount),
      stride_(static_cast<std::size_t>(DibStride(width_, bits_))),
      maskStride_(static_cast<std::size_t>(DibStride(width_, 1))),
      transparent_(static_cast<std::uint8_t>(transparentIndex < 0 ? 0 : transparentIndex)),
      interlaced_(interlaced),
      table_(kHashSlots, 0),
      rowBuffer_(static_cast<std::size_t>(width_)) {
    codes_.initCodeSize = initCodeSize;
    codes_.clear = 1 << (initCodeSize - 1);
    codes_.codeSize = initCodeSize;
    codes_.maxCode = (1 << initCodeSize) - 1;
    codes_.nextFree = codes_.clear + 2;
}

// After each code: back to the initial size after a clear, else grow once the next free code
// passes the largest the current size can hold.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
GifEncoder::Codes::Emit(int code) {
    acc |= static_cast<std::uint64_t>(code) << accBits;
    accBits += codeSize;
    if (accBits >= 32) {
        const auto word = static_cast<std::uint32_t>(acc);
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
        std::memcpy(at, bytes, 4);
        at += 4;
        acc >>= 32;
        accBits -= 32;
    }
    if (clearFlag) {
        codeSize = initCodeSize;
        maxCode = (1 << codeSize) - 1;
        nextFree = clear + 2;
        clearFlag = false;
    } else if (nextFree > maxCode && codeSize < 12) {
        ++codeSize;
        maxCode = codeSize == 12 ? kMaxCodes : (1 << codeSize) - 1;
    }
}

// The remaining bits as whole bytes.
void GifEncoder::Codes::Flush() {
    while (accBits > 0) {
        *at++ = static_cast<std::uint8_t>(acc);
        acc >>= 8;
        accBits -= 8;
    }
}

const std::uint8_t* GifEncoder::RowIndices(int y) {
    const auto stored = static_cast<std::size_t>(height_ - 1 - y);
    const std::uint8_t* src = pix_ + stored * stride_;
    if (bits_ == 8 && !mbits_) return src;
    std::uint8_t* rb = rowBuffer_.data();
    for (int x = 0; x < width_; ++x) rb[x] = IndexAt(src, x, bits_);
    if (mbits_) {
        const std::uint8_t* mrow = mbits_ + stored * maskStride_;
        for (int x = 0; x < width_; ++x)
            if (MaskBit(mrow, x)) rb[x] = transparent_;
    }
    return rb;
}

#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
GifEncoder::EncodeRow(Codes& c, int& current, const std::uint8_t* row) {
    HashSlot* slots = table_.data();
    const int w = width_;
    int x = 0;
    if (current < 0) current = row[x++];
    for (; x < w; ++x) {
        const int p = row[x];
        // key = p x 4096 + current; slots hold key + 1.
        const std::uint32_t key1 = (static_cast<std::uint32_t>(p) << 12) + current + 1;
        int i = (p << kHashShift) ^ current;
        HashSlot slot = slots[i];
        if (SlotKey(slot) == key1) {
            current = SlotCode(slot);
            continue;
        }
        if (slot != 0) {
            // Secondary probe: step back by 5003 - i, wrapping, until the key or a slot whose
            // key is not above 0 (empty, or holding key 0).
            const int d = i == 0 ? 1 : kHashSlots - i;
            bool found = false;
            do {
                i -= d;
                i += (i >> 31) & kHashSlots;
                slot = slots[i];
                if (SlotKey(slot) == key1) {
                    found = true;
                    break;
                }
            } while (SlotKey(slot) > 1);
            if (found) {
                current = SlotCode(slot);
                continue;
            }
        }
        c.Emit(current);
        current = p;
        if (c.nextFree < kMaxCodes) {
            slots[i] = (key1 << 12) | static_cast<std::uint32_t>(c.nextFree++);
        } else {
            std::fill(table_.begin(), table_.end(), 0u);
            c.clearFlag = true;
            c.Emit(c.clear);
        }
    }
}

void GifEncoder::PutSubBlocks(std::vector<std::uint8_t>& out) const {
    const auto total = static_cast<std::size_t>(codes_.at - stream_.get());
    out.reserve(out.size() + total + total / 254 + 2);
    for (std::size_t at = 0; at < total; at += 254) {
        const std::size_t n = std::min<std::size_t>(254, total - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), stream_.get() + at, stream_.get() + at + n);
    }
}

void GifEncoder::Encode(std::vector<std::uint8_t>& out, ProgressSink* progress) {
    // A code takes at most 12 bits per pixel plus the clears, so the run is reserved once.
    const std::size_t capacity = static_cast<std::size_t>(width_) * height_ * 2 + 64;
    stream_.reset(new std::uint8_t[capacity]);
    // The writer's state lives in locals for the whole image (the row loop is inlined here).
    Codes c = codes_;
    int current = -1;
    c.at = stream_.get();
    c.Emit(c.clear);
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    int rowsDone = 0;
    const int passes = interlaced_ ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = interlaced_ ? kStart[pass] : 0;
        const int step = interlaced_ ? kStep[pass] : 1;
        for (int y = start; y < height_; y += step) {
            EncodeRow(c, current, RowIndices(y));
            ++rowsDone;
            if (progress) ReportProgress(progress, rowsDone * 100 / height_);
        }
    }
    c.Emit(current);
    c.Emit(c.clear + 1);  // the end code
    c.Flush();
    codes_ = c;
    PutSubBlocks(out);
}

}  // namespace mirabel
