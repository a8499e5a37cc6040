// Pixel kernels on a 4000 x 3000 image, each next to the physical floor of a plain copy of the
// same pixels (memcpy into a buffer already touched, and a new block filled by CopyDib), and the
// Gaussian at size 50 next to an outside Gaussian blur process at the same sigma. A table of
// ratios follows the usual output (run with --benchmark_repetitions=N to take the fastest of N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "effects/kernels.h"
#include "platform/threads/thread_pool.h"

namespace {

using namespace mirabel;

// Both sizes feed the test image, the raw file length, the peer's -size option and the MPix/s
// column, so they can be changed here alone. One image is 12,000,000 pixels, or 48,000,000 bytes
// at four bytes a pixel.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photo-like test image: smooth gradients with noise, varied alpha.
const std::uint8_t* Source() {
    // The static is filled on the first call and then shared, so every benchmark reads the same
    // pixels and must leave them unmodified.
    static DibPtr dib = [] {
        DibPtr d = CreateDib(kWidth, kHeight, 32, 0);
        const Dib32View v = View32(d.get());
        // A fixed seed gives the same noise on each run, which keeps timings comparable between
        // runs.
        std::mt19937 rng(7);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The mask keeps five random bits in each of the four bytes. XORed in below, they
                // change a channel only in its low five bits and can't carry into the next one.
                const std::uint32_t n = rng() & 0x1F1F1F1F;
                const std::uint32_t b = (x * 255 / kWidth) & 0xFF, g = (y * 255 / kHeight) & 0xFF;
                // Alpha runs from 200 to 255 before the noise. Since the XOR leaves its top three
                // bits alone, it ends between 192 and 255, so no pixel is fully transparent.
                const std::uint32_t r = ((x + y) / 32) & 0xFF, a = 200 + (x % 56);
                v.Row(y)[x] = ((a << 24) | (r << 16) | (g << 8) | b) ^ n;
            }
        return d;
    }();
    return dib.get();
}

void SetPixels(benchmark::State& state) {
    // Items are pixels here, so the library's items-per-second figure reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
}

void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t{4} * kWidth * kHeight;
    // Filling the vector with ones writes to its pages before the loop starts, so the loop
    // measures copying and not the first touch of new memory.
    std::vector<std::uint8_t> dst(bytes, 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), DibBits(Source()), bytes);
        benchmark::DoNotOptimize(dst.data());
        // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

void BM_CopyDib(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CopyDib(Source()));
    SetPixels(state);
}

// Kernels whose benchmark takes a second argument run on that many threads (0: automatic).
template <typename F>
void RunKernel(benchmark::State& state, F kernel, int threads = 0) {
    // Builds the shared image before timing starts; otherwise the first kernel to run would be
    // charged for generating it.
    Source();
    SetWorkerThreadCount(threads);
    for (auto _ : state) {
        DibPtr out = kernel(Source());
        if (!out) state.SkipWithError("kernel returned null");
        benchmark::DoNotOptimize(out.get());
    }
    // The thread count outlives this call, so it goes back to automatic; a one-thread case would
    // otherwise slow the benchmarks after it.
    SetWorkerThreadCount(0);
    SetPixels(state);
}

// The first argument is the blur size and the second the thread count, so Args({50, 1}) is size 50
// on one thread.
void BM_Blur(benchmark::State& s) {
    RunKernel(
        s, [&](const std::uint8_t* d) { return BlurDib(d, static_cast<int>(s.range(0))); },
        static_cast<int>(s.range(1)));
}
void BM_GaussianBlur(benchmark::State& s) {
    RunKernel(
        s, [&](const std::uint8_t* d) { return GaussianBlurDib(d, static_cast<int>(s.range(0))); },
        static_cast<int>(s.range(1)));
}
void BM_Sharpen(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return SharpenDib(d, 150); });
}
void BM_Emboss(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return EmbossDib(d, 128, 1, 30); });
}
void BM_Sunspot(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return SunspotDib(d, 20, 80, 45); });
}
// The only argument here is the thread count, unlike the blurs, where it comes second.
void BM_Gray(benchmark::State& s) {
    RunKernel(
        s, [](const std::uint8_t* d) { return GrayDib(d); }, static_cast<int>(s.range(0)));
}
void BM_Negative(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return NegativeDib(d); });
}
void BM_MirrorHorizontal(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return MirrorHorizontalDib(d); });
}
void BM_MirrorVertical(benchmark::State& s) {
    RunKernel(s, [](const std::uint8_t* d) { return MirrorVerticalDib(d); });
}
void BM_Rotate(benchmark::State& s) {
    RunKernel(s,
              [&](const std::uint8_t* d) { return RotateDib(d, static_cast<int>(s.range(0)), 0); });
}

// The outside peer, as a whole process on raw RGBA files (the cheapest input and output it
// has): -gaussian-blur RADIUSxSIGMA with the radius and sigma GaussianBlurDib uses at size 50
// (r = 24, sigma = 8). A run without any operation shows what reading and writing costs it.
class PeerFiles {
public:
    PeerFiles() {
        // The process id in the name keeps two runs at the same time from overwriting each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("mirabel-kernels-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream f(In(), std::ios::binary);
        f.write(reinterpret_cast<const char*>(DibBits(Source())),
                std::streamsize{4} * kWidth * kHeight);
        // The same pixels as a 32-bit BMP, a format both programs read and write directly.
        const std::size_t dibSize = DibSize(Source());
        // The bytes not listed start as zero, which the reserved fields at offsets 6 to 9 rely on.
        std::uint8_t fileHeader[14] = {'B', 'M'};
        // Writes the value lowest byte first, as BMP requires, whatever the machine's byte order.
        // 54 at offset 10 becomes the bytes 54, 0, 0, 0.
        const auto put32 = [&](int at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                fileHeader[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put32(2, static_cast<std::uint32_t>(14 + dibSize));
        // The pixels begin after the 14-byte file header and a 40-byte info header. This holds
        // only while the DIB has a 40-byte header and no colour table.
        put32(10, 14 + 40);
        std::ofstream b(InBmp(), std::ios::binary);
        b.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
        // The DIB already holds its info header followed by the pixels, so one write completes the
        // BMP. Both streams close when the constructor ends, before any command can read the
        // files.
        b.write(reinterpret_cast<const char*>(Source()), static_cast<std::streamsize>(dibSize));
    }
    ~PeerFiles() {
        // The error code overload reports a failed removal without throwing, which matters in a
        // destructor run at program exit.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string In() const { return (dir_ / "in.rgba").string(); }
    std::string Out() const { return (dir_ / "out.rgba").string(); }
    std::string InBmp() const { return (dir_ / "in.bmp").string(); }
    std::string OutBmp() const { return (dir_ / "out.bmp").string(); }

private:
    std::filesystem::path dir_;
};

PeerFiles& Files() {
    // Created on first use, so a run filtered to the in-process kernels writes no files. The
    // directory is removed at normal exit.
    static PeerFiles files;
    return files;
}

bool HavePeer() { return std::system("command -v convert-im6.q16 >/dev/null 2>&1") == 0; }

void RunPeer(benchmark::State& state, const std::string& operation) {
    if (!HavePeer()) {
        state.SkipWithError("convert-im6.q16 not installed");
        // Once the error is set this loop runs no iterations; it only lets the library see the
        // benchmark finish.
        for (auto _ : state) {}
        return;
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    // Raw files carry no header, so -size and -depth must tell the program how to read them. The
    // command is built before the loop, which also keeps writing the input files out of the
    // timing.
    const std::string cmd = "convert-im6.q16 -size " + size + " -depth 8 rgba:'" + Files().In() +
                            "' " + operation + " rgba:'" + Files().Out() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("peer process failed");
    SetPixels(state);
}

void BM_PeerGaussianBlur50(benchmark::State& s) { RunPeer(s, "-gaussian-blur 24x8"); }
void BM_PeerReadWriteOnly(benchmark::State& s) { RunPeer(s, ""); }

// Whole processes on the same BMP file: our command line against the outside program.
void RunProcess(benchmark::State& state, const std::string& cmd) {
    // Each iteration includes starting a shell and the program, as well as its file reading and
    // writing.
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("process failed");
    SetPixels(state);
}

void BM_PeerProcessGaussianBlur50Bmp(benchmark::State& s) {
    if (!HavePeer()) {
        s.SkipWithError("convert-im6.q16 not installed");
        for (auto _ : s) {}
        return;
    }
    RunProcess(s, "convert-im6.q16 '" + Files().InBmp() + "' -gaussian-blur 24x8 '" +
                      Files().OutBmp() + "'");
}

#ifdef MIRABEL_CLI_PATH
// Built only when the build defines the program's path. Without it PrintRatios finds no such entry
// and leaves out the whole-process line.
void BM_ProcessGaussianBlur50Bmp(benchmark::State& s) {
    RunProcess(s, std::string("'") + MIRABEL_CLI_PATH + "' --export '" + Files().OutBmp() +
                      "' --effect gaussian-blur=50 '" + Files().InBmp() + "'");
}
void BM_ProcessReadWriteOnlyBmp(benchmark::State& s) {
    RunProcess(s, std::string("'") + MIRABEL_CLI_PATH + "' --export '" + Files().OutBmp() + "' '" +
                      Files().InBmp() + "'");
}
BENCHMARK(BM_ProcessGaussianBlur50Bmp)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessReadWriteOnlyBmp)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// UseRealTime also appends "/real_time" to the benchmark's name, and PrintRatios looks entries up
// by that full name. Wall time is needed because work on other threads or in child processes is
// missing from the main thread's CPU time.
BENCHMARK(BM_Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDib)->UseRealTime()->Unit(benchmark::kMillisecond);
// Sizes 3, 15 and 50 on every core, and 3 and 50 on one thread (what a small machine sees).
BENCHMARK(BM_Blur)
    ->Args({3, 0})
    ->Args({15, 0})
    ->Args({50, 0})
    ->Args({3, 1})
    ->Args({50, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur)
    ->Args({3, 0})
    ->Args({15, 0})
    ->Args({50, 0})
    ->Args({3, 1})
    ->Args({50, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emboss)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sunspot)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gray)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorHorizontal)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorVertical)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate)->Arg(45)->Arg(90)->UseRealTime()->Unit(benchmark::kMillisecond);
// The fixed count becomes part of the name, as in "BM_PeerGaussianBlur50/iterations:2/real_time".
// Changing it here without changing the lookup in PrintRatios makes the ratio silently disappear.
BENCHMARK(BM_PeerGaussianBlur50)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReadWriteOnly)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerProcessGaussianBlur50Bmp)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Console output as usual, plus the milliseconds per run of every benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the table keeps each benchmark's fastest repetition:
        // on a shared machine the other load only ever adds time.
        for (const Run& r : runs) {
            // Skips failed runs, which have no usable time, and the mean, median and similar
            // aggregate rows, which aren't measurements of their own.
            if (r.error_occurred || r.iterations <= 0 || r.run_type != Run::RT_Iteration) continue;
            // The accumulated time is in seconds over all iterations: 0.5 s over 10 iterations
            // gives 50 ms.
            const double ms = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
            const auto [it, added] = ms_.emplace(r.benchmark_name(), ms);
            if (!added) it->second = std::min(it->second, ms);
        }
    }
    // Call this after the benchmarks have run. Get returns 0 for a benchmark that was filtered out
    // or failed, so each ratio is guarded by a test for a positive time.
    void PrintRatios() const {
        const double floor = Get("BM_Memcpy/real_time");
        const double copy = Get("BM_CopyDib/real_time");
        std::printf("\n%-56s %10s %10s %10s %12s\n", "kernel", "ms", "MPix/s", "x memcpy",
                    "x CopyDib");
        for (const auto& [name, ms] : ms_) {
            // Pixels per microsecond equal megapixels per second: at 10 ms, 12,000,000 / 10,000
            // gives 1200. Without a baseline the ratio column shows 0.00.
            std::printf("%-56s %10.2f %10.1f %10.2f %12.2f\n", name.c_str(), ms,
                        kWidth * double{kHeight} / (ms * 1e3), floor > 0 ? ms / floor : 0.0,
                        copy > 0 ? ms / copy : 0.0);
        }
        // The strings are the thread argument inside the benchmark name. A ratio near 1 means the
        // box blur's cost hardly depends on its size.
        for (const char* t : {"0", "1"}) {
            const double b3 = Get(std::string("BM_Blur/3/") + t + "/real_time");
            const double b50 = Get(std::string("BM_Blur/50/") + t + "/real_time");
            if (b3 > 0 && b50 > 0)
                std::printf("box blur size 50 / size 3 (threads %s): %.2f\n", t, b50 / b3);
        }
        const double g50 = Get("BM_GaussianBlur/50/0/real_time");
        const double peer = Get("BM_PeerGaussianBlur50/iterations:2/real_time");
        const double io = Get("BM_PeerReadWriteOnly/iterations:2/real_time");
        if (g50 > 0 && peer > 0) {
            std::printf("Gaussian size 50 / outside process at sigma 8: %.3f\n", g50 / peer);
            if (io > 0 && peer > io)
                std::printf("Gaussian size 50 / outside blur without its file time: %.3f\n",
                            g50 / (peer - io));
        }
        // The iteration counts of 3 and 2 differ without harm, since the stored times are per
        // iteration. Both sides include process start and file work, so nothing is subtracted.
        const double ours = Get("BM_ProcessGaussianBlur50Bmp/iterations:3/real_time");
        const double theirs = Get("BM_PeerProcessGaussianBlur50Bmp/iterations:2/real_time");
        if (ours > 0 && theirs > 0)
            std::printf("whole process on BMP, --effect gaussian-blur=50 / outside: %.3f\n",
                        ours / theirs);
    }

private:
    double Get(const std::string& name) const {
        // Uses find because operator[] would insert an empty entry and can't be called in a const
        // method.
        const auto it = ms_.find(name);
        return it == ms_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Flags the library didn't consume stop the run here, so a mistyped option fails before any
    // long benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
