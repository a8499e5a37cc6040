#include "platform/codec/png_encode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/services/uninitialised_bytes.h"
#include "platform/threads/parallel_rows.h"

namespace mirabel::codec {

namespace {

constexpr std::size_t kPieceBytes = 128 * 1024;
constexpr int kLevel = 8;
constexpr std::size_t kWindow = 32 * 1024;

struct Layout {
    const PngRows& rows;
    std::size_t rowBytes;  // without the filter byte
    int pixelBytes;        // the distance of the filters' left neighbour
    bool colour;

    // Row y (top row 0) in file order: colour rows turn blue-green-red into red-green-blue.
    void Raw(std::uint32_t y, std::uint8_t* out) const {
        const std::uint8_t* in = rows.bits + std::size_t(rows.height - 1 - y) * rows.stride;
        if (!colour) {
            std::memcpy(out, in, rowBytes);
            return;
        }
        const int n = pixelBytes;
        for (std::size_t i = 0; i < rowBytes; i += n) {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            if (n == 4) out[i + 3] = in[i + 3];
        }
    }
};

// The cost the adaptive choice minimises: the bytes taken as signed, summed by magnitude.
std::uint64_t Cost(const std::uint8_t* p, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
    return sum;
}

inline std::uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<std::uint8_t>((pa <= pb && pa <= pc) ? a : pb <= pc ? b : c);
}

// Filters cur (prev is the row above, zeros for the first) into out: the filter byte then the
// row. Colour rows take whichever of the five filters gives the smallest cost, the first on a
// tie; palette rows stay unfiltered.
void FilterRow(const Layout& l, const std::uint8_t* cur, const std::uint8_t* prev,
               std::uint8_t* trial, std::uint8_t* out) {
    const std::size_t n = l.rowBytes;
    if (!l.colour) {
        out[0] = 0;
        std::memcpy(out + 1, cur, n);
        return;
    }
    const std::size_t bpp = std::size_t(l.pixelBytes);
    out[0] = 0;
    std::memcpy(out + 1, cur, n);
    std::uint64_t best = Cost(cur, n);
    auto consider = [&](std::uint8_t type) {
        const std::uint64_t c = Cost(trial, n);
        if (c < best) {
            best = c;
            out[0] = type;
            std::memcpy(out + 1, trial, n);
        }
    };
    // Sub
    for (std::size_t i = 0; i < bpp; ++i) trial[i] = cur[i];
    for (std::size_t i = bpp; i < n; ++i) trial[i] = std::uint8_t(cur[i] - cur[i - bpp]);
    consider(1);
    // Up
    for (std::size_t i = 0; i < n; ++i) trial[i] = std::uint8_t(cur[i] - prev[i]);
    consider(2);
    // Average
    for (std::size_t i = 0; i < bpp; ++i) trial[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
    for (std::size_t i = bpp; i < n; ++i)
        trial[i] = std::uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
    consider(3);
    // Paeth
    for (std::size_t i = 0; i < bpp; ++i) trial[i] = std::uint8_t(cur[i] - Paeth(0, prev[i], 0));
    for (std::size_t i = bpp; i < n; ++i)
        trial[i] = std::uint8_t(cur[i] - Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
    consider(4);
}

struct Piece {
    std::vector<std::uint8_t> data;  // raw deflate, sync-flushed unless it is the last
    std::uint32_t adler = 1;
    std::size_t inputBytes = 0;
    bool ok = false;
};

// Filters rows [first, last) with the rows that precede them up to the window, and deflates
// the piece primed with what those rows filter to.
void EncodePiece(const Layout& l, std::uint32_t first, std::uint32_t last, bool final,
                 UninitialisedBytes& scratch, Piece& piece) {
    const std::size_t lineBytes = l.rowBytes + 1;
    const auto windowRows = static_cast<std::uint32_t>((kWindow + lineBytes - 1) / lineBytes);
    const std::uint32_t from = first > windowRows ? first - windowRows : 0;
    try {
        UninitialisedBytes filtered(std::size_t(last - from) * lineBytes);
        std::vector<std::uint8_t> rowA(l.rowBytes, 0), rowB(l.rowBytes, 0), trial(l.rowBytes);
        std::uint8_t* prev = rowA.data();
        std::uint8_t* cur = rowB.data();
        if (from > 0) l.Raw(from - 1, prev);
        for (std::uint32_t y = from; y < last; ++y) {
            l.Raw(y, cur);
            FilterRow(l, cur, prev, trial.data(),
                      filtered.data() + std::size_t(y - from) * lineBytes);
            std::swap(prev, cur);
        }
        const std::size_t dictBytes = std::min(kWindow, std::size_t(first - from) * lineBytes);
        const std::uint8_t* input = filtered.data() + std::size_t(first - from) * lineBytes;
        const std::size_t inputBytes = std::size_t(last - first) * lineBytes;

        z_stream z{};
        // Level 8 with the most memory: smaller files than the default level for about twice
        // its time, which the pool more than makes up. Filtered colour rows compress best with
        // the strategy made for them; unfiltered palette indices with the default one.
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 9,
                         l.colour ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        if (dictBytes > 0)
            deflateSetDictionary(&z, input - dictBytes, static_cast<uInt>(dictBytes));
        // Deflated into the band's scratch buffer and kept at its exact size, so that the
        // pieces waiting to be joined hold no more than the compressed stream.
        scratch.resize(deflateBound(&z, static_cast<uLong>(inputBytes)) + 64);
        z.next_in = const_cast<Bytef*>(input);
        z.avail_in = static_cast<uInt>(inputBytes);
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        const int rc = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
        const bool done = final ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
        piece.data.assign(scratch.begin(), scratch.end() - z.avail_out);
        deflateEnd(&z);
        if (!done) return;
        piece.adler = static_cast<std::uint32_t>(adler32(1, input, static_cast<uInt>(inputBytes)));
        piece.inputBytes = inputBytes;
        piece.ok = true;
    } catch (const std::bad_alloc&) {
        piece.ok = false;
    }
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// A chunk: length, type, the parts of its data one after the other, CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
    std::size_t length = 0;
    for (const auto& [p, n] : parts) length += n;
    Put32(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    for (const auto& [p, n] : parts) out.insert(out.end(), p, p + n);
    Put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool EncodePngRows(const PngRows& rows, std::vector<std::uint8_t>& out, ProgressSink* progress) {
    const bool colour = rows.colorType != 3;
    const int pixelBytes = rows.colorType == 6 ? 4 : 3;
    const std::size_t rowBytes =
        colour ? std::size_t(rows.width) * pixelBytes
               : (std::size_t(rows.width) * std::size_t(rows.bitDepth) + 7) / 8;
    if (rows.width == 0 || rows.height == 0 || !rows.bits) return false;
    const Layout layout{rows, rowBytes, pixelBytes, colour};
    const std::size_t lineBytes = rowBytes + 1;
    const auto pieceRows =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kPieceBytes / lineBytes));
    const std::uint32_t pieceCount = (rows.height + pieceRows - 1) / pieceRows;
    const std::size_t base = out.size();
    try {
        std::vector<Piece> pieces(pieceCount);
        ParallelRows(
            static_cast<std::int32_t>(pieceCount),
            static_cast<std::int64_t>(std::min<std::size_t>(kPieceBytes, pieceRows * lineBytes)) *
                40,
            [&](std::int32_t first, std::int32_t last) {
                UninitialisedBytes scratch;
                for (std::int32_t i = first; i < last; ++i) {
                    const std::uint32_t top = std::uint32_t(i) * pieceRows;
                    const std::uint32_t bottom = std::min(rows.height, top + pieceRows);
                    EncodePiece(layout, top, bottom, std::uint32_t(i) + 1 == pieceCount, scratch,
                                pieces[std::size_t(i)]);
                    // The calling thread runs the first band: its share stands for all.
                    if (first == 0)
                        ReportProgress(progress, int(95 * (i + 1 - first) / (last - first)));
                }
            });
        std::uint32_t adler = 1;
        std::size_t compressed = 0;
        for (const Piece& p : pieces) {
            if (!p.ok) return false;
            adler = static_cast<std::uint32_t>(
                adler32_combine(adler, p.adler, static_cast<z_off_t>(p.inputBytes)));
            compressed += p.data.size() + 12;
        }

        static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        out.reserve(out.size() + compressed + 64 + 3 * std::size_t(rows.paletteSize));
        out.insert(out.end(), kSignature, kSignature + 8);
        std::uint8_t header[13];
        for (int i = 0; i < 4; ++i) {
            header[i] = std::uint8_t(rows.width >> (24 - 8 * i));
            header[4 + i] = std::uint8_t(rows.height >> (24 - 8 * i));
        }
        header[8] = std::uint8_t(rows.bitDepth);
        header[9] = std::uint8_t(rows.colorType);
        header[10] = header[11] = header[12] = 0;
        PutChunk(out, "IHDR", {{header, 13}});
        if (!colour) PutChunk(out, "PLTE", {{rows.palette, std::size_t(rows.paletteSize) * 3}});
        // zlib header: deflate with a 32 KB window, "slowest" compression (levels 7 to 9).
        static const std::uint8_t kZlibHeader[2] = {0x78, 0xDA};
        const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                         std::uint8_t(adler >> 8), std::uint8_t(adler)};
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            const bool firstPiece = i == 0, lastPiece = i + 1 == pieces.size();
            PutChunk(out, "IDAT",
                     {{kZlibHeader, firstPiece ? 2u : 0u},
                      {p.data.data(), p.data.size()},
                      {trailer, lastPiece ? 4u : 0u}});
        }
        PutChunk(out, "IEND", {});
    } catch (const std::bad_alloc&) {
        out.resize(base);
        return false;
    }
    ReportProgress(progress, 100);
    return true;
}

}  // namespace mirabel::codec
