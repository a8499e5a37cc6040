// The TIFF reader on 4000 x 3000 files of several layouts, next to libtiff's RGBA reader (which
// the reader used before it read samples itself) on the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/codec/codec.h"

namespace {

// Synthesises TIFF files with libtiff and times two decoders on them, each file held in memory so
// that disk access stays out of the timings. A benchmark name selects a Layout; File encodes it on
// first use through a temporary file and keeps the bytes for every later run. Ours passes those
// bytes straight to the reader, while LibtiffRgba wraps them in a Mem cursor served by the Mem
// callbacks. Both fetch the file before their timing loop starts, so encoding is not measured.
constexpr std::uint32_t kW = 4000, kH = 3000;

// The writer handles bits of 8 or 16 only, since it stores whole bytes. Orientation is the TIFF
// tag value; it changes the tag alone, and the stored rows stay kW x kH.
struct Layout {
    std::uint16_t photometric, bits, spp, compression, orientation;
    bool planar, tiled;
};

// A photo-like picture: smooth gradients with a little grain, so that LZW and Deflate do about
// what they do on photographs.
std::uint32_t Sample(std::uint32_t x, std::uint32_t y, int s, std::uint32_t max) {
    // The shift leaves the top three bits of the hash, so grain is 0 to 7 and adds at most 21 to
    // the gradient.
    const std::uint32_t grain = (x * 2654435761u ^ y * 40503u ^ s * 977u) >> 29;
    const std::uint32_t v = (x * (3 + s) + y * (5 - s) + grain * 3) % 1024;
    // v is at most 1023, so the result spans 0 to max; even with the 16-bit max, 1023 * 65535
    // still fits in 32 bits.
    return v * max / 1023;
}

std::vector<std::uint8_t> Write(const Layout& l) {
    std::string name =
        (std::filesystem::temp_directory_path() / "mirabel-tiff-bench-XXXXXX").string();
    // mkstemp replaces the X characters in place, so it needs a writable, zero-terminated copy of
    // the name.
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    const int fd = mkstemp(path.data());
    if (fd < 0) std::abort();
    close(fd);
    TIFF* t = TIFFOpen(path.data(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, l.orientation);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // The fourth RGB sample has to be declared as alpha, after the sample count is set. In the
    // CMYK layout all four samples are inks, so nothing extra is declared.
    if (l.spp == 4 && l.photometric == PHOTOMETRIC_RGB) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const std::uint32_t max = (1u << l.bits) - 1;
    // Interleaved RGB gives planes 1 and per 3, one pass with three samples per pixel; planar RGBA
    // gives planes 4 and per 1, one pass for each channel.
    const unsigned planes = l.planar ? l.spp : 1, per = l.planar ? 1 : l.spp;
    // Positions beyond the picture become 0, because edge tiles are stored at full size. The last
    // tile column starts at 3840, so only its first 160 columns hold picture samples.
    const auto put = [&](std::uint8_t* out, std::uint32_t x, std::uint32_t y, int s) {
        const std::uint32_t v = x < kW && y < kH ? Sample(x, y, s, max) : 0;
        if (l.bits == 16)
            reinterpret_cast<std::uint16_t*>(out)[0] = static_cast<std::uint16_t>(v);
        else
            *out = static_cast<std::uint8_t>(v);
    };
    const unsigned bytes = l.bits / 8;
    if (l.tiled) {
        const std::uint32_t tile = 256;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
        std::vector<std::uint8_t> buf(std::size_t{tile} * tile * per * bytes);
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y0 = 0; y0 < kH; y0 += tile)
                for (std::uint32_t x0 = 0; x0 < kW; x0 += tile) {
                    for (std::uint32_t r = 0; r < tile; ++r)
                        for (std::uint32_t x = 0; x < tile; ++x)
                            for (unsigned s = 0; s < per; ++s)
                                put(&buf[((std::size_t{r} * tile + x) * per + s) * bytes], x0 + x,
                                    y0 + r, static_cast<int>(l.planar ? p : s));
                    TIFFWriteTile(t, buf.data(), x0, y0, 0, static_cast<tsample_t>(p));
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
        std::vector<std::uint8_t> row(std::size_t{kW} * per * bytes);
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < kH; ++y) {
                for (std::uint32_t x = 0; x < kW; ++x)
                    for (unsigned s = 0; s < per; ++s)
                        put(&row[(std::size_t{x} * per + s) * bytes], x, y,
                            static_cast<int>(l.planar ? p : s));
                TIFFWriteScanline(t, row.data(), y, static_cast<tsample_t>(p));
            }
    }
    // Closing writes out the remaining data and the directory, so it must come before the file is
    // read back.
    TIFFClose(t);
    std::ifstream f(path.data(), std::ios::binary);
    std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(f), {}};
    std::remove(path.data());
    return out;
}

// The cache looks at the name alone: a second layout under a used name would get the first one's
// bytes. Returned references stay valid because map insertions do not move existing entries.
const std::vector<std::uint8_t>& File(const std::string& name, const Layout& l) {
    static std::map<std::string, std::vector<std::uint8_t>> files;
    auto it = files.find(name);
    if (it == files.end()) it = files.emplace(name, Write(l)).first;
    return it->second;
}

const std::map<std::string, Layout>& Layouts() {
    static const std::map<std::string, Layout> layouts = {
        {"rgb8_lzw_strips", {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 1, false, false}},
        {"rgb8_lzw_orientation6", {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 6, false, false}},
        {"rgba16_deflate_tiled_planar",
         {PHOTOMETRIC_RGB, 16, 4, COMPRESSION_ADOBE_DEFLATE, 1, true, true}},
        {"cmyk8_lzw_strips", {PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_LZW, 1, false, false}},
    };
    return layouts;
}

// The dib is created and destroyed within each iteration, so its allocation counts here, whereas
// the peer reuses one raster.
void Ours(benchmark::State& state, const char* name) {
    const auto& bytes = File(name, Layouts().at(name));
    for (auto _ : state) {
        mirabel::DibPtr dib = mirabel::LoadTiffMemory(bytes.data(), bytes.size());
        if (!dib) state.SkipWithError("not read");
        benchmark::DoNotOptimize(dib.get());
    }
}

struct Mem {
    const std::vector<std::uint8_t>* bytes;
    toff_t pos;
};
// Cuts the request to what is left: with 10 bytes remaining, a request for 16 copies 10 and
// returns 10.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<Mem*>(h);
    const toff_t left = m->bytes->size() - std::min<toff_t>(m->pos, m->bytes->size());
    const auto take = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(n), left));
    std::copy_n(m->bytes->data() + m->pos, take, static_cast<std::uint8_t*>(buf));
    m->pos += static_cast<toff_t>(take);
    return take;
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }
// SEEK_SET starts from 0. A negative offset arrives as a large unsigned value, and the addition
// wraps it back to the intended position.
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<Mem*>(h);
    m->pos = (whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes->size() : 0) + off;
    return m->pos;
}
// The bytes belong to the cache in File, so closing has nothing to release.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<Mem*>(h)->bytes->size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

void LibtiffRgba(benchmark::State& state, const char* name) {
    const auto& bytes = File(name, Layouts().at(name));
    std::vector<std::uint32_t> raster(std::size_t{kW} * kH);
    for (auto _ : state) {
        // A new cursor each iteration starts at 0; it must outlive the TIFF handle, which keeps
        // its address until TIFFClose.
        Mem m{&bytes, 0};
        // The m in the mode turns memory mapping off, so the data comes through MemRead.
        TIFF* t = TIFFClientOpen("memory", "rm", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                 MemMap, MemUnmap);
        if (!t || !TIFFReadRGBAImageOriented(t, kW, kH, raster.data(), ORIENTATION_BOTLEFT, 0))
            state.SkipWithError("not read");
        if (t) TIFFClose(t);
        benchmark::DoNotOptimize(raster.data());
    }
}

}  // namespace

// The name serves both as the benchmark's suffix and as the key for Layouts().at, which throws if
// no such layout exists.
#define TIFF_PAIR(name)                                                  \
    BENCHMARK_CAPTURE(Ours, name, #name)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(LibtiffRgba, name, #name)->Unit(benchmark::kMillisecond)

TIFF_PAIR(rgb8_lzw_strips);
TIFF_PAIR(rgb8_lzw_orientation6);
TIFF_PAIR(rgba16_deflate_tiled_planar);
TIFF_PAIR(cmyk8_lzw_strips);

BENCHMARK_MAIN();
