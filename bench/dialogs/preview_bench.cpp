// Browse previews of 4000 x 3000 JPEG, PNG and TIFF files and of a 30-frame GIF, next to Qt's
// QImageReader loading the same file (a full decode, and for JPEG the decoder's reduced-scale
// decode into the preview area; Qt reads no TIFF here); and the export preview's re-render of a
// 2000 x 2000 picture after an option change, next to the merge alone.
#include <QApplication>
#include <QImageReader>
#include <QRadioButton>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dispatch/dispatch.h"
#include "dispatch/format_rows.h"
#include "formats/dialogs/bmp_export_dialog.h"
#include "formats/dialogs/jpg_export_dialog.h"
#include "formats/dialogs/tiff_export_dialog.h"
#include "formats/gif_writer.h"
#include "model/dib_convert.h"
#include "model/picture.h"
#include "platform/codec/image.h"
#include "platform/settings/settings.h"
#include "platform/transform/transform.h"

namespace mirabel {
namespace {

// Times two things: loading a browse preview from a file, beside Qt's reader, and updating an
// export dialog after an option changes, beside the merge alone. main creates the scratch
// directory, registers the format rows and writes the input files before it runs the benchmarks.
// The file benchmarks reopen their file in every iteration. The dialog benchmarks share one
// picture from ExportPicture, keep one dialog object over the whole loop and switch between two
// settings, so that the steps keep asking for a new render.
std::filesystem::path g_dir;

// Gives a usable path only after main has set g_dir. The benchmarks are registered before main
// starts, so they carry bare file names and call this when they run.
std::string In(const char* name) { return (g_dir / name).string(); }

// Smooth shading with fine grain, like a photograph.
DibPtr Photo(std::int32_t w, std::int32_t h, std::uint32_t seed = 1) {
    DibPtr dib = CreateDib(w, h, 24, 0);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = DibBits(dib.get()) + y * stride;
        for (std::int32_t x = 0; x < w; ++x) {
            // The seed alters only the grain: pictures of the same size share their shading but
            // differ in pixels.
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>((seed >> 24) & 7) - 3;
            row[3 * x] =
                static_cast<std::uint8_t>(std::clamp((x + y) * 255 / (w + h) + grain, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(y * 255 / h + grain, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(x * 255 / w + grain, 0, 255));
        }
    }
    return dib;
}

// Fixes the last two arguments so that the function can be passed to WriteGifFile as its
// three-argument colour reducer.
DibPtr Reduce(const std::uint8_t* dib, int bitCount, int maxColors) {
    return ReduceColorQuantity(dib, bitCount, maxColors, nullptr, 0);
}

void AddObject(CPicture& p, DibPtr dib32, int x, int y) {
    auto b = MakeRef<CPixelBuffer>();
    b->SetDib(std::move(dib32));
    auto o = MakeRef<CImageObject>();
    o->SetBuffer(b.get());
    o->SetPosition(x, y);
    o->SetVisible(true);
    p.objects.AddTail(o.get());
}

void MakeInputs() {
    const DibPtr photo = Photo(4000, 3000);
    CImage codec;
    codec.SaveImageFile(In("photo.jpg"), photo.get(), 85, nullptr);
    codec.SaveImageFile(In("photo.png"), photo.get(), 85, nullptr);
    codec.SaveImageFile(In("photo.tif"), photo.get(), 5, nullptr);
    CPicture gif;
    gif.canvasWidth = 800;
    gif.canvasHeight = 600;
    // Seeds 7 to 36 give the frames different grain, so none merely repeats the one before it;
    // each covers the whole canvas.
    for (int i = 0; i < 30; ++i)
        AddObject(gif, ConvertToRgba32(Photo(800, 600, 7 + i).get(), nullptr), 0, 0);
    WriteGifFile(gif, In("frames.gif"), false, Reduce, nullptr);
}

void BrowsePreview(benchmark::State& state, const char* file) {
    CPicture scratch;
    for (auto _ : state) {
        if (!LoadPreviewImage(scratch, In(file))) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(scratch.objects.Count());
    }
}

// A new reader per iteration starts at the beginning of the file again. 160 x 120 keeps the 4:3
// shape of 4000 x 3000 and has to be set before read(). One read() returns one image, so for the
// GIF this is the first frame only.
void QtReader(benchmark::State& state, const char* file, bool scaled) {
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(In(file)));
        if (scaled) reader.setScaledSize(QSize(160, 120));
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("Qt could not read");
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(BrowsePreview, jpeg_4000x3000, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtReader, jpeg_4000x3000, "photo.jpg", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtReader, jpeg_4000x3000_scaled, "photo.jpg", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BrowsePreview, png_4000x3000, "photo.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtReader, png_4000x3000, "photo.png", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BrowsePreview, tiff_4000x3000, "photo.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BrowsePreview, gif_30_frames, "frames.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtReader, gif_30_frames, "frames.gif", false)->Unit(benchmark::kMillisecond);

// The export pane's picture: two photographs, the front one half transparent.
CPicture& ExportPicture() {
    static CPicture pic;
    // The initialiser of this static runs once, on the first call, and fills pic, which therefore
    // has to be declared above it. Later calls return the same picture.
    static const bool made = [] {
        pic.canvasWidth = pic.canvasHeight = 2000;
        AddObject(pic, ConvertToRgba32(Photo(2000, 2000).get(), nullptr), 0, 0);
        DibPtr front = ConvertToRgba32(Photo(1200, 1200, 5).get(), nullptr);
        const Dib32View v = View32(front.get());
        // Keeps the colour and sets alpha to 0x80, 128 of 255: 0xFF102030 becomes 0x80102030. The
        // 1200-pixel square at (400, 400) leaves a 400-pixel border of the opaque photograph all
        // round.
        for (std::int32_t y = 0; y < v.height; ++y)
            for (std::int32_t x = 0; x < v.width; ++x)
                v.Row(y)[x] = (v.Row(y)[x] & 0x00FFFFFFu) | 0x80000000u;
        AddObject(pic, std::move(front), 400, 400);
        return true;
    }();
    (void)made;
    return pic;
}

void MergeOnly(benchmark::State& state) {
    for (auto _ : state) {
        DibPtr canvas = ExportCanvas(ExportPicture(), 0xFFFFFF);
        benchmark::DoNotOptimize(canvas.get());
    }
}

const QString kFilter = QStringLiteral("X|*.x||");

void JpgQualityChange(benchmark::State& state) {
    AppSettings settings;
    CJpgExportDialog d(ExportPicture(), settings, kFilter, QStringLiteral(".jpg"), QString());
    int q = 50;
    for (auto _ : state) {
        // QSlider emits valueChanged only when the value differs from the current one, so
        // repeating one quality would measure nothing. The loop processes no events, so only work
        // done inside setValue counts.
        q = q == 50 ? 51 : 50;
        d.slider()->setValue(q);  // what the slider does on a key or a drag
    }
}

void BmpModeChange(benchmark::State& state, BmpColors a, BmpColors b) {
    AppSettings settings;
    CBmpExportDialog d(ExportPicture(), settings, kFilter, QStringLiteral(".bmp"), QString());
    bool flip = false;
    for (auto _ : state) {
        // The two modes take turns, starting with a, so every click after the first changes the
        // choice. The reported time is thus a mean over both modes.
        flip = !flip;
        d.Button(flip ? a : b)->click();
    }
}

void TiffCodeChange(benchmark::State& state, std::uint32_t a, std::uint32_t b) {
    AppSettings settings;
    CTiffExportDialog d(ExportPicture(), settings, kFilter, QStringLiteral(".tif"), QString());
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        d.Button(flip ? a : b)->click();
    }
}

BENCHMARK(MergeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(JpgQualityChange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BmpModeChange, true_and_high_colors, BmpColors::kTrueColors,
                  BmpColors::kHighColors)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BmpModeChange, 256_and_16_colors, BmpColors::k256Colors, BmpColors::k16Colors)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BmpModeChange, 256_and_16_grays, BmpColors::k256Grays, BmpColors::k16Grays)
    ->Unit(benchmark::kMillisecond);
// TIFF compression codes: 5 is LZW, 4 is CCITT Group 4.
BENCHMARK_CAPTURE(TiffCodeChange, lzw_and_ccitt4, 5, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mirabel

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform the user has already chosen. Qt reads the variable when
    // the application object is constructed, so it has to be set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    char templ[] = "/tmp/mirabel-bench-preview-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    mirabel::g_dir = templ;
    mirabel::RegisterFormatRows();
    mirabel::MakeInputs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(mirabel::g_dir);
    return 0;
}
