// The selected area on a 4000 x 3000 photograph-like picture (smooth shading with sensor
// noise): one magic-wand click at Similarity 32, connected and anywhere (the flattening it
// starts with is measured alone as its peer); the outline figure of that wand region at zoom
// 1, 4 and -4; Invert of the region; Copy and Paste of a 4000 x 3000 object through the
// clipboard block and through QClipboard, next to the native format's save and load of the
// same object. Goals: each wand click and figure under 100 ms, the round trip under 300 ms.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>
#include <random>

#include "document/clipboard_exchange.h"
#include "formats/clipboard_block.h"
#include "formats/native_format.h"
#include "view/selection_figure.h"
#include "view/tools/wand_fill.h"

namespace mirabel {
namespace {

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

DibPtr Photo() {
    std::mt19937 rng(2026);
    DibPtr dib = CreateDib(kWidth, kHeight, 32, 0);
    const Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint32_t* row = v.Row(y);
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const double s = 0.5 + 0.5 * std::sin(x * 0.0015) * std::cos(y * 0.002);
            auto channel = [&](double base) {
                const int n = static_cast<int>(rng() % 9) - 4;
                return static_cast<std::uint32_t>(std::clamp(int(base * s) + n, 0, 255));
            };
            row[x] = 0xFF000000u | channel(230) << 16 | channel(180) << 8 | channel(120);
        }
    }
    return dib;
}

struct Fixture {
    CPicture picture;
    DibPtr flat;
    SelectionRegion wand;
    Fixture() {
        picture.canvasWidth = kWidth;
        picture.canvasHeight = kHeight;
        auto* buffer = new CPixelBuffer;
        buffer->SetDib(Photo());
        auto* object = new CImageObject;
        object->SetBuffer(buffer);
        object->SetVisible(true);
        picture.objects.AddTail(object);
        flat = picture.Flatten(kWidth, kHeight);
        wand = WandRegion(flat.get(), {2000, 1500}, 32, true);
    }
    const std::uint8_t* pixels() const { return picture.objects.Head()->Buffer()->Dib(); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

std::int64_t PixelCount(const SelectionRegion& r) {
    std::int64_t n = 0;
    for (const Rect& rect : r.Rects()) n += rect.Width() * rect.Height();
    return n;
}

void BM_Flatten(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(F().picture.Flatten(kWidth, kHeight));
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

void BM_WandClick(benchmark::State& state) {
    const bool connected = state.range(0) != 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        // As the tool does it: the merge is made a row at a time inside the wand.
        const SelectionRegion r =
            WandRegion(F().picture, {kWidth, kHeight}, {2000, 1500}, 32, connected);
        pixels = PixelCount(r);
        benchmark::DoNotOptimize(r);
    }
    state.counters["pixels"] = double(pixels);
    state.SetLabel(connected ? "connected" : "anywhere");
}
BENCHMARK(BM_WandClick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The fill alone, on the flattened picture.
void BM_WandFill(benchmark::State& state) {
    const bool connected = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WandRegion(F().flat.get(), {2000, 1500}, 32, connected));
    state.SetLabel(connected ? "connected" : "anywhere");
}
BENCHMARK(BM_WandFill)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Figure(benchmark::State& state) {
    const int zoom = int(state.range(0));
    bool built = false;
    for (auto _ : state) {
        SelectionFigure f = CreateFigureDIB(F().wand, zoom, 0xFFFFFF, 255);
        built = f.image != nullptr;
        benchmark::DoNotOptimize(f);
    }
    state.counters["rects"] = double(F().wand.Rects().size());
    state.SetLabel(built ? "built" : "over the figure limit: none");
}
BENCHMARK(BM_Figure)->Arg(1)->Arg(4)->Arg(-4)->Unit(benchmark::kMillisecond);

// As the view builds it: the part a 1920 x 1080 window shows of the middle of the picture and a
// window's size around it.
void BM_FigureInWindow(benchmark::State& state) {
    const int zoom = int(state.range(0));
    const std::int64_t cx = zoom > 0 ? 2000 * zoom : 2000 / -zoom;
    const std::int64_t cy = zoom > 0 ? 1500 * zoom : 1500 / -zoom;
    const Rect clip{cx - 1920 - 960, cy - 1080 - 540, cx + 1920 + 960, cy + 1080 + 540};
    bool built = false;
    for (auto _ : state) {
        SelectionFigure f = CreateFigureDIB(F().wand, zoom, 0xFFFFFF, 255, clip);
        built = f.image != nullptr;
        benchmark::DoNotOptimize(f);
    }
    state.SetLabel(built ? "built" : "none");
}
BENCHMARK(BM_FigureInWindow)->Arg(1)->Arg(4)->Arg(-4)->Unit(benchmark::kMillisecond);

void BM_Invert(benchmark::State& state) {
    const SelectionRegion canvas = SelectionRegion::FromRect({0, 0, kWidth, kHeight});
    for (auto _ : state) benchmark::DoNotOptimize(canvas.Subtracted(F().wand));
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);

void BM_ClipboardBlockRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<std::uint8_t> block = WriteClipboardBlock({{F().pixels(), 0}});
        const ClipboardRead read = ReadClipboardPictures(block.data(), block.size());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ClipboardBlockRoundTrip)->Unit(benchmark::kMillisecond);

void BM_QClipboardCopyPaste(benchmark::State& state) {
    for (auto _ : state) {
        PutOnClipboard({{F().pixels(), 0}});
        const std::vector<ClipboardItem> items = TakeClipboardItems();
        if (items.size() != 1) state.SkipWithError("nothing came back");
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_QClipboardCopyPaste)->Unit(benchmark::kMillisecond);

// Peer: the same object saved and loaded in the native format in memory.
void BM_NativeRoundTripPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        WritePictureMemory(F().picture, bytes, nullptr);
        CPicture back;
        ReadPictureMemory(bytes.data(), bytes.size(), back, nullptr);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_NativeRoundTripPeer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mirabel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    mirabel::F();  // the picture and its wand region, made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
