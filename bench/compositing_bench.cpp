// Drawing and merging on 4096 x 4096 pixels, next to memcpy (the bandwidth of a plain copy) and
// pixman's OVER of the same mixed-alpha source (the peer). Prints ours/peer ratios at the end.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mixed_alpha.h"
#include "model/composite.h"
#include "model/picture.h"

using namespace mirabel;

namespace {

// Times the picture model's draw, scaled draw and flatten on 4096 x 4096 pixels of 4 bytes, 64 MiB
// per image. Objects and draw targets are built ahead of the timed loops, and the mixed-alpha
// source is made once and shared by several cases. While the library prints its table,
// RatioReporter stores the times by benchmark name; main then divides pairs of them, so its name
// strings have to match the functions registered below.
constexpr int kSize = 4096;

DibPtr Opaque() { return CreateFilledDib(kSize, kSize, 0x336699, 255); }

const DibPtr& MixedSource() {
    static DibPtr d = bench::MixedAlphaImage(kSize, kSize, 3);
    return d;
}

void SetBytes(benchmark::State& state) {
    // The cast comes first so that the whole product is 64-bit: one pass is 2^26 bytes, and 32
    // passes would already overflow an int.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSize * kSize * 4);
}

void BM_Memcpy(benchmark::State& state) {
    // Filling both vectors touches their pages here, so no page fault of a first write lands in
    // the timed copy.
    std::vector<std::uint32_t> a(std::size_t(kSize) * kSize, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

RefPtr<CImageObject> ObjectOf(const std::uint8_t* dib, std::uint8_t t) {
    auto b = MakeRef<CPixelBuffer>();
    b->SetDib(CopyDib(dib));
    auto o = MakeRef<CImageObject>();
    o->SetBuffer(b.get());
    o->SetVisible(true);
    o->SetTransparency(t);
    return o;
}

void DrawCase(benchmark::State& state, const std::uint8_t* src, std::uint8_t t, int zoom) {
    CPicture pic;
    auto o = ObjectOf(src, t);
    pic.objects.AddTail(o.get());
    DibPtr target = CreateFilledDib(kSize, kSize, 0xFFFFFF, 255);
    for (auto _ : state) {
        pic.Draw(target.get(), {0, 0}, zoom);
        benchmark::ClobberMemory();
    }
    if (zoom == 1) SetBytes(state);
}

void BM_DrawOpaque(benchmark::State& s) {
    static DibPtr src = Opaque();
    DrawCase(s, src.get(), 0, 1);
}
void BM_DrawMixedT0(benchmark::State& s) { DrawCase(s, MixedSource().get(), 0, 1); }
void BM_DrawMixedT100(benchmark::State& s) { DrawCase(s, MixedSource().get(), 100, 1); }
void BM_DrawMixedZoom4(benchmark::State& s) { DrawCase(s, MixedSource().get(), 0, 4); }
void BM_DrawMixedZoomMinus4(benchmark::State& s) { DrawCase(s, MixedSource().get(), 0, -4); }

void BM_DrawScaledThumbnail(benchmark::State& state) {
    DibPtr thumb = CreateFilledDib(112, 112, 0xFFFFFF, 255);
    // Fixed point with 32768 as 1: 112 * 32768 / 4096 = 896, and 4096 * 896 / 32768 gives back the
    // thumbnail's 112 pixels.
    const std::int32_t scale = 112 * 32768 / kSize;
    for (auto _ : state) {
        DrawScaled(thumb.get(), MixedSource().get(), {0, 0}, scale);
        benchmark::ClobberMemory();
    }
}

void BM_Flatten10(benchmark::State& state) {
    CPicture pic;
    std::vector<RefPtr<CImageObject>> keep;
    for (int i = 0; i < 10; ++i) {
        keep.push_back(ObjectOf(MixedSource().get(), 0));
        // Steps of (7, 5) put the last object at (63, 45), so the layers overlap almost fully
        // without lining up.
        keep.back()->SetPosition(i * 7, i * 5);
        pic.objects.AddTail(keep.back().get());
    }
    for (auto _ : state) {
        DibPtr flat = pic.Flatten(kSize, kSize);
        benchmark::DoNotOptimize(flat.get());
    }
    // Counts the bytes of one finished canvas, not of the ten layers; that canvas is created and
    // freed within each timed pass.
    SetBytes(state);
}

// The peer: pixman's OVER of the same source (premultiplied, as pixman wants) onto an opaque
// destination.
void BM_PixmanOver(benchmark::State& state) {
    std::vector<std::uint32_t> src(std::size_t(kSize) * kSize), dst(src.size(), 0xFFFFFFFF);
    const std::uint32_t* mixed = View32(MixedSource().get()).bits;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const std::uint32_t p = mixed[i], a = p >> 24;
        // Premultiplies with rounding: c = 200, a = 128 gives (25600 + 127) / 255 = 100. The
        // division binds tighter than the shift, and the quotient is at most 255, so it cannot
        // spill into the next channel.
        auto pm = [&](int sh) { return (((p >> sh) & 0xFF) * a + 127) / 255 << sh; };
        src[i] = (a << 24) | pm(16) | pm(8) | pm(0);
    }
    // pixman works directly on the vectors' memory, with strides in bytes, so src and dst have to
    // outlive the images; unref does not free the pixels.
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, src.data(), kSize * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, dst.data(), kSize * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetBytes(state);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMixedT0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMixedT100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMixedZoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMixedZoomMinus4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawScaledThumbnail)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flatten10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration so the ratios can be printed afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each value is in its benchmark's own unit: microseconds for the thumbnail, milliseconds for
    // the others. A ratio makes sense only between equal units.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows are skipped; when a benchmark repeats, the last repetition's time stays.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.seconds;
    auto ratio = [&](const char* a, const char* b, const char* what) {
        // count is asked before operator[], which would insert a zero for a benchmark that was
        // filtered out.
        if (t.count(a) && t.count(b) && t[b] > 0) std::printf("%-46s %.2f\n", what, t[a] / t[b]);
    };
    std::printf("\nBlend instruction set: %s\n", ActiveBlendIsa() == BlendIsa::Avx2   ? "AVX2"
                                                 : ActiveBlendIsa() == BlendIsa::Sse2 ? "SSE2"
                                                                                      : "scalar");
    ratio("BM_DrawMixedT0", "BM_PixmanOver", "mixed-alpha Draw / pixman OVER (goal <= 1.0)");
    ratio("BM_DrawMixedT100", "BM_PixmanOver", "mixed-alpha Draw t=100 / pixman OVER");
    ratio("BM_DrawOpaque", "BM_Memcpy", "opaque Draw / memcpy time (goal <= 2.0)");
    return 0;
}
