// TGA reader (types 1, 2, 3 and their run-length forms 9, 10, 11; 8, 15, 16, 24 and 32 bits,
// grey with alpha in 16; every origin) and writer (raw or run-length, top-down or bottom-up rows).
#include <algorithm>

#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

using codec::Refuse;

// A 15/16-bit TGA pixel (x-r-g-b 1-5-5-5) expanded to blue, green, red.
void Expand555(std::uint32_t v, std::uint8_t* bgr) {
    // Repeating the top three bits at the bottom makes the range end exactly: 0 stays 0, 31 gives
    // 248 | 7 = 255 and 16 gives 128 | 4 = 132. Bit 15 is ignored.
    auto five = [](std::uint32_t c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
    bgr[0] = five(v & 0x1F);
    bgr[1] = five((v >> 5) & 0x1F);
    bgr[2] = five((v >> 10) & 0x1F);
}

// The last three fields are derived in ParseHeader, so that later steps need not tell packed types
// from raw ones by number. ValidateHeader must pass before any of it sizes a buffer.
struct TgaHeader {
    std::uint8_t idLength = 0, mapType = 0, type = 0, mapEntryBits = 0, depth = 0, descriptor = 0;
    std::uint32_t mapFirst = 0, mapLength = 0;
    std::int32_t w = 0, h = 0;
    bool rle = false;
    int base = 0;  // 1 colour-mapped, 2 true colour, 3 grey
    int pixelBytes = 0;
};

// Reads the fixed 18 bytes in file order and checks only that they were there; whether the values
// make sense is left to ValidateHeader.
bool ParseHeader(bytes::ByteReader& r, TgaHeader& hd, Failure* failure) {
    hd.idLength = r.U8();
    hd.mapType = r.U8();
    hd.type = r.U8();
    hd.mapFirst = r.U16LE();
    hd.mapLength = r.U16LE();
    hd.mapEntryBits = r.U8();
    r.Skip(4);
    hd.w = r.U16LE();
    hd.h = r.U16LE();
    hd.depth = r.U8();
    hd.descriptor = r.U8();
    if (!r.Ok()) return Fail(failure, "TGA: header cut short");
    hd.rle = hd.type >= 9;
    // Type 10 becomes base 2 with rle set. Unknown types also pass here, for example 12 becomes 4,
    // and fall to the range check on base in ValidateHeader.
    hd.base = hd.rle ? hd.type - 8 : hd.type;
    hd.pixelBytes = (hd.depth + 7) / 8;
    return true;
}

bool ValidateHeader(const TgaHeader& hd, Failure* failure) {
    if (hd.mapType > 1) return Fail(failure, "TGA: colour map type " + std::to_string(hd.mapType));
    if (!codec::CheckImageSize("TGA: ", hd.w, hd.h, failure)) return false;
    if (hd.base < 1 || hd.base > 3)
        return Fail(failure, "TGA: image type " + std::to_string(hd.type) + " is not supported");
    const int d = hd.depth;
    const bool depthOk = hd.base == 1   ? hd.mapType == 1 && (d == 8 || d == 16)
                         : hd.base == 2 ? d == 15 || d == 16 || d == 24 || d == 32
                                        : d == 8 || d == 16;
    if (!depthOk)
        return Fail(failure, "TGA: image type " + std::to_string(hd.type) + " with " +
                                 std::to_string(d) + " bits per pixel is not supported");
    return true;
}

// The colour map, kept as blue, green, red, alpha; `alpha` tells whether it carries alpha.
bool ReadColorMap(bytes::ByteReader& r, const TgaHeader& hd, std::vector<std::uint8_t>& map,
                  bool& alpha, Failure* failure) {
    const std::uint8_t bits = hd.mapEntryBits;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return Fail(failure, "TGA: colour map entry of " + std::to_string(bits) + " bits");
    const std::size_t entryBytes = (bits + 7u) / 8;
    // Checked before the resize, so a header that claims more entries than the file holds costs no
    // memory.
    if (!r.Has(entryBytes * hd.mapLength)) return Fail(failure, "TGA: colour map cut short");
    map.resize(4 * std::size_t{hd.mapLength});
    for (std::uint32_t i = 0; i < hd.mapLength; ++i) {
        std::uint8_t* e = &map[4 * i];
        if (entryBytes == 2) {
            Expand555(r.U16LE(), e);
            e[3] = 255;
        } else {
            r.Bytes(e, entryBytes);
            if (entryBytes == 3)
                e[3] = 255;
            else
                alpha = true;
        }
    }
    return true;
}

// Run-length packets into `pixels`; data that ends early leaves the rest zero.
void DecodeRle(bytes::ByteReader& r, int pixelBytes, std::size_t count,
               std::vector<std::uint8_t>& pixels) {
    std::size_t n = 0;
    while (n < count && r.Remaining() > 0) {
        const std::uint8_t head = r.U8();
        // The low seven bits hold the length less one: 0x83 repeats one pixel 4 times and 0x02 is
        // followed by 3 separate pixels. A packet that reaches past the image is cut to the pixels
        // left.
        const std::size_t run = std::min<std::size_t>((head & 0x7F) + 1u, count - n);
        if (head & 0x80) {
            if (!r.Has(pixelBytes)) break;
            const std::uint8_t* p = r.Here();
            for (std::size_t i = 0; i < run; ++i)
                std::memcpy(&pixels[(n + i) * pixelBytes], p, pixelBytes);
            r.Skip(pixelBytes);
        } else {
            // want is the packet's full size in the file and take is what fits in both the image
            // and the remaining data. Skipping by want keeps the reader behind the packet even
            // when its tail was not stored.
            const std::size_t want = ((head & 0x7F) + 1u) * std::size_t(pixelBytes);
            const std::size_t take = std::min(run * pixelBytes, r.Remaining());
            std::memcpy(&pixels[n * pixelBytes], r.Here(), take);
            r.Skip(std::min(want, r.Remaining()));
        }
        // n moves on by the whole run even if the data ended inside it; the loop then stops since
        // nothing remains, and the pixels not reached keep the zeros from ReadPixels.
        n += run;
    }
}

// The file's pixels in its own row order and depth.
bool ReadPixels(bytes::ByteReader& r, const TgaHeader& hd, std::vector<std::uint8_t>& pixels,
                Failure* failure) {
    const std::size_t count = static_cast<std::size_t>(hd.w) * static_cast<std::size_t>(hd.h);
    // A packet of n + 1 bytes gives at most 128 pixels: refuse sizes the file cannot hold.
    if (hd.rle ? count > std::uint64_t{r.Remaining()} * 128 : count * hd.pixelBytes > r.Remaining())
        return Fail(failure, "TGA: image of " + std::to_string(hd.w) + " x " +
                                 std::to_string(hd.h) + " pixels is larger than the file holds");
    // The zero fill matters for run-length data, which may pass the check above and still end
    // early; raw data has already been found complete.
    pixels.assign(count * hd.pixelBytes, 0);
    if (hd.rle)
        DecodeRle(r, hd.pixelBytes, count, pixels);
    else
        r.Bytes(pixels.data(), pixels.size());
    return true;
}

// What the block looks like: its depth, and whether a colour-mapped file keeps its map.
struct TgaOutput {
    int bits = 0;
    bool mapFits = false;
    bool mapAlpha = false;
};

// The number of attribute (alpha) bits per pixel the descriptor gives.
int AttributeBits(const TgaHeader& hd) { return hd.descriptor & 0x0F; }

TgaOutput ChooseOutput(const TgaHeader& hd, bool mapAlpha) {
    // Colour-mapped 8-bit images whose map fits a table stay palettised.
    TgaOutput o;
    o.mapAlpha = mapAlpha;
    o.mapFits = hd.base == 1 && hd.depth == 8 && hd.mapFirst + hd.mapLength <= 256 && !mapAlpha;
    if (hd.base == 1)
        o.bits = o.mapFits ? 8 : (mapAlpha ? 32 : 24);
    else if (hd.base == 3)
        o.bits = hd.depth == 16 ? 32 : 8;  // grey with alpha becomes colour with alpha
    else if (hd.depth == 16 && AttributeBits(hd) == 1)
        o.bits = 32;  // the attribute bit is alpha
    else if (hd.depth == 32)
        o.bits = 32;
    else if (hd.depth == 24)
        o.bits = 24;
    else
        o.bits = 16;
    return o;
}

// One file pixel into the block; returns whether it carried a non-zero alpha.
bool ConvertPixel(const TgaHeader& hd, const TgaOutput& o, const std::vector<std::uint8_t>& map,
                  const std::uint8_t* p, std::uint8_t* d) {
    const int outBytes = o.bits / 8;
    if (hd.base == 1) {
        std::uint32_t index = hd.depth == 8 ? p[0] : (p[0] | (p[1] << 8));
        if (o.mapFits) {
            d[0] = static_cast<std::uint8_t>(index);
            return false;
        }
        index = index >= hd.mapFirst ? index - hd.mapFirst : hd.mapLength;
        if (index < hd.mapLength)
            std::memcpy(d, &map[4 * index], outBytes);
        else
            std::memset(d, 0, outBytes);
        return outBytes == 4 && d[3];
    }
    if (o.bits == 16) {
        d[0] = p[0];
        d[1] = p[1] & 0x7F;
        return false;
    }
    if (hd.base == 3 && hd.depth == 16) {  // grey, alpha
        d[0] = d[1] = d[2] = p[0];
        d[3] = p[1];
        return d[3] != 0;
    }
    if (hd.depth == 16) {  // x-r-g-b 1-5-5-5 with its attribute bit as alpha
        const std::uint32_t v = p[0] | (p[1] << 8);
        Expand555(v, d);
        d[3] = (v & 0x8000) ? 255 : 0;
        return d[3] != 0;
    }
    std::memcpy(d, p, outBytes);
    return outBytes == 4 && d[3];
}

// The file's pixels into the block's bottom-up rows; returns whether any alpha was non-zero.
bool ConvertPixels(const TgaHeader& hd, const TgaOutput& o, const std::vector<std::uint8_t>& map,
                   const std::vector<std::uint8_t>& pixels, std::uint8_t* dib) {
    const std::int32_t w = hd.w, h = hd.h;
    // Descriptor bit 4 means columns run right to left and bit 5 means the first row is the top
    // one. Without bit 5 the file order is the block's own order.
    const bool rightToLeft = hd.descriptor & 0x10;
    const bool topDown = hd.descriptor & 0x20;
    const auto stride = static_cast<std::size_t>(DibStride(w, o.bits));
    const int outBytes = o.bits / 8;
    std::uint8_t* bits = DibBits(dib);
    bool anyAlpha = false;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t stored = topDown ? h - 1 - y : y;  // DIB rows are bottom-up
        std::uint8_t* d = bits + static_cast<std::size_t>(stored) * stride;
        const std::uint8_t* s = &pixels[static_cast<std::size_t>(y) * w * hd.pixelBytes];
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = s + static_cast<std::size_t>(x) * hd.pixelBytes;
            std::uint8_t* px = d + static_cast<std::size_t>(rightToLeft ? w - 1 - x : x) * outBytes;
            if (ConvertPixel(hd, o, map, p, px)) anyAlpha = true;
        }
    }
    return anyAlpha;
}

// One block row as TGA pixels: indices one byte each, 16 bits with the attribute bit clear.
void FormatRow(const std::uint8_t* s, std::int32_t w, int bits, std::vector<std::uint8_t>& row) {
    // row holds exactly w * pixelBytes bytes, so copying its size leaves out the padding at the
    // end of the block row.
    if (bits == 8 || bits >= 16) {
        std::memcpy(row.data(), s, row.size());
        if (bits == 16)
            for (std::int32_t x = 0; x < w; ++x) row[2 * x + 1] &= 0x7F;
    } else {
        // The leftmost pixel sits in the highest bits: at 4 bits x = 5 takes the low half of byte
        // 2, at 1 bit x = 10 takes byte 1 shifted down by 5.
        for (std::int32_t x = 0; x < w; ++x)
            row[x] = bits == 4 ? ((x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4))
                               : ((s[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

// One row of N-byte pixels as run-length packets; packets stay within one row, as most readers
// expect. The pixel size is a constant so that comparing two pixels compiles to one load each.
template <int N>
void PackRowOf(const std::uint8_t* row, std::int32_t w, std::vector<std::uint8_t>& buf) {
    auto same = [row](std::int32_t a, std::int32_t b) {
        return std::memcmp(row + a * N, row + b * N, N) == 0;
    };
    std::int32_t x = 0;
    while (x < w) {
        // Runs are measured against the pixel at x and stop at 128, the most a packet can hold:
        // 200 equal pixels give 128 and then 72.
        std::int32_t run = 1;
        while (x + run < w && run < 128 && same(x, x + run)) ++run;
        if (run >= 2) {
            buf.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            buf.insert(buf.end(), row + x * N, row + (x + 1) * N);
            x += run;
            continue;
        }
        // A literal packet ends just before two equal neighbours, so the next round can pack them
        // as a run. A B B B becomes 0x00 A, then 0x82 B.
        std::int32_t lit = 1;
        while (x + lit < w && lit < 128 && !(x + lit + 1 < w && same(x + lit, x + lit + 1))) ++lit;
        buf.push_back(static_cast<std::uint8_t>(lit - 1));
        buf.insert(buf.end(), row + x * N, row + (x + lit) * N);
        x += lit;
    }
}

void PackRow(const std::uint8_t* row, std::int32_t w, int pixelBytes,
             std::vector<std::uint8_t>& buf) {
    switch (pixelBytes) {
        case 1:
            return PackRowOf<1>(row, w, buf);
        case 2:
            return PackRowOf<2>(row, w, buf);
        case 3:
            return PackRowOf<3>(row, w, buf);
        default:
            return PackRowOf<4>(row, w, buf);
    }
}

}  // namespace

DibPtr LoadTgaMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                     Failure* failure) {
    bytes::ByteReader r(data, size);
    TgaHeader hd;
    if (!ParseHeader(r, hd, failure) || !ValidateHeader(hd, failure)) return nullptr;
    if (!r.Skip(hd.idLength)) return Refuse(failure, "TGA: image identification cut short");
    std::vector<std::uint8_t> map;
    bool mapAlpha = false;
    if (hd.mapType == 1 && !ReadColorMap(r, hd, map, mapAlpha, failure)) return nullptr;
    std::vector<std::uint8_t> pixels;
    if (!ReadPixels(r, hd, pixels, failure)) return nullptr;
    ReportProgress(progress, 50);

    const TgaOutput o = ChooseOutput(hd, mapAlpha);
    const std::int32_t w = hd.w, h = hd.h;
    DibPtr out = o.bits == 8 ? codec::CreatePalettised(w, h, 8) : CreateDib(w, h, o.bits, 0);
    if (!out) return codec::RefuseAllocation("TGA: ", w, h, failure);
    if (hd.base == 3 && o.bits == 8) codec::FillGreyTable(DibColorTable(out.get()), 256);
    if (o.mapFits) {
        std::uint8_t* table = DibColorTable(out.get());
        for (std::uint32_t i = 0; i < hd.mapLength; ++i)
            std::memcpy(table + 4 * (hd.mapFirst + i), &map[4 * i], 3);
    }
    const bool anyAlpha = ConvertPixels(hd, o, map, pixels, out.get());
    // The fourth byte of a 32-bit pixel is alpha only when the descriptor says so; a map or an
    // image whose alpha (or attribute bit) is all zero is taken as opaque.
    const bool attributeAlpha = hd.base != 2 || hd.depth != 32 || AttributeBits(hd) != 0;
    if (o.bits == 32 && (!anyAlpha || !attributeAlpha)) {
        std::uint8_t* bits = DibBits(out.get());
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        for (std::size_t i = 0; i < count; ++i) bits[4 * i + 3] = 255;
    }
    return out;
}

bool EncodeTga(const std::uint8_t* dib, std::uint32_t flags, std::vector<std::uint8_t>& out,
               ProgressSink* progress, Failure* failure) {
    if (!dib) return Fail(failure, "TGA: no image");
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return Fail(failure, "TGA: " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels cannot be written");
    const int bits = hd.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(failure, "TGA: bit count " + std::to_string(bits) + " cannot be written");
    const bool rle = flags & kTgaRle;
    const bool bottomUp = flags & kTgaBottomUp;
    const bool mapped = bits <= 8;
    // 1- and 4-bit images are widened to one index byte per pixel, since the file is written with
    // a depth of 8 for every mapped image.
    const int pixelBytes = mapped ? 1 : bits / 8;
    const std::uint32_t entries = mapped ? DibTableEntries(hd) : 0;

    bytes::ByteWriter wr;
    wr.U8(0);
    wr.U8(mapped ? 1 : 0);
    wr.U8(static_cast<std::uint8_t>((mapped ? 1 : 2) + (rle ? 8 : 0)));
    wr.U16LE(0);
    wr.U16LE(static_cast<std::uint16_t>(entries));
    wr.U8(mapped ? 24 : 0);
    wr.U16LE(0);
    wr.U16LE(0);
    wr.U16LE(static_cast<std::uint16_t>(w));
    wr.U16LE(static_cast<std::uint16_t>(h));
    wr.U8(static_cast<std::uint8_t>(mapped ? 8 : bits));
    // The low bits announce 8 alpha bits for 32-bit pixels; without them LoadTgaMemory would take
    // the image as opaque.
    wr.U8(static_cast<std::uint8_t>((bits == 32 ? 8 : 0) | (bottomUp ? 0 : 0x20)));
    const std::uint8_t* table = DibColorTable(dib);
    // Drops the fourth byte of each table entry, to match the 24-bit entries declared above.
    for (std::uint32_t i = 0; i < entries; ++i) wr.Bytes(table + 4 * i, 3);

    const std::int64_t stride = DibStride(w, bits);
    const std::uint8_t* srcBits = DibBits(dib);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * pixelBytes);
    // A reference to the writer's own buffer: rows are appended straight behind the header, and
    // the footer follows them through wr.
    std::vector<std::uint8_t>& buf = wr.Buffer();
    buf.reserve(buf.size() + row.size() * h + (rle ? row.size() * h / 64 : 0));
    for (std::int32_t i = 0; i < h; ++i) {
        // Output row i: the top row first unless the rows go bottom-up.
        const std::int32_t y = bottomUp ? h - 1 - i : i;  // top-down picture row
        // Two flips can cancel out: in a bottom-up block of 4 rows written bottom-up, i = 0 gives
        // y = 3 and stored = 0.
        const std::int32_t stored = hd.biHeight < 0 ? y : h - 1 - y;
        const std::uint8_t* s = srcBits + static_cast<std::size_t>(stored) * stride;
        FormatRow(s, w, bits, row);
        if (!rle)
            buf.insert(buf.end(), row.begin(), row.end());
        else
            PackRow(row.data(), w, pixelBytes, buf);
        if ((i & 255) == 0) ReportProgress(progress, 100 * i / h);
    }
    // The version 2 footer without extension or developer areas.
    wr.Zeros(8);
    static const char kSignature[] = "TRUEVISION-XFILE.";
    // sizeof includes the terminating zero, which belongs to the footer: 17 characters and the
    // zero make 18 bytes, 26 with the two offsets.
    wr.Bytes(kSignature, sizeof kSignature);
    codec::AppendOutput(buf, out);
    return true;
}

}  // namespace mirabel
