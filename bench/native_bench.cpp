// A 4000 x 3000 picture with four canvas-sized objects (photo-like, flat, half-transparent,
// empty), saved and loaded in the native format and encoded and decoded as four RGBA PNGs with
// libpng at levels 1 and 6. Memory variants measure the codecs alone; the file variants add the
// file system (the native save also syncs its file before renaming it into place).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "dib/dib.h"
#include "formats/native_format.h"

namespace mirabel {
namespace {

// Compares the native format with PNG on the same four layers, both as time and as encoded size.
// Data() builds one Fixture on first use, holding the picture, its native encoding and a temporary
// folder, and each benchmark calls it before its timed loop. The PNG side runs EncodePng and
// DecodePng once per layer, with libpng reading and writing memory through small callbacks. All
// rates are based on the raw pixel bytes, so they compare directly whatever size a codec produces.
constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

DibPtr MakeLayer(int kind, std::mt19937& rng) {
    DibPtr dib = CreateDib(kWidth, kHeight, 32, 0);
    Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint32_t* row = v.Row(y);
        for (std::int32_t x = 0; x < kWidth; ++x) {
            switch (kind) {
                case 0: {  // photo-like: smooth shading with sensor noise
                    // The product of sine and cosine lies in -1 to 1, so s lies in 0 to 1.
                    const double s = 0.5 + 0.5 * std::sin(x * 0.003) * std::cos(y * 0.004);
                    auto channel = [&](double base) {
                        // Noise of -3 to 3. In dark areas the sum can fall below 0, for example 1
                        // - 3 = -2, and the clamp brings it back to 0 so that the cast cannot
                        // spill into other channels.
                        const int n = static_cast<int>(rng() % 7) - 3;
                        return static_cast<std::uint32_t>(
                            std::clamp(static_cast<int>(base * s) + n, 0, 255));
                    };
                    row[x] = 0xFF000000u | channel(230) << 16 | channel(180) << 8 | channel(120);
                    break;
                }
                case 1:  // flat colour
                    row[x] = 0xFF3366CCu;
                    break;
                case 2:  // half-transparent bands
                    // The parity of x / 40 + y / 40 makes a checkerboard of 40-pixel squares: (40,
                    // 0) gives 1 and the first colour, (40, 40) gives 2 and the second.
                    row[x] = 0x80000000u | static_cast<std::uint32_t>(
                                               ((x / 40 + y / 40) % 2) ? 0xFF8800 : 0x0044FF);
                    break;
                default:  // empty: transparent black, as CreateDib leaves it
                    break;
            }
        }
    }
    return dib;
}

struct Fixture {
    CPicture picture;
    std::vector<std::uint8_t> native;
    std::vector<std::vector<std::uint8_t>> png1, png6;
    std::filesystem::path folder;

    Fixture() {
        std::mt19937 rng(2026);
        picture.canvasWidth = kWidth;
        picture.canvasHeight = kHeight;
        for (int kind = 0; kind < 4; ++kind) {
            auto* buffer = new CPixelBuffer;
            buffer->SetDib(MakeLayer(kind, rng));
            buffer->SetName("Obj - " + std::to_string(kind + 1));
            auto* o = new CImageObject;
            o->SetBuffer(buffer);
            o->SetVisible(true);
            picture.objects.AddTail(o);
        }
        // Encoded once here as the input of BM_NativeLoadMemory.
        WritePictureMemory(picture, native, nullptr);
        folder = std::filesystem::temp_directory_path() /
                 ("mirabel-bench-native-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// libpng hands over the output piece by piece; each piece is appended to the vector registered
// with png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Memory needs no flush, but passing null would make libpng use its default, which expects a FILE.
void PngFlush(png_structp) {}

std::vector<std::uint8_t> EncodePng(const std::uint8_t* dib, int level) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, and the caller then gets an empty
    // vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Pixels are 0xAARRGGBB words, which a little-endian machine stores as B, G, R, A, while PNG
    // wants R, G, B, A. This must be set before the first row is written.
    png_set_bgr(png);
    const ConstDib32View v = ConstView32(dib);
    for (std::int32_t y = 0; y < kHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(v.Row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Read position in a buffer it does not own; the buffer must outlive the decoding.
struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};
void PngRead(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in DecodePng, so the copy never runs past
    // the buffer.
    if (s->at + n > s->bytes->size()) png_error(png, "short");
    std::memcpy(data, s->bytes->data() + s->at, n);
    s->at += n;
}

// Expects PNGs from EncodePng, since rows go straight into a kWidth by kHeight, 32-bit DIB. A
// libpng error gives null.
DibPtr DecodePng(const std::vector<std::uint8_t>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Created before setjmp, so that the DIB is still valid after an error jump and is released by
    // the return.
    DibPtr dib = CreateDib(kWidth, kHeight, 32, 0);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    PngSource src{&bytes, 0};
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_set_bgr(png);
    Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < kHeight; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(v.Row(y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return dib;
}

// Four layers of 4 * 4000 * 3000 = 48,000,000 bytes, 192,000,000 in all. Starting from int64_t
// does the multiplication in 64 bits.
constexpr std::int64_t kRawBytes = std::int64_t{4} * kWidth * kHeight * 4;

void BM_NativeSaveMemory(benchmark::State& state) {
    Fixture& f = Data();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        WritePictureMemory(f.picture, out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kRawBytes);
    state.counters["out_MB"] = static_cast<double>(out.size()) / 1e6;
}

void BM_NativeLoadMemory(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        CPicture p;
        if (!ReadPictureMemory(f.native.data(), f.native.size(), p, nullptr))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.objects.Count());
    }
    state.SetBytesProcessed(state.iterations() * kRawBytes);
}

void BM_NativeSaveFile(benchmark::State& state) {
    Fixture& f = Data();
    const std::string path = (f.folder / "bench.mrb").string();
    for (auto _ : state)
        if (!WritePictureFile(path, f.picture, nullptr)) state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * kRawBytes);
}

void BM_NativeLoadFile(benchmark::State& state) {
    Fixture& f = Data();
    const std::string path = (f.folder / "load.mrb").string();
    WritePictureFile(path, f.picture, nullptr);
    for (auto _ : state) {
        CPicture p;
        if (!ReadPictureFile(path, p, nullptr)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.objects.Count());
    }
    state.SetBytesProcessed(state.iterations() * kRawBytes);
}

void BM_PngEncode(benchmark::State& state) {
    Fixture& f = Data();
    const int level = static_cast<int>(state.range(0));
    std::size_t size = 0;
    for (auto _ : state) {
        // Reset each time, so the counter shows one pass over the four layers rather than the sum
        // of all iterations.
        size = 0;
        for (const auto& o : f.picture.objects) size += EncodePng(o->Buffer()->Dib(), level).size();
    }
    state.SetBytesProcessed(state.iterations() * kRawBytes);
    state.counters["out_MB"] = static_cast<double>(size) / 1e6;
}

void BM_PngDecode(benchmark::State& state) {
    Fixture& f = Data();
    const int level = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& o : f.picture.objects) files.push_back(EncodePng(o->Buffer()->Dib(), level));
    for (auto _ : state)
        for (const auto& file : files) {
            // Allocating and freeing the DIB is part of the measured time.
            DibPtr d = DecodePng(file);
            if (!d) state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(d.get());
        }
    state.SetBytesProcessed(state.iterations() * kRawBytes);
}

BENCHMARK(BM_NativeSaveMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time includes the wait for the disk, which CPU time would leave out.
BENCHMARK(BM_NativeSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeLoadMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngDecode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeLoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mirabel

BENCHMARK_MAIN();
