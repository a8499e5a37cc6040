// Layered PSD write and read of a 4000 x 3000 picture with four layers.
#include <benchmark/benchmark.h>

#include <random>

#include "formats/psd.h"

using namespace mirabel;

namespace {

// Measures encoding a layered PSD to memory and reading it back. The picture is a function-local
// static, built on the first call and shared by both benchmarks, so its cost stays outside the
// timed loops. The reader encodes its own input before timing starts, which means either benchmark
// can run alone.
const CPicture& Picture() {
    static CPicture p;
    if (p.objects.IsEmpty()) {
        p.canvasWidth = 4000;
        p.canvasHeight = 3000;
        std::mt19937 rng(7);
        for (int i = 0; i < 4; ++i) {
            DibPtr d = CreateDib(4000, 3000, 32, 0);
            Dib32View v = View32(d.get());
            // Photographic-like content: smooth gradients with some noise, partly transparent.
            for (int y = 0; y < 3000; ++y)
                for (int x = 0; x < 4000; ++x)
                    v.Row(y)[x] = (std::uint32_t((x + y) / 40 + i * 60) << 24) |
                                  (std::uint32_t(x / 16) << 16) | (std::uint32_t(y / 12) << 8) |
                                  (rng() & 7);
            auto b = MakeRef<CPixelBuffer>();
            b->SetDib(std::move(d));
            b->SetName("Obj - " + std::to_string(i + 1));
            auto o = MakeRef<CImageObject>();
            o->SetBuffer(b.get());
            o->SetVisible(true);
            p.objects.AddTail(o.get());
        }
    }
    return p;
}

void BM_PsdWrite(benchmark::State& st) {
    const CPicture& p = Picture();
    std::size_t bytes = 0;
    for (auto _ : st) {
        std::vector<std::uint8_t> out;
        EncodeLayeredPsd(p, 0xFFFFFF, out, nullptr);
        bytes = out.size();
    }
    st.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_PsdRead(benchmark::State& st) {
    std::vector<std::uint8_t> file;
    EncodeLayeredPsd(Picture(), 0xFFFFFF, file, nullptr);
    for (auto _ : st) {
        // A new picture each time starts the read from empty; its destruction is timed as well.
        CPicture q;
        benchmark::DoNotOptimize(ReadLayeredPsdMemory(q, file.data(), file.size(), nullptr));
    }
}

}  // namespace

BENCHMARK(BM_PsdWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PsdRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
