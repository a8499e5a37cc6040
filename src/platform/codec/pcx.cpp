// PCX reader (1-bit, 16-colour as 4 planes or as packed 4-bit pixels, 8-bit with the 256-colour
// palette, 24 and 32 bits as 3 or 4 planes) and writer (8-bit palettised or 24-bit, run-length
// encoded).
#include <algorithm>

#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

// ParseHeader refuses data shorter than this, and the later size arithmetic relies on it:
// subtracting the header size from the file size would wrap around otherwise.
constexpr std::size_t kHeaderSize = 128;

// Decodes `count` bytes of the run-length stream starting at `pos`; a stream that ends early
// leaves the rest zero.
void Unpack(const std::uint8_t* data, std::size_t size, std::size_t pos, bool rle,
            std::uint8_t* out, std::size_t count) {
    // The rest stays zero only because the caller passes a zeroed buffer; nothing is cleared here.
    std::size_t n = 0;
    if (!rle) {
        const std::size_t avail = pos < size ? size - pos : 0;
        std::memcpy(out, data + pos, std::min(avail, count));
        return;
    }
    while (n < count && pos < size) {
        std::uint8_t b = data[pos++];
        std::size_t run = 1;
        // Two set top bits mark a run whose length is the low six bits: C5 07 gives five bytes of
        // 7. Any other byte stands for itself.
        if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            if (pos >= size) break;
            b = data[pos++];
        }
        // A run may cross planes and lines, since the whole image is unpacked as one stream, but
        // it must not pass the end of the buffer.
        run = std::min(run, count - n);
        std::memset(out + n, b, run);
        n += run;
    }
}

// Appends one plane of one row, so runs never cross into the next call. Stretches above 63 are
// split: 100 bytes of 5 become FF 05 E5 05, that is 63 and then 37.
void PackRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = row[i];
        std::size_t run = 1;
        while (i + run < n && run < 63 && row[i + run] == b) ++run;
        // A single byte of C0 or more needs a run marker too, or Unpack would read it as a count:
        // C8 is written as C1 C8.
        if (run > 1 || (b & 0xC0) == 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(b);
        i += run;
    }
}

// The header fields the reader uses, and what they imply.
struct PcxHeader {
    std::uint8_t encoding = 0, bpp = 0, planes = 0;
    std::int32_t w = 0, h = 0;
    // The length of one plane's line, padding included.
    std::uint32_t bytesPerLine = 0;
    // Sixteen red-green-blue triples, used only for 4-bit output.
    std::uint8_t palette[48] = {};
    // This and lineBytes stay 0 until ValidateHeader works them out.
    int outBits = 0;
    // All planes of one line together, which is the distance between lines in the unpacked buffer.
    std::size_t lineBytes = 0;
};

// Reads the fields strictly in file order, so each skip keeps the later ones at their offsets. The
// sizes are not checked here; ValidateHeader must run next.
bool ParseHeader(bytes::ByteReader& r, PcxHeader& hd, Failure* failure) {
    if (r.Size() < kHeaderSize) return Fail(failure, "PCX: header cut short");
    if (r.U8() != 10) return Fail(failure, "PCX: no manufacturer byte 10");
    r.U8();  // version
    hd.encoding = r.U8();
    hd.bpp = r.U8();
    // Signed 32-bit values let the subtraction below go negative when the corners are swapped,
    // instead of wrapping to a huge size.
    const std::int32_t xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
    r.Skip(4);
    r.Bytes(hd.palette, 48);
    r.Skip(1);
    hd.planes = r.U8();
    hd.bytesPerLine = r.U16LE();
    if (!r.Ok()) return Fail(failure, "PCX: header cut short");
    if (hd.encoding > 1)
        return Fail(failure, "PCX: encoding " + std::to_string(hd.encoding) + " is not supported");
    // Both corners are inclusive: 0 to 319 is a width of 320.
    hd.w = xMax - xMin + 1;
    hd.h = yMax - yMin + 1;
    return true;
}

// The output depth for the file's bits per plane and plane count; 0 when unsupported.
int OutputBits(int bpp, int planes) {
    if (bpp == 1 && planes == 1) return 1;
    // Each plane holds one bit of the palette index.
    if (bpp == 1 && planes == 4) return 4;
    if (bpp == 4 && planes == 1) return 4;  // two pixels a byte, the left one high
    if (bpp == 8 && planes == 1) return 8;
    if (bpp == 8 && planes == 3) return 24;
    if (bpp == 8 && planes == 4) return 32;
    return 0;
}

// Runs before anything is allocated and fills in outBits and lineBytes, on which the table, the
// unpacking and the line conversion depend.
bool ValidateHeader(PcxHeader& hd, std::size_t size, Failure* failure) {
    if (!codec::CheckImageSize("PCX: ", hd.w, hd.h, failure)) return false;
    hd.outBits = OutputBits(hd.bpp, hd.planes);
    if (hd.outBits == 0)
        return Fail(failure, "PCX: " + std::to_string(hd.bpp) + " bits per pixel in " +
                                 std::to_string(hd.planes) + " planes is not supported");
    // Lines hold at least the row and, in files other programs write, at most a little padding.
    const std::uint64_t rowBytes =
        (std::uint64_t{hd.bpp} * static_cast<std::uint64_t>(hd.w) + 7) / 8;
    // The lower bound keeps ConvertLine inside its plane. At 1 bit and width 10 a row needs (10 +
    // 7) / 8 = 2 bytes, so 2 to 66 are accepted.
    if (hd.bytesPerLine < rowBytes || hd.bytesPerLine > rowBytes + 64)
        return Fail(failure, "PCX: bytes per line " + std::to_string(hd.bytesPerLine) +
                                 " for a width of " + std::to_string(hd.w));
    hd.lineBytes = std::size_t{hd.bytesPerLine} * hd.planes;
    // Every encoded byte yields at most 63 decoded ones: refuse sizes the file cannot hold.
    if (static_cast<std::uint64_t>(hd.lineBytes) * static_cast<std::uint64_t>(hd.h) >
        std::uint64_t{size - kHeaderSize} * (hd.encoding ? 63 : 1))
        return Fail(failure, "PCX: image of " + std::to_string(hd.w) + " x " +
                                 std::to_string(hd.h) + " pixels is larger than the file holds");
    return true;
}

void FillTable(const PcxHeader& hd, const std::uint8_t* data, std::size_t size,
               std::uint8_t* table) {
    if (hd.outBits == 1) {
        // Only entry 1 is written; entry 0 is black as long as the new table starts zeroed.
        table[4] = table[5] = table[6] = 255;  // black, white
    } else if (hd.outBits == 4) {
        for (int i = 0; i < 16; ++i) {
            // The file stores red first and the table blue first, so the outer two bytes swap
            // places.
            table[4 * i] = hd.palette[3 * i + 2];
            table[4 * i + 1] = hd.palette[3 * i + 1];
            table[4 * i + 2] = hd.palette[3 * i];
        }
    } else if (hd.outBits == 8) {
        // The 256-colour palette sits in the last 769 bytes behind the marker 12 (version 5).
        if (size >= kHeaderSize + 769 && data[size - 769] == 12) {
            const std::uint8_t* p = data + size - 768;
            for (int i = 0; i < 256; ++i) {
                table[4 * i] = p[3 * i + 2];
                table[4 * i + 1] = p[3 * i + 1];
                table[4 * i + 2] = p[3 * i];
            }
        } else {
            codec::FillGreyTable(table, 256);
        }
    }
}

// One decoded line (all its planes) into one block row.
void ConvertLine(const PcxHeader& hd, const std::uint8_t* line, std::uint8_t* d,
                 std::size_t stride) {
    const std::int32_t w = hd.w;
    const std::uint32_t bpl = hd.bytesPerLine;
    switch (hd.outBits) {
        case 1:
        case 8:
            // Copies the shorter of the two lengths, because the file's padding and the block's
            // can differ either way.
            std::memcpy(d, line, std::min<std::size_t>(stride, bpl));
            if (hd.outBits == 1 && (w & 7))
                d[w >> 3] &= static_cast<std::uint8_t>(0xFF00 >> (w & 7));
            break;
        case 4:
            if (hd.planes == 1) {  // packed pixels: already the block's layout
                // An odd width rounds up: 5 pixels take 3 bytes.
                std::memcpy(d, line, (static_cast<std::size_t>(w) + 1) / 2);
                break;
            }
            for (std::int32_t x = 0; x < w; ++x) {
                unsigned index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= ((line[p * bpl + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
                // Pixels are merged in with OR, so the row must start zeroed. For x = 9 the bits
                // come from byte 1, shifted by 6, and the index goes to the low half of d[4].
                d[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
            }
            break;
        default: {
            const int n = hd.outBits / 8;
            for (std::int32_t x = 0; x < w; ++x) {
                // The planes come as red, green, blue and then alpha, while the block keeps blue
                // first.
                d[n * x + 2] = line[x];
                d[n * x + 1] = line[bpl + x];
                d[n * x] = line[2 * bpl + x];
                if (n == 4) d[n * x + 3] = line[3 * bpl + x];
            }
        }
    }
}

// The 128-byte header of an 8-bit run-length file with `planes` planes.
void WriteHeader(bytes::ByteWriter& wr, std::int32_t w, std::int32_t h, int planes,
                 std::uint32_t bytesPerLine) {
    wr.U8(10);
    wr.U8(5);
    wr.U8(1);
    wr.U8(8);
    wr.U16LE(0);
    wr.U16LE(0);
    wr.U16LE(static_cast<std::uint16_t>(w - 1));
    wr.U16LE(static_cast<std::uint16_t>(h - 1));
    wr.U16LE(72);
    wr.U16LE(72);
    wr.Zeros(48);
    wr.U8(0);
    wr.U8(static_cast<std::uint8_t>(planes));
    wr.U16LE(static_cast<std::uint16_t>(bytesPerLine));
    wr.U16LE(1);  // palette info: colour
    // Pads up to 128 bytes counted from the writer's start, so the writer must be empty when the
    // header is written.
    wr.Zeros(kHeaderSize - wr.Pos());
}

// The 256-colour palette behind its marker byte, black past the table's entries.
void WritePalette(bytes::ByteWriter& wr, const std::uint8_t* table, std::uint32_t entries) {
    wr.U8(12);
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (i < entries && table) {
            wr.U8(table[4 * i + 2]);
            wr.U8(table[4 * i + 1]);
            wr.U8(table[4 * i]);
        } else {
            wr.Zeros(3);
        }
    }
}

}  // namespace

// Checks the header, creates the block and its table, unpacks all lines at once and converts them
// one by one. Pixel data that ends early still gives an image, with zeros for what is absent.
DibPtr LoadPcxMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                     Failure* failure) {
    bytes::ByteReader r(data, size);
    PcxHeader hd;
    if (!ParseHeader(r, hd, failure) || !ValidateHeader(hd, size, failure)) return nullptr;
    const std::int32_t w = hd.w, h = hd.h;
    DibPtr out = hd.outBits <= 8 ? codec::CreatePalettised(w, h, hd.outBits)
                                 : CreateDib(w, h, hd.outBits, 0);
    if (!out) return codec::RefuseAllocation("PCX: ", w, h, failure);
    FillTable(hd, data, size, DibColorTable(out.get()));

    std::vector<std::uint8_t> lines(hd.lineBytes * static_cast<std::size_t>(h));
    // Stops once the buffer is full, so a palette behind complete pixel data is not decoded as
    // pixels.
    Unpack(data, size, kHeaderSize, hd.encoding == 1, lines.data(), lines.size());
    const auto stride = static_cast<std::size_t>(DibStride(w, hd.outBits));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {
        ConvertLine(hd, lines.data() + static_cast<std::size_t>(y) * hd.lineBytes,
                    bits + static_cast<std::size_t>(h - 1 - y) * stride, stride);
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    return out;
}

// Up to 8 bits the image is written as one plane of byte indices with a palette, otherwise as
// three colour planes.
bool EncodePcx(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress,
               Failure* failure) {
    if (!dib) return Fail(failure, "PCX: no image");
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return Fail(failure, "PCX: " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels cannot be written");
    const int bits = hd.biBitCount;
    const bool palettised = bits <= 8;
    DibPtr rgb;
    if (!palettised && bits != 24) {
        rgb = codec::To24Bit(dib);
        if (!rgb) return Fail(failure, "PCX: cannot convert the image to 24 bits");
    }
    // Header, rows and table must all be read through src, since the converted copy can differ
    // from dib in layout.
    const std::uint8_t* src = rgb ? rgb.get() : dib;
    const int planes = palettised ? 1 : 3;
    // Width 5 gives 6. The extra byte stays zero, as the loops below fill only the first w bytes
    // of the line.
    const std::uint32_t bytesPerLine = static_cast<std::uint32_t>((w + 1) & ~1);  // even

    bytes::ByteWriter wr;
    WriteHeader(wr, w, h, planes, bytesPerLine);

    const std::int64_t stride = DibStride(w, palettised ? bits : 24);
    const std::uint8_t* srcBits = DibBits(src);
    const std::uint8_t* table = DibColorTable(src);
    const std::uint32_t entries = palettised ? DibTableEntries(DibHeader(src)) : 0;
    std::vector<std::uint8_t> line(bytesPerLine, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        // A negative height means the rows are already stored top down.
        const std::int32_t stored = DibHeader(src).biHeight < 0 ? y : h - 1 - y;
        const std::uint8_t* s = srcBits + static_cast<std::size_t>(stored) * stride;
        if (palettised) {
            for (std::int32_t x = 0; x < w; ++x) {
                unsigned index;
                if (bits == 8)
                    index = s[x];
                else if (bits == 4)
                    index = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
                else
                    index = (s[x >> 3] >> (7 - (x & 7))) & 1;
                line[x] = static_cast<std::uint8_t>(index);
            }
            PackRow(line.data(), bytesPerLine, wr.Buffer());
        } else {
            for (int p = 0; p < 3; ++p) {
                // Plane 0 takes offset 2, the red byte, then green and blue follow.
                for (std::int32_t x = 0; x < w; ++x) line[x] = s[3 * x + 2 - p];
                PackRow(line.data(), bytesPerLine, wr.Buffer());
            }
        }
        // Reports every 256 rows: for 600 rows that is 0, 42 and 85 percent.
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    // Must come last, because the reader looks for the marker exactly 769 bytes before the end.
    if (palettised) WritePalette(wr, table, entries);
    // The caller's buffer is first touched here, so the failures above leave it unchanged.
    codec::AppendOutput(wr.Buffer(), out);
    return true;
}

}  // namespace mirabel
