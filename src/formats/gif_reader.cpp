#include "formats/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/io/file_io.h"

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

#if defined(__GNUC__)
#define MIRABEL_INLINE [[gnu::always_inline]] inline
#else
#define MIRABEL_INLINE inline
#endif

// LZW decoding that hands out pixels in pieces (a row at a time), so that no buffer of the
// whole image's indices is needed. A string that does not fit the piece waits for the next.
class LzwDecoder {
public:
    LzwDecoder(const BitReader& src, int minCodeSize)
        : minCodeSize_(minCodeSize),
          clear_(1 << minCodeSize),
          end_(clear_ + 1),
          firstFree_(clear_ + 2),
          state_{src, minCodeSize + 1, firstFree_} {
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
        std::size_t pos = TakePending(out, n);
        // The state is worked on in a local copy: the pixel stores could otherwise alias it.
        State s = state_;
        while (pos < n && !s.ended) {
            int code = 0;
            if (!s.src.Read(s.codeSize, code)) {
                s.ended = true;
            } else if (!StartCode(s, code, out, pos)) {
                if (code > s.nextFree) {  // beyond the table: the image ends here
                    s.ended = true;
                    break;
                }
                AddEntry(s, code);
                WriteString(code, out, pos, n);
                Grow(s, code);
            }
        }
        state_ = s;
        return pos;
    }

private:
    struct State {
        BitReader src;
        int codeSize, nextFree;
        int prev = -1;
        bool expectFirst = true;   // the next code starts a fresh table
        bool justCleared = false;  // ... and it follows a clear code
        bool ended = false;
    };

    // The rest of a string that did not fit the previous piece.
    std::size_t TakePending(std::uint8_t* out, std::size_t n) {
        if (pendingBegin_ >= pendingEnd_) return 0;
        const std::size_t k = std::min(n, pendingEnd_ - pendingBegin_);
        std::memcpy(out, stack_ + pendingBegin_, k);
        pendingBegin_ += k;
        return k;
    }

    // The clear code, the end code and the first code of a fresh table; false for any other.
    MIRABEL_INLINE bool StartCode(State& s, int code, std::uint8_t* out, std::size_t& pos) {
        if (code == clear_) {
            // A second clear right after a clear ends the image.
            if (s.justCleared) {
                s.ended = true;
                return true;
            }
            s.codeSize = minCodeSize_ + 1;
            s.nextFree = firstFree_;
            s.expectFirst = s.justCleared = true;
            return true;
        }
        if (code == end_) {
            s.ended = true;
            return true;
        }
        if (!s.expectFirst) return false;
        if (code >= firstFree_) {
            failed_ = true;
            s.ended = true;
            return true;
        }
        out[pos++] = static_cast<std::uint8_t>(code);
        s.prev = code;
        s.expectFirst = s.justCleared = false;
        return true;
    }

    // The new entry: previous string plus the first byte of the current one (the previous
    // string's own first byte when the code is the one being defined, which cannot happen once
    // the table is full, since codes stop at 4095).
    MIRABEL_INLINE void AddEntry(const State& s, int code) {
        const int e = s.nextFree;
        if (e >= kTableEntries) return;
        t_.prefix[e] = static_cast<std::uint16_t>(s.prev);
        t_.suffix[e] = code == e ? t_.first[s.prev] : t_.first[code];
        t_.first[e] = t_.first[s.prev];
        t_.length[e] = static_cast<std::uint16_t>(t_.length[s.prev] + 1);
    }

    // Writes the string of code back to front, into the piece when it fits, else into stack_
    // with what fits copied out and the rest kept for the next piece.
    MIRABEL_INLINE void WriteString(int code, std::uint8_t* out, std::size_t& pos, std::size_t n) {
        // Prefixes always point to smaller codes, so the walk ends within the table.
        const std::size_t len = t_.length[code];
        const bool fits = pos + len <= n;
        std::uint8_t* p = fits ? out + pos + len : stack_ + len;
        int c = code;
        while (c >= clear_) {
            *--p = t_.suffix[c];
            c = t_.prefix[c];
        }
        *--p = static_cast<std::uint8_t>(c);
        if (fits) {
            pos += len;
            return;
        }
        const std::size_t k = n - pos;
        std::memcpy(out + pos, stack_, k);
        pos = n;
        pendingBegin_ = k;
        pendingEnd_ = len;
    }

    // After a defined entry: the code size grows once the next free code needs another bit.
    MIRABEL_INLINE static void Grow(State& s, int code) {
        if (s.nextFree < kTableEntries) {
            ++s.nextFree;
            if (s.nextFree >= (1 << s.codeSize) && s.codeSize < 12) ++s.codeSize;
        }
        s.prev = code;
    }

    StringTable t_;
    std::uint8_t stack_[kTableEntries];
    std::size_t pendingBegin_ = 0, pendingEnd_ = 0;
    const int minCodeSize_, clear_, end_, firstFree_;
    State state_;
    bool failed_ = false;
};

#undef MIRABEL_INLINE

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

bool CGifReader::Open(const std::string& path, Failure* failure) {
    failure_ = failure;
    if (!ReadWholeFile(path, file_, UINT64_MAX, failure)) return false;
    return ParseHeader();
}

bool CGifReader::OpenMemory(const std::uint8_t* data, std::size_t size, Failure* failure) {
    failure_ = failure;
    file_.assign(data, data + size);
    return ParseHeader();
}

bool CGifReader::Refuse(const std::string& reason) { return Fail(failure_, "GIF: " + reason); }

bool CGifReader::ParseHeader() {
    bytes::ByteReader r(file_.data(), file_.size());
    char sig[6];
    if (!r.Bytes(sig, 6)) return Refuse("no GIF87a or GIF89a signature");
    if (std::memcmp(sig, "GIF87a", 6) == 0)
        version_ = 1;
    else if (std::memcmp(sig, "GIF89a", 6) == 0)
        version_ = 2;
    else
        return Refuse("no GIF87a or GIF89a signature");
    std::uint8_t packed, aspect;
    if (!r.U16LE(screenWidth_) || !r.U16LE(screenHeight_) || !r.U8(packed) || !r.U8(background_) ||
        !r.U8(aspect))
        return Refuse("logical screen cut short");
    globalEntries_ = 0;
    if (packed & 0x80) {
        globalEntries_ = 2 << (packed & 7);
        if (!r.Bytes(globalTable_, static_cast<std::size_t>(3 * globalEntries_)))
            return Refuse("global colour table cut short");
    }
    describablePool_ =
        static_cast<std::int64_t>(file_.size()) * kPixelsPerDataByte + kPixelAllowance;
    // The rest of the file, after the header and the global table, is the block buffer.
    in_ = bytes::ByteReader(file_.data() + r.Pos(), file_.size() - r.Pos());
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

// The extension after its introducer; false when it is cut short or of an unknown kind.
// Graphic control: block size, packed, delay, transparent index; a block of another size is
// read as far as it goes and passed over by its sub-blocks.
bool CGifReader::ReadExtension(std::uint8_t& controlFlags, std::uint16_t& delay,
                               int& transparentIndex) {
    std::uint8_t label;
    if (!in_.U8(label)) return false;
    if (label == 0x01 || label == 0xFE || label == 0xFF) return SkipSubBlocks();
    if (label != 0xF9) return false;
    std::uint8_t size;
    if (!in_.U8(size)) return false;
    if (size >= 4 && in_.Remaining() >= size) {
        controlFlags = in_.U8();
        delay = in_.U16LE();
        transparentIndex = in_.U8();
        in_.Skip(size - 4u);
    } else if (!in_.Skip(size)) {
        return false;
    }
    return SkipSubBlocks();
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
            if (!ReadExtension(controlFlags, delay, transparentIndex)) return false;
            continue;
        }
        if (b != 0x2C) return false;  // the trailer or anything unknown: no more images
        ++images_;
        DecodeImage(object, controlFlags, transparentIndex, preview, imageFlags);
        if (limitExceeded_) return false;
        if (!in_.Ok()) {
            // An image cut short ends nothing by itself: the blocks are read on from where its
            // fields stopped.
            const std::size_t at = in_.Pos();
            in_ = bytes::ByteReader(in_.Data(), in_.Size());
            in_.TrySeek(at);
        }
        if (progress && in_.Size() > 0)
            ReportProgress(progress, static_cast<int>(in_.Pos() * 100 / in_.Size()));
        return true;
    }
}

struct CGifReader::ImageDescriptor {
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::uint8_t packed = 0;
    const std::uint8_t* table = nullptr;  // RGB triples, null for none
    int entries = 0;
    std::uint8_t minCodeSize = 0;
};

// The image descriptor, the local colour table (or the global one) and the LZW code size.
bool CGifReader::ReadDescriptor(ImageDescriptor& d) {
    if (!in_.U16LE(d.left) || !in_.U16LE(d.top) || !in_.U16LE(d.width) || !in_.U16LE(d.height) ||
        !in_.U8(d.packed))
        return false;
    d.table = globalEntries_ > 0 ? globalTable_ : nullptr;
    d.entries = globalEntries_;
    if (d.packed & 0x80) {
        d.entries = 2 << (d.packed & 7);
        d.table = in_.Here();
        if (!in_.Skip(static_cast<std::size_t>(3 * d.entries))) return false;
    }
    return in_.U8(d.minCodeSize);
}

// Refuses sizes the limits forbid or the remaining data cannot describe, before allocating.
bool CGifReader::ClaimPixels(const ImageDescriptor& d) {
    const std::int64_t pixels = std::int64_t{d.width} * d.height;
    const std::string image = "image " + std::to_string(images_) + ": ";
    if (!budget_.Take(d.width, d.height)) {
        Refuse(image + budget_.Problem(d.width, d.height));
        limitExceeded_ = true;
        return false;
    }
    if (pixels > describablePool_) {
        Refuse(image + std::to_string(d.width) + " x " + std::to_string(d.height) +
               " pixels more than the file's data can describe");
        limitExceeded_ = true;
        return false;
    }
    describablePool_ -= pixels;
    return true;
}

namespace {

// The block of an image: 8 bits with the colour table (preview), or 32 bits with the table's
// colours and the transparent index's alpha 0; palette gets the 32-bit colours.
DibPtr CreateImageBlock(const std::uint8_t* table, int entries, bool preview,
                        std::uint8_t controlFlags, int transparentIndex, int width, int height,
                        std::uint32_t* palette) {
    DibPtr dib = preview ? CreateDib(width, height, 8, entries) : CreateDib(width, height, 32, 0);
    if (!dib) return nullptr;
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
    return dib;
}

// Rows in the file's order, decoded one at a time; a row left incomplete keeps what it
// received and the rows after it stay as created. False for a corrupt code.
bool DecodeRows(LzwDecoder& lzw, std::uint8_t* dib, bool interlaced, bool preview,
                const std::uint32_t* palette) {
    const BitmapInfoHeader dh = DibHeader(dib);
    const int width = dh.biWidth, height = DibHeight(dib);
    std::vector<std::int32_t> rows;
    RowOrder(height, interlaced, rows);
    const auto stride = static_cast<std::size_t>(DibStride(width, dh.biBitCount));
    std::uint8_t* bits = DibBits(dib);
    std::vector<std::uint8_t> row(preview ? 0 : static_cast<std::size_t>(width));
    for (std::int32_t y : rows) {
        std::uint8_t* dst = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        const std::size_t count = lzw.Read(preview ? dst : row.data(), width);
        if (lzw.Failed()) return false;
        if (!preview) {
            auto* dst32 = reinterpret_cast<std::uint32_t*>(dst);
            for (std::size_t i = 0; i < count; ++i) dst32[i] = palette[row[i]];
        }
        if (count < static_cast<std::size_t>(width)) break;
    }
    return true;
}

}  // namespace

bool CGifReader::DecodeImage(RefPtr<CImageObject>& object, std::uint8_t controlFlags,
                             int transparentIndex, bool preview, std::uint8_t& imageFlags) {
    ImageDescriptor d;
    const bool complete = ReadDescriptor(d);
    imageFlags = d.packed;
    if (!complete || !ClaimPixels(d)) return false;

    std::vector<std::uint8_t> data;
    std::size_t dataEnd = 0;
    GatherSubBlocks(in_.Data(), in_.Size(), in_.Pos(), data, dataEnd);
    // Whatever happens in the codes, the parser goes on after this image's data.
    in_.Seek(dataEnd);
    if (firstOnly_ && decodedOne_) return false;
    if (d.minCodeSize < 2 || d.minCodeSize > 8) return false;

    // No table at all: a greyscale ramp.
    std::uint8_t ramp[256 * 3];
    if (!d.table) {
        for (int i = 0; i < 256; ++i)
            ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<std::uint8_t>(i);
        d.table = ramp;
        d.entries = 256;
    }
    std::uint32_t palette[256];
    DibPtr dib = CreateImageBlock(d.table, d.entries, preview, controlFlags, transparentIndex,
                                  d.width, d.height, palette);
    // An image the memory cannot hold is not a corrupt image to drop: the load fails.
    if (!dib) throw std::bad_alloc();
    BitReader src(data.data(), data.size());
    LzwDecoder lzw(src, d.minCodeSize);
    if (!DecodeRows(lzw, dib.get(), (d.packed & 0x40) != 0, preview, palette)) return false;
    object = MakeImageObject(std::move(dib));
    object->SetPosition(d.left, d.top);
    decodedOne_ = true;
    return true;
}

namespace {

bool ReadAllImages(CGifReader& reader, CPicture& picture, ProgressSink* progress,
                   Failure* failure) {
    if (const std::string problem = bytes::SizeProblem(reader.ScreenWidth(), reader.ScreenHeight());
        !problem.empty())
        return Fail(failure, "GIF: logical screen " + problem);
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

bool ReadGifFile(const std::string& path, CPicture& picture, ProgressSink* progress,
                 Failure* failure, bool firstImageOnly) {
    CGifReader reader;
    reader.SetDecodeFirstImageOnly(firstImageOnly);
    if (!reader.Open(path, failure)) return false;
    return ReadAllImages(reader, picture, progress, failure);
}

bool ReadGifMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                   ProgressSink* progress, Failure* failure) {
    CGifReader reader;
    if (!reader.OpenMemory(data, size, failure)) return false;
    return ReadAllImages(reader, picture, progress, failure);
}

}  // namespace mirabel
