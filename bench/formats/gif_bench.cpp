// GIF decode and encode of a 2000 x 2000 8-bit image (noise and flat) next to giflib on the
// same pixels in the same run.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"

using namespace mirabel;

namespace {

// Encodes and decodes an indexed image of 4,000,000 pixels with both libraries in memory, so no
// disk access is timed. GetSource makes the noise and the flat picture once each and keeps them;
// the decoding benchmarks first turn one into a file with GiflibEncode, outside the timed loop.
// giflib reaches memory through the WriteMem and ReadMem callbacks, whose state travels in
// UserData. One of the giflib decodes also applies the colour map, so that it ends at 32-bit
// pixels.
constexpr int kSize = 2000;

// Indices top-down, and the same pixels as an 8-bit block with a 256-entry table.
struct Source {
    std::vector<std::uint8_t> indices;
    DibPtr dib;
};

const Source& GetSource(bool noise) {
    static Source sources[2];
    Source& s = sources[noise ? 1 : 0];
    // An empty dib marks a source that has not been built yet. The generator starts from 42 each
    // time, so the noise is the same in every run; the flat picture is index 17 throughout.
    if (!s.dib) {
        std::mt19937 rng(42);
        s.indices.resize(std::size_t{kSize} * kSize);
        for (auto& v : s.indices) v = noise ? static_cast<std::uint8_t>(rng()) : 17;
        s.dib = CreateDib(kSize, kSize, 8, 256);
        // Four bytes per entry, blue first. Red wraps modulo 256: i = 100 gives 300, stored as 44.
        // Blue equals i, so all 256 colours differ.
        std::uint8_t* ct = DibColorTable(s.dib.get());
        for (int i = 0; i < 256; ++i) {
            ct[4 * i] = static_cast<std::uint8_t>(i);
            ct[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
            ct[4 * i + 2] = static_cast<std::uint8_t>(i * 3);
        }
        // The block is stored bottom-up, so line y = 0 goes to row 1999. Using kSize as the stride
        // works because 2000 is a multiple of 4; a width of 2001 would be padded to 2004 bytes and
        // break this copy.
        for (int y = 0; y < kSize; ++y)
            std::memcpy(DibBits(s.dib.get()) + std::size_t(kSize - 1 - y) * kSize,
                        &s.indices[std::size_t(y) * kSize], kSize);
    }
    return s;
}

struct MemOut {
    std::vector<std::uint8_t> bytes;
};
int WriteMem(GifFileType* g, const GifByteType* data, int n) {
    auto* m = static_cast<MemOut*>(g->UserData);
    m->bytes.insert(m->bytes.end(), data, data + n);
    return n;
}
struct MemIn {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};
int ReadMem(GifFileType* g, GifByteType* data, int n) {
    auto* m = static_cast<MemIn*>(g->UserData);
    // pos never passes the size, so the subtraction cannot wrap. At the end k is short or 0, which
    // giflib takes as a failed read.
    const std::size_t k =
        std::min<std::size_t>(static_cast<std::size_t>(n), m->bytes->size() - m->pos);
    std::memcpy(data, m->bytes->data() + m->pos, k);
    m->pos += k;
    return static_cast<int>(k);
}

std::vector<std::uint8_t> GiflibEncode(const Source& s) {
    MemOut out;
    int err = 0;
    GifFileType* g = EGifOpen(&out, WriteMem, &err);
    GifColorType colors[256];
    const std::uint8_t* ct = DibColorTable(s.dib.get());
    for (int i = 0; i < 256; ++i) colors[i] = {ct[4 * i + 2], ct[4 * i + 1], ct[4 * i]};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(g, kSize, kSize, 8, 0, map);
    // No local colour map, so the image uses the one given to the screen descriptor. giflib
    // expects the screen, the image and then its lines, in this order.
    EGifPutImageDesc(g, 0, 0, kSize, kSize, false, nullptr);
    for (int y = 0; y < kSize; ++y)
        EGifPutLine(g, const_cast<GifPixelType*>(&s.indices[std::size_t(y) * kSize]), kSize);
    // Closing writes the end of the file, so out.bytes is complete only after it.
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    return out.bytes;
}

std::vector<std::uint8_t> OurEncode(const Source& s) {
    std::vector<std::uint8_t> out;
    EncodeGifImage(s.dib.get(), nullptr, GifWriteOptions{}, out, nullptr);
    return out;
}

void BM_GifEncode_Ours(benchmark::State& st) {
    const Source& s = GetSource(st.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : st) bytes = OurEncode(s).size();
    st.counters["file_bytes"] = static_cast<double>(bytes);
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}
void BM_GifEncode_Giflib(benchmark::State& st) {
    const Source& s = GetSource(st.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : st) bytes = GiflibEncode(s).size();
    st.counters["file_bytes"] = static_cast<double>(bytes);
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}

// Both decoders read the same file, written by giflib.
void BM_GifDecode_Ours32(benchmark::State& st) {
    const auto file = GiflibEncode(GetSource(st.range(0) != 0));
    for (auto _ : st) {
        CPicture p;
        benchmark::DoNotOptimize(ReadGifMemory(file.data(), file.size(), p, nullptr));
    }
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}
void BM_GifDecode_Ours8(benchmark::State& st) {
    const auto file = GiflibEncode(GetSource(st.range(0) != 0));
    for (auto _ : st) {
        CGifReader r;
        r.OpenMemory(file.data(), file.size());
        RefPtr<CImageObject> o;
        std::uint8_t cf, imf;
        std::uint16_t delay;
        int ti;
        benchmark::DoNotOptimize(r.ReadNextImage(o, cf, imf, delay, ti, true, nullptr));
    }
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}
void BM_GifDecode_GiflibSlurp(benchmark::State& st) {
    const auto file = GiflibEncode(GetSource(st.range(0) != 0));
    for (auto _ : st) {
        // A new MemIn starts at byte 0 again. DGifCloseFile releases what DGifSlurp stored, so the
        // release is timed as well.
        MemIn in{&file, 0};
        int err = 0;
        GifFileType* g = DGifOpen(&in, ReadMem, &err);
        benchmark::DoNotOptimize(DGifSlurp(g));
        DGifCloseFile(g, &err);
    }
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}

// giflib's decode followed by what a program does to get the same 32-bit pixels: the colour
// map applied to every index, into a new image.
void BM_GifDecode_GiflibSlurpToRgba(benchmark::State& st) {
    const auto file = GiflibEncode(GetSource(st.range(0) != 0));
    for (auto _ : st) {
        MemIn in{&file, 0};
        int err = 0;
        GifFileType* g = DGifOpen(&in, ReadMem, &err);
        DGifSlurp(g);
        const SavedImage& im = g->SavedImages[0];
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
        std::uint32_t palette[256];
        // Filling all 256 entries keeps every possible index byte in range; entries past
        // ColorCount repeat colour 0. Index 1 has blue 1, green 254 and red 3, giving 0xFF03FE01.
        for (int i = 0; i < 256; ++i) {
            const GifColorType& c = map->Colors[i < map->ColorCount ? i : 0];
            palette[i] =
                0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
        const std::size_t n = std::size_t{kSize} * kSize;
        auto* rgba = static_cast<std::uint32_t*>(std::calloc(n, 4));
        for (std::size_t i = 0; i < n; ++i) rgba[i] = palette[im.RasterBits[i]];
        benchmark::DoNotOptimize(rgba);
        std::free(rgba);
        // im and map point into g, so it is closed only after the pixels are converted.
        DGifCloseFile(g, &err);
    }
    st.SetItemsProcessed(st.iterations() * kSize * kSize);
}

}  // namespace

// Argument: 0 flat, 1 noise.
BENCHMARK(BM_GifEncode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncode_Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_Ours32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_Ours8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_GiflibSlurp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_GiflibSlurpToRgba)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// As the program does at start: image-sized blocks stay in the heap between allocations, so
// that a decode measures decoding rather than the kernel handing out fresh pages.
int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // Free space at the top of the heap goes back to the kernel only beyond 1 << 30 bytes, 1 GiB;
    // one 32-bit image here takes 16,000,000 bytes.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
