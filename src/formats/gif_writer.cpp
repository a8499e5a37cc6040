#include "formats/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace mirabel {

namespace {

constexpr int kHashSlots = 5003;
constexpr int kHashShift = 4;  // 8 minus the doublings that take 5003 to at least 65536
constexpr int kMaxCodes = 4096;

int ImageColors(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    if (h.biBitCount > 8) return 0;
    return h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount;
}

// Index of pixel x of a stored row of a 1-, 4- or 8-bit image.
inline std::uint8_t IndexAt(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
        default:
            return row[x];
    }
}

inline bool MaskBit(const std::uint8_t* maskRow, int x) {
    return ((maskRow[x >> 3] >> (7 - (x & 7))) & 1u) != 0;
}

}  // namespace

int GifTableSize(int n) {
    int size = 2;
    while (size < n && size < 256) size *= 2;
    return size;
}

int FindFreeIndex(const std::uint8_t* image, const std::uint8_t* mask, int preferred,
                  int tableSize) {
    const BitmapInfoHeader h = DibHeader(image);
    const int bits = h.biBitCount;
    if (bits > 8) return -1;
    const int w = h.biWidth, height = DibHeight(image);
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const auto maskStride = static_cast<std::size_t>(DibStride(w, 1));
    const std::uint8_t* pix = DibBits(image);
    const std::uint8_t* mbits = DibBits(mask);
    bool used[256] = {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pix + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* mrow = mbits + static_cast<std::size_t>(y) * maskStride;
        for (int x = 0; x < w; ++x)
            if (!MaskBit(mrow, x)) used[IndexAt(row, x, bits)] = true;
    }
    if (preferred >= 0 && preferred < tableSize && !used[preferred]) return preferred;
    for (int i = 0; i < tableSize && i < 256; ++i)
        if (!used[i]) return i;
    return -1;
}

void CGifWriter::SetImage(const std::uint8_t* image, const std::uint8_t* mask, int preferredIndex) {
    source_ = image;
    mask_ = mask;
    transparentIndex_ = preferredIndex;
    reduced_.reset();
    image8_ = nullptr;
}

int CGifWriter::ColorCount() const { return image8_ ? ImageColors(image8_) : 0; }

bool CGifWriter::Prepare() {
    if (!source_) return false;
    if (DibBitCount(source_) > 8) {
        if (!reducer_) return false;
        reduced_ = reducer_(source_, 8, 256);
        if (!reduced_ || DibBitCount(reduced_.get()) > 8) return false;
        image8_ = reduced_.get();
    } else {
        image8_ = source_;
    }
    const int colors = ImageColors(image8_);
    tableSize_ = GifTableSize(colors);
    if (!mask_) return true;
    const int free = FindFreeIndex(image8_, mask_, transparentIndex_, tableSize_);
    if (free >= 0) {
        transparentIndex_ = free;
    } else if (colors >= 256) {
        // Every index is taken by an opaque pixel: make room for the transparent one.
        if (!reducer_) return false;
        DibPtr again = reducer_(source_, 8, 255);
        if (!again || DibBitCount(again.get()) > 8 || ImageColors(again.get()) > 255) return false;
        reduced_ = std::move(again);
        image8_ = reduced_.get();
        transparentIndex_ = 255;
        tableSize_ = 256;
    } else {
        transparentIndex_ = colors;
        tableSize_ = GifTableSize(colors + 1);
    }
    return true;
}

bool CGifWriter::Create(const std::string& path) {
    if (path.empty()) return false;
    path_ = path;
    toFile_ = true;
    out_.Bytes().clear();
    return true;
}

void CGifWriter::CreateInMemory() {
    toFile_ = false;
    out_.Bytes().clear();
}

bool CGifWriter::Close() {
    if (!toFile_) return true;
    return WriteFileReplacing(path_, out_.Bytes());
}

void CGifWriter::WriteScreen(int width, int height, const std::uint8_t* colorTable, int colorCount,
                             int tableSize, int bitsPerPixel, int backgroundIndex) {
    int k = 1;
    while ((1 << k) < tableSize && k < 8) ++k;
    out_.Text("GIF89a");
    out_.U16LE(static_cast<std::uint16_t>(width));
    out_.U16LE(static_cast<std::uint16_t>(height));
    out_.U8(static_cast<std::uint8_t>(0x80 | (((bitsPerPixel - 1) & 7) << 4) | (k - 1)));
    out_.U8(static_cast<std::uint8_t>(backgroundIndex));
    out_.U8(0);
    const int n = std::min(colorCount, 1 << k);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* e = colorTable + 4 * i;
        out_.U8(e[2]);
        out_.U8(e[1]);
        out_.U8(e[0]);
    }
    out_.Zeros(static_cast<std::size_t>((1 << k) - n) * 3);
}

void CGifWriter::WriteImageHeader(int left, int top, bool interlaced, bool localTable, int disposal,
                                  std::uint16_t delay) {
    interlaced_ = interlaced;
    out_.U8(0x21);
    out_.U8(0xF9);
    out_.U8(4);
    out_.U8(static_cast<std::uint8_t>(((disposal & 7) << 2) | (mask_ ? 1 : 0)));
    out_.U16LE(delay);
    out_.U8(static_cast<std::uint8_t>(transparentIndex_ < 0 ? 0 : transparentIndex_));
    out_.U8(0);
    const BitmapInfoHeader h = DibHeader(image8_);
    int k = 1;
    while ((1 << k) < tableSize_ && k < 8) ++k;
    out_.U8(0x2C);
    out_.U16LE(static_cast<std::uint16_t>(left));
    out_.U16LE(static_cast<std::uint16_t>(top));
    out_.U16LE(static_cast<std::uint16_t>(h.biWidth));
    out_.U16LE(static_cast<std::uint16_t>(DibHeight(image8_)));
    std::uint8_t packed = interlaced ? 0x40 : 0;
    if (localTable) packed |= static_cast<std::uint8_t>(0x80 | (k - 1));
    out_.U8(packed);
    const int m = std::max(2, k);
    out_.U8(static_cast<std::uint8_t>(m));
    initCodeSize_ = m + 1;
}

namespace {

// A hash slot packs (key + 1) above the 12-bit code, so 0 is an empty slot (key -1) and the
// whole table of 5003 slots stays within 20 KB.
using HashSlot = std::uint32_t;
inline std::uint32_t SlotKey(HashSlot s) { return s >> 12; }  // key + 1
inline int SlotCode(HashSlot s) { return static_cast<int>(s & 0xFFF); }

}  // namespace

void CGifWriter::WriteImageData(ProgressSink* progress) {
    const BitmapInfoHeader h = DibHeader(image8_);
    const int w = h.biWidth, height = DibHeight(image8_), bits = h.biBitCount;
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const auto maskStride = static_cast<std::size_t>(DibStride(w, 1));
    const std::uint8_t* pix = DibBits(image8_);
    const std::uint8_t* mbits = mask_ ? DibBits(mask_) : nullptr;
    const auto transparent =
        static_cast<std::uint8_t>(transparentIndex_ < 0 ? 0 : transparentIndex_);

    const int initCodeSize = initCodeSize_;
    const int clear = 1 << (initCodeSize - 1);
    const int endCode = clear + 1;
    int nextFree = clear + 2;
    int codeSize = initCodeSize;
    int maxCode = (1 << codeSize) - 1;
    bool clearFlag = false;
    // The code stream: codes appended least significant bit first into one run of bytes, four
    // at a time; it is cut into sub-blocks of 254 bytes at the end. A code takes at most 12
    // bits per pixel plus the clears, so the run is reserved once up front.
    const std::size_t streamCapacity = static_cast<std::size_t>(w) * height * 2 + 64;
    std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[streamCapacity]);
    std::uint8_t* streamAt = stream.get();
    std::uint64_t acc = 0;
    int accBits = 0;
    // After each code: back to the initial size after a clear, else grow once the next free
    // code passes the largest the current size can hold.
    auto emit = [&](int code) {
        acc |= static_cast<std::uint64_t>(code) << accBits;
        accBits += codeSize;
        if (accBits >= 32) {
            const std::uint32_t word = static_cast<std::uint32_t>(acc);
            const std::uint8_t bytes[4] = {
                static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
            std::memcpy(streamAt, bytes, 4);
            streamAt += 4;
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
    };

    std::vector<HashSlot> table(kHashSlots, 0);
    HashSlot* slots = table.data();
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(w));

    emit(clear);
    int current = -1;
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    int rowsDone = 0;
    const int passes = interlaced_ ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = interlaced_ ? kStart[pass] : 0;
        const int step = interlaced_ ? kStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
            const std::uint8_t* src = pix + stored * stride;
            const std::uint8_t* row = src;
            if (bits != 8 || mbits) {
                std::uint8_t* rb = rowBuffer.data();
                for (int x = 0; x < w; ++x) rb[x] = IndexAt(src, x, bits);
                if (mbits) {
                    const std::uint8_t* mrow = mbits + stored * maskStride;
                    for (int x = 0; x < w; ++x)
                        if (MaskBit(mrow, x)) rb[x] = transparent;
                }
                row = rb;
            }
            int x = 0;
            if (current < 0) current = row[x++];
            for (; x < w; ++x) {
                const int c = row[x];
                // key = c x 4096 + current; slots hold key + 1.
                const std::uint32_t key1 = (static_cast<std::uint32_t>(c) << 12) + current + 1;
                int i = (c << kHashShift) ^ current;
                HashSlot slot = slots[i];
                if (SlotKey(slot) == key1) {
                    current = SlotCode(slot);
                    continue;
                }
                if (slot != 0) {
                    // Secondary probe: step back by 5003 - i, wrapping, until the key or a slot
                    // whose key is not above 0 (empty, or holding key 0).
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
                emit(current);
                current = c;
                if (nextFree < kMaxCodes) {
                    slots[i] = (key1 << 12) | static_cast<std::uint32_t>(nextFree++);
                } else {
                    std::fill(table.begin(), table.end(), 0u);
                    clearFlag = true;
                    emit(clear);
                }
            }
            ++rowsDone;
            if (progress) ReportProgress(progress, rowsDone * 100 / height);
        }
    }
    emit(current);
    emit(endCode);
    // The remaining bits as whole bytes, then the run as sub-blocks of 254 bytes.
    while (accBits > 0) {
        *streamAt++ = static_cast<std::uint8_t>(acc);
        acc >>= 8;
        accBits -= 8;
    }
    std::vector<std::uint8_t>& out = out_.Bytes();
    const std::size_t total = static_cast<std::size_t>(streamAt - stream.get());
    out.reserve(out.size() + total + total / 254 + 2);
    for (std::size_t at = 0; at < total; at += 254) {
        const std::size_t n = std::min<std::size_t>(254, total - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), stream.get() + at, stream.get() + at + n);
    }
}

bool EncodeGifImage(const std::uint8_t* image, const std::uint8_t* mask,
                    const GifWriteOptions& options, std::vector<std::uint8_t>& out,
                    ProgressSink* progress) {
    // Sizes are 16-bit fields in the file.
    if (!image || DibWidth(image) > 65535 || DibHeight(image) > 65535) return false;
    CGifWriter writer(options.reducer);
    writer.SetImage(image, mask, options.preferredTransparentIndex);
    if (!writer.Prepare()) return false;
    writer.CreateInMemory();
    const std::uint8_t* img = writer.Image();
    const int colors = writer.ColorCount();
    const int background =
        options.backgroundIndex >= 0 && options.backgroundIndex < writer.TableSize()
            ? options.backgroundIndex
            : 0;
    writer.WriteScreen(DibWidth(img), DibHeight(img), DibColorTable(img), colors,
                       writer.TableSize(), DibBitCount(img), background);
    writer.WriteImageHeader(0, 0, options.interlaced, false, 0, options.delay);
    writer.WriteImageData(progress);
    writer.WriteBlockTerminator();
    writer.WriteTrailer();
    out = writer.Bytes();
    return true;
}

bool WriteGifImageFile(const std::string& path, const std::uint8_t* image, const std::uint8_t* mask,
                       const GifWriteOptions& options, ProgressSink* progress) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeGifImage(image, mask, options, bytes, progress)) return false;
    return WriteFileReplacing(path, bytes);
}

}  // namespace mirabel

namespace mirabel {

bool WriteGifFile(const CPicture& picture, const std::string& path, bool interlaced,
                  ColorReducer reducer, ProgressSink* progress) {
    MergedRgb24 merged;
    if (!picture.MergeToRgb24(picture.canvasWidth, picture.canvasHeight, 0xFFFFFF,
                              picture.transparentColor, merged) ||
        !merged.color)
        return false;
    GifWriteOptions options;
    options.preferredTransparentIndex = picture.gifTransparentIndex;
    options.backgroundIndex = picture.gifBackgroundIndex;
    options.interlaced = interlaced;
    options.delay = static_cast<std::uint16_t>(picture.frameDelay & 0xFFFF);
    options.reducer = reducer;
    return WriteGifImageFile(path, merged.color.get(), merged.mask.get(), options, progress);
}

}  // namespace mirabel
