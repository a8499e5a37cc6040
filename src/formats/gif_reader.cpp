#include "formats/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace mirabel {

namespace {

constexpr int kTableEntries = 4096;

// One code yields at most 4091 pixels and takes at least 3 bits, so a file of n bytes cannot
// describe more than about 11000 x n pixels. Images are refused beyond that before allocation.
constexpr std::int64_t kPixelsPerDataByte = 11000;
constexpr std::int64_t kPixelAllowance = 4096;

// The image data's sub-blocks joined into one run of bytes, read up to the terminating
// zero-length block or the end of the buffer; `end` is the position after them.
void GatherSubBlocks(const std::uint8_t* data, std::size_t size, std::size_t pos,
                     std::vector<std::uint8_t>& out, std::size_t& end) {
    out.clear();
    while (pos < size) {
        const std::size_t n = data[pos++];
        if (n == 0) break;
        const std::size_t k = std::min(n, size - pos);
        out.insert(out.end(), data + pos, data + pos + k);
        pos += k;
    }
    end = pos;
}

// Reads codes least significant bit first from the joined data.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // False when the data has run out.
    bool Read(int codeSize, int& code) {
        if (count_ < codeSize) {
            if (size_ - pos_ >= 8) {
                // Whole bytes that fit beside the bits still held, loaded in one go.
                std::uint64_t word = 0;
                for (int k = 0; k < 8; ++k) word |= std::uint64_t{data_[pos_ + k]} << (8 * k);
                const int take = (63 - count_) / 8;
                bits_ |= (take == 8 ? word : word & ((std::uint64_t{1} << (8 * take)) - 1))
                         << count_;
                pos_ += static_cast<std::size_t>(take);
                count_ += 8 * take;
            } else {
                while (count_ <= 56 && pos_ < size_) {
                    bits_ |= std::uint64_t{data_[pos_++]} << count_;
                    count_ += 8;
                }
                if (count_ < codeSize) return false;
            }
        }
        code = static_cast<int>(bits_ & ((1u << codeSize) - 1));
        bits_ >>= codeSize;
        count_ -= codeSize;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// The string table: each entry a prefix code and a last byte; first byte and length are kept
// alongside so that a string can be written out back to front in one walk.
struct StringTable {
    std::uint16_t prefix[kTableEntries];
    std::uint8_t suffix[kTableEntries];
    std::uint8_t first[kTableEntries];
    std::uint16_t length[kTableEntries];
};

// LZW decoding that hands out pixels in pieces (a row at a time), so that no buffer of the
// whole image's indices is needed. A string that does not fit the piece waits for the next.
class LzwDecoder {
public:
    LzwDecoder(const BitReader& src, int minCodeSize)
        : src_(src),
          minCodeSize_(minCodeSize),
          clear_(1 << minCodeSize),
          end_(clear_ + 1),
          firstFree_(clear_ + 2),
          codeSize_(minCodeSize + 1),
          nextFree_(firstFree_) {
        for (int i = 0; i < clear_; ++i) {
            t_.prefix[i] = 0;
            t_.suffix[i] = static_cast<std::uint8_t>(i);
            t_.first[i] = static_cast<std::uint8_t>(i);
            t_.length[i] = 1;
        }
    }

    // True once a code made the image corrupt; its pixels are then not to be used.
    bool Failed() const { return failed_; }

    // Writes up to n pixels; fewer only when the image has ended (end code, a code beyond the
    // table, the data running out, or a corrupt code).
    std::size_t Read(std::uint8_t* out, std::size_t n) {
        std::size_t pos = 0;
        if (pendingBegin_ < pendingEnd_) {
            const std::size_t k = std::min(n, pendingEnd_ - pendingBegin_);
            std::memcpy(out, stack_ + pendingBegin_, k);
            pendingBegin_ += k;
            pos = k;
        }
        // The state is worked on in locals: the pixel stores could otherwise alias it.
        BitReader src = src_;
        int codeSize = codeSize_, nextFree = nextFree_, prev = prev_;
        bool expectFirst = expectFirst_, justCleared = justCleared_, ended = ended_;
        const int clear = clear_, end = end_, firstFree = firstFree_;
        std::uint16_t* prefix = t_.prefix;
        std::uint8_t* suffix = t_.suffix;
        std::uint8_t* first = t_.first;
        std::uint16_t* length = t_.length;
        int code = 0;
        while (pos < n && !ended) {
            if (!src.Read(codeSize, code)) {
                ended = true;
                break;
            }
            if (code == clear) {
                // A second clear right after a clear ends the image.
                if (justCleared) {
                    ended = true;
                    break;
                }
                codeSize = minCodeSize_ + 1;
                nextFree = firstFree;
                expectFirst = true;
                justCleared = true;
                continue;
            }
            if (code == end) {
                ended = true;
                break;
            }
            if (expectFirst) {
                if (code >= firstFree) {
                    failed_ = true;
                    ended = true;
                    break;
                }
                out[pos++] = static_cast<std::uint8_t>(code);
                prev = code;
                expectFirst = justCleared = false;
                continue;
            }
            if (code > nextFree) {  // beyond the table: the image ends here
                ended = true;
                break;
            }
            if (nextFree < kTableEntries) {
                // The new entry: previous string plus the first byte of the current one (the
                // previous string's own first byte when the code is the one being defined,
                // which cannot happen once the table is full, since codes stop at 4095).
                prefix[nextFree] = static_cast<std::uint16_t>(prev);
                suffix[nextFree] = code == nextFree ? first[prev] : first[code];
                first[nextFree] = first[prev];
                length[nextFree] = static_cast<std::uint16_t>(length[prev] + 1);
            }
            // Prefixes always point to smaller codes, so the walk ends within the table.
            const std::size_t len = length[code];
            const bool fits = pos + len <= n;
            std::uint8_t* p = fits ? out + pos + len : stack_ + len;
            int c = code;
            while (c >= clear) {
                *--p = suffix[c];
                c = prefix[c];
            }
            *--p = static_cast<std::uint8_t>(c);
            if (fits) {
                pos += len;
            } else {
                const std::size_t k = n - pos;
                std::memcpy(out + pos, stack_, k);
                pos = n;
                pendingBegin_ = k;
                pendingEnd_ = len;
            }
            if (nextFree < kTableEntries) {
                ++nextFree;
                if (nextFree >= (1 << codeSize) && codeSize < 12) ++codeSize;
            }
            prev = code;
        }
        src_ = src;
        codeSize_ = codeSize;
        nextFree_ = nextFree;
        prev_ = prev;
        expectFirst_ = expectFirst;
        justCleared_ = justCleared;
        ended_ = ended;
        return pos;
    }

private:
    BitReader src_;
    StringTable t_;
    std::uint8_t stack_[kTableEntries];
    std::size_t pendingBegin_ = 0, pendingEnd_ = 0;
    const int minCodeSize_, clear_, end_, firstFree_;
    int codeSize_, nextFree_;
    int prev_ = -1;
    bool expectFirst_ = true;   // the next code starts a fresh table
    bool justCleared_ = false;  // ... and it follows a clear code
    bool ended_ = false;
    bool failed_ = false;
};

// Rows in the order the file lists them: top to bottom, or the four interlace passes.
void RowOrder(int height, bool interlaced, std::vector<std::int32_t>& rows) {
    rows.clear();
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return;
    }
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
}

// Entries of a colour table in the 32-bit working format.
void BuildPalette(const std::uint8_t* rgb, int entries, std::uint32_t* palette) {
    for (int i = 0; i < 256; ++i) {
        if (i < entries) {
            const std::uint8_t* e = rgb + 3 * i;
            palette[i] =
                0xFF000000u | (std::uint32_t{e[0]} << 16) | (std::uint32_t{e[1]} << 8) | e[2];
        } else {
            palette[i] = 0xFF000000u;  // indices past the table read as black
        }
    }
}

}  // namespace

bool CGifReader::Open(const std::string& path) {
    if (!ReadWholeFile(path, file_)) return false;
    return ParseHeader();
}

bool CGifReader::OpenMemory(const std::uint8_t* data, std::size_t size) {
    file_.assign(data, data + size);
    return ParseHeader();
}

bool CGifReader::ParseHeader() {
    formats::ByteReader r(file_.data(), file_.size());
    char sig[6];
    if (!r.Read(sig, 6)) return false;
    if (std::memcmp(sig, "GIF87a", 6) == 0)
        version_ = 1;
    else if (std::memcmp(sig, "GIF89a", 6) == 0)
        version_ = 2;
    else
        return false;
    std::uint8_t packed, aspect;
    if (!r.U16LE(screenWidth_) || !r.U16LE(screenHeight_) || !r.U8(packed) || !r.U8(background_) ||
        !r.U8(aspect))
        return false;
    globalEntries_ = 0;
    if (packed & 0x80) {
        globalEntries_ = 2 << (packed & 7);
        if (!r.Read(globalTable_, static_cast<std::size_t>(3 * globalEntries_))) return false;
    }
    describablePool_ =
        static_cast<std::int64_t>(file_.size()) * kPixelsPerDataByte + kPixelAllowance;
    // The rest of the file, after the header and the global table, is the block buffer.
    in_ = formats::ByteReader(file_.data() + r.Position(), file_.size() - r.Position());
    return true;
}

bool CGifReader::SkipSubBlocks() {
    for (;;) {
        std::uint8_t n;
        if (!in_.U8(n)) return false;
        if (n == 0) return true;
        if (!in_.Skip(n)) return false;
    }
}

bool CGifReader::ReadNextImage(RefPtr<CImageObject>& object, std::uint8_t& controlFlags,
                               std::uint8_t& imageFlags, std::uint16_t& delay,
                               int& transparentIndex, bool preview, ProgressSink* progress) {
    object = nullptr;
    delay = 0;
    transparentIndex = -1;
    controlFlags = 0;
    imageFlags = 0;
    for (;;) {
        std::uint8_t b;
        if (!in_.U8(b)) return false;
        if (b == 0x00) continue;
        if (b == 0x21) {
            std::uint8_t label;
            if (!in_.U8(label)) return false;
            if (label == 0xF9) {
                // Graphic control: block size, packed, delay, transparent index; a block of
                // another size is read as far as it goes and passed over by its sub-blocks.
                std::uint8_t size;
                if (!in_.U8(size)) return false;
                if (size >= 4 && in_.Remaining() >= size) {
                    std::uint8_t packed = 0, index = 0;
                    std::uint16_t d = 0;
                    in_.U8(packed);
                    in_.U16LE(d);
                    in_.U8(index);
                    in_.Skip(size - 4u);
                    controlFlags = packed;
                    delay = d;
                    transparentIndex = index;
                } else if (!in_.Skip(size)) {
                    return false;
                }
                if (!SkipSubBlocks()) return false;
            } else if (label == 0x01 || label == 0xFE || label == 0xFF) {
                if (!SkipSubBlocks()) return false;
            } else {
                return false;
            }
            continue;
        }
        if (b == 0x2C) {
            DecodeImage(object, controlFlags, transparentIndex, preview, imageFlags);
            if (limitExceeded_) return false;
            if (progress && in_.Size() > 0)
                ReportProgress(progress, static_cast<int>(in_.Position() * 100 / in_.Size()));
            return true;
        }
        return false;  // the trailer or anything unknown: no more images
    }
}

bool CGifReader::DecodeImage(RefPtr<CImageObject>& object, std::uint8_t controlFlags,
                             int transparentIndex, bool preview, std::uint8_t& imageFlags) {
    std::uint16_t left, top, width, height;
    std::uint8_t packed;
    if (!in_.U16LE(left) || !in_.U16LE(top) || !in_.U16LE(width) || !in_.U16LE(height) ||
        !in_.U8(packed))
        return false;
    imageFlags = packed;
    const std::uint8_t* table = globalEntries_ > 0 ? globalTable_ : nullptr;
    int entries = globalEntries_;
    if (packed & 0x80) {
        entries = 2 << (packed & 7);
        table = in_.Current();
        if (!in_.Skip(static_cast<std::size_t>(3 * entries))) return false;
    }
    std::uint8_t minCodeSize;
    if (!in_.U8(minCodeSize)) return false;

    // Refuse sizes the limits forbid or the remaining data cannot describe, before allocating.
    const std::int64_t pixels = std::int64_t{width} * height;
    if (!budget_.Take(width, height) || pixels > describablePool_) {
        limitExceeded_ = true;
        return false;
    }
    describablePool_ -= pixels;

    std::vector<std::uint8_t> data;
    std::size_t dataEnd = 0;
    GatherSubBlocks(in_.Data(), in_.Size(), in_.Position(), data, dataEnd);
    // Whatever happens in the codes, the parser goes on after this image's data.
    in_.Seek(dataEnd);
    if (minCodeSize < 2 || minCodeSize > 8) return false;

    // No table at all: a greyscale ramp.
    std::uint8_t ramp[256 * 3];
    if (!table) {
        for (int i = 0; i < 256; ++i)
            ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<std::uint8_t>(i);
        table = ramp;
        entries = 256;
    }

    DibPtr dib = preview ? CreateDib(width, height, 8, entries) : CreateDib(width, height, 32, 0);
    if (!dib) return false;
    std::uint32_t palette[256];
    if (preview) {
        std::uint8_t* ct = DibColorTable(dib.get());
        for (int i = 0; i < entries; ++i) {
            ct[4 * i] = table[3 * i + 2];
            ct[4 * i + 1] = table[3 * i + 1];
            ct[4 * i + 2] = table[3 * i];
        }
    } else {
        BuildPalette(table, entries, palette);
        if ((controlFlags & 1) && transparentIndex >= 0 && transparentIndex < 256)
            palette[transparentIndex] &= 0x00FFFFFFu;  // colour kept, alpha 0
    }

    // Rows in the file's order, decoded one at a time; a row left incomplete keeps what it
    // received and the rows after it stay as created.
    std::vector<std::int32_t> rows;
    RowOrder(height, (packed & 0x40) != 0, rows);
    const BitmapInfoHeader dh = DibHeader(dib.get());
    const auto stride = static_cast<std::size_t>(DibStride(width, dh.biBitCount));
    std::uint8_t* bits = DibBits(dib.get());
    std::vector<std::uint8_t> row(preview ? 0 : static_cast<std::size_t>(width));
    BitReader src(data.data(), data.size());
    LzwDecoder lzw(src, minCodeSize);
    for (std::int32_t y : rows) {
        std::uint8_t* dst = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        const std::size_t count = lzw.Read(preview ? dst : row.data(), width);
        if (lzw.Failed()) return false;
        if (!preview) {
            auto* dst32 = reinterpret_cast<std::uint32_t*>(dst);
            for (std::size_t i = 0; i < count; ++i) dst32[i] = palette[row[i]];
        }
        if (count < width) break;
    }

    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(left, top);
    return true;
}

namespace {

bool ReadAllImages(CGifReader& reader, CPicture& picture, ProgressSink* progress) {
    if (!formats::ImageSizeAllowed(reader.ScreenWidth(), reader.ScreenHeight())) return false;
    picture.canvasWidth = reader.ScreenWidth();
    picture.canvasHeight = reader.ScreenHeight();
    picture.gifBackgroundIndex = reader.BackgroundIndex();
    bool first = true;
    RefPtr<CImageObject> object;
    std::uint8_t controlFlags, imageFlags;
    std::uint16_t delay;
    int transparentIndex;
    while (reader.ReadNextImage(object, controlFlags, imageFlags, delay, transparentIndex, false,
                                progress)) {
        if (!object) continue;  // a corrupt image is dropped
        if (first) {
            picture.gifControlFlags = controlFlags;
            picture.gifImageFlags = imageFlags;
            picture.gifTransparentIndex =
                transparentIndex >= 0 ? static_cast<std::uint8_t>(transparentIndex) : 0;
            picture.frameDelay = delay;
            first = false;
        }
        picture.objects.AddTail(object.get());
    }
    if (reader.LimitExceeded()) {
        picture.objects.RemoveAll();
        return false;
    }
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool ReadGifFile(const std::string& path, CPicture& picture, ProgressSink* progress) {
    CGifReader reader;
    if (!reader.Open(path)) return false;
    return ReadAllImages(reader, picture, progress);
}

bool ReadGifMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                   ProgressSink* progress) {
    CGifReader reader;
    if (!reader.OpenMemory(data, size)) return false;
    return ReadAllImages(reader, picture, progress);
}

}  // namespace mirabel
