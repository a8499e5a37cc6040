#include "platform/codec/tiff_strips.h"

#include <tiffio.h>

#include <algorithm>
#include <new>

#include "platform/codec/tiff_handle.h"
#include "platform/services/uninitialised_bytes.h"
#include "platform/threads/parallel_rows.h"

namespace mirabel::codec {

namespace {

// Frees a handle without writing its directory: only the strip's bytes are wanted.
struct TiffCleanup {
    void operator()(TIFF* t) const { TIFFCleanup(t); }
};

// The horizontal predictor over 8-bit rows of `samples` samples a pixel, in place: every sample
// less the one a pixel to its left, right to left. libtiff's own predictor would first copy the
// whole strip; the encoder given the differences without a predictor writes the same bytes.
void DifferenceRows(std::uint8_t* rows, std::size_t lineBytes, std::uint32_t count,
                    std::uint16_t samples) {
    for (std::uint32_t y = 0; y < count; ++y) {
        std::uint8_t* line = rows + lineBytes * y;
        for (std::size_t i = lineBytes; i-- > samples;)
            line[i] = static_cast<std::uint8_t>(line[i] - line[i - samples]);
    }
}

// Encodes one strip into out: the file in memory, of which strip.offset onwards is the strip.
struct EncodedStrip {
    std::vector<std::uint8_t> file;
    std::size_t offset = 0, size = 0;
};

bool EncodeStrip(const TiffStripFormat& format, std::uint32_t top, std::uint32_t rows,
                 const TiffRowSource& row, UninitialisedBytes& raw, EncodedStrip& out) {
    const std::uint16_t samples = format.alpha ? 4 : 3;
    const std::size_t lineBytes = std::size_t(format.width) * samples;
    raw.resize(lineBytes * rows);
    for (std::uint32_t y = 0; y < rows; ++y) row(top + y, raw.data() + lineBytes * y);
    DifferenceRows(raw.data(), lineBytes, rows, samples);

    // The strip's bytes land in the strip's own buffer, with room for what photographs usually
    // compress to; rows that compress less make it grow.
    out.file.clear();
    out.file.reserve(raw.size() / 2 + 4096);
    TiffMemoryFile file;
    file.grow = &out.file;
    const TiffErrors errors;
    std::unique_ptr<TIFF, TiffCleanup> tif(OpenTiffMemory(file, "w", errors));
    if (!tif) return false;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, format.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, format.compression);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (format.alpha) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
    if (TIFFWriteEncodedStrip(t, 0, raw.data(), static_cast<tmsize_t>(raw.size())) < 0)
        return false;
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
        TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || !offsets || !counts)
        return false;
    if (offsets[0] > out.file.size() || counts[0] > out.file.size() - offsets[0]) return false;
    out.offset = static_cast<std::size_t>(offsets[0]);
    out.size = static_cast<std::size_t>(counts[0]);
    return true;
}

}  // namespace

bool EncodeTiffStrips(const TiffStripFormat& format, const TiffRowSource& row,
                      const TiffStripSink& put) {
    if (format.width == 0 || format.height == 0 || format.rowsPerStrip == 0) return false;
    const std::uint32_t count = (format.height + format.rowsPerStrip - 1) / format.rowsPerStrip;
    // A wave of strips at a time: enough for every thread, little to hold.
    constexpr std::uint32_t kWave = 24;
    std::vector<EncodedStrip> strips(std::min(count, kWave));
    std::vector<char> ok(strips.size(), 0);
    const std::int64_t cost =
        std::int64_t{format.width} * format.rowsPerStrip * (format.alpha ? 4 : 3) * 30;
    for (std::uint32_t wave = 0; wave < count; wave += kWave) {
        const std::uint32_t n = std::min(kWave, count - wave);
        std::fill(ok.begin(), ok.end(), 0);
        ParallelRows(
            static_cast<std::int32_t>(n), cost, [&](std::int32_t first, std::int32_t last) {
                UninitialisedBytes raw;
                for (std::int32_t i = first; i < last; ++i) {
                    const std::uint32_t top = (wave + std::uint32_t(i)) * format.rowsPerStrip;
                    const std::uint32_t rows = std::min(format.rowsPerStrip, format.height - top);
                    try {
                        ok[std::size_t(i)] =
                            EncodeStrip(format, top, rows, row, raw, strips[std::size_t(i)]);
                    } catch (const std::bad_alloc&) {
                        ok[std::size_t(i)] = 0;
                    }
                }
            });
        for (std::uint32_t i = 0; i < n; ++i)
            if (!ok[i] || !put(wave + i, strips[i].file.data() + strips[i].offset, strips[i].size))
                return false;
    }
    return true;
}

}  // namespace mirabel::codec
