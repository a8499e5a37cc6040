// Peak memory of saving a 16384 x 16384 picture (1 GiB of pixels, the largest the program
// opens) as .mrb and as true-colour BMP, next to the peak of only holding the picture: each
// case runs in its own child process and reports the child's peak resident size. The native
// save packs a row at a time, so its peak must stay within the picture's size plus 10 %.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dispatch/dispatch.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "model/image_object.h"

namespace mirabel {
namespace {

constexpr std::int32_t kSide = 16384;
constexpr double kPictureKiB = double(kSide) * kSide * 4 / 1024;

enum class Save { None, Native, Bmp };

// The child's peak resident size in KiB, or -1 when it failed.
long PeakOfChild(Save save, const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        CPicture picture;
        picture.canvasWidth = kSide;
        picture.canvasHeight = kSide;
        DibPtr dib = CreateFilledDib(kSide, kSide, 0x00336699u, 255);
        if (!dib) ::_exit(2);
        auto* px = reinterpret_cast<std::uint32_t*>(DibBits(dib.get()));
        for (std::size_t i = 0; i < std::size_t(kSide) * kSide; i += 97) px[i] = 0xFFFFFFFFu;
        RefPtr<CImageObject> o = MakeImageObject(std::move(dib), "big");
        o->SetVisible(true);
        picture.objects.AddTail(o.get());
        bool ok = true;
        if (save == Save::Native) ok = WritePictureFile(path, picture, nullptr);
        if (save == Save::Bmp)
            ok = SaveBmp(picture, path, BmpColors::kTrueColors, nullptr, 0xFFFFFF, nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_SavePeakMemory(benchmark::State& state) {
    const auto save = static_cast<Save>(state.range(0));
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / ("mirabel-save-memory-" + std::to_string(::getpid()) +
                                     (save == Save::Bmp ? ".bmp" : ".mrb")))
                                 .string();
    long peak = -1;
    for (auto _ : state) peak = PeakOfChild(save, path);
    std::filesystem::remove(path);
    if (peak < 0) {
        state.SkipWithError("the child failed");
        return;
    }
    state.counters["peak_KiB"] = double(peak);
    state.counters["picture_KiB"] = kPictureKiB;
    state.counters["peak_per_picture"] = double(peak) / kPictureKiB;
}

// 0: holding the picture only; 1: saving it as .mrb; 2: saving it as a true-colour BMP.
BENCHMARK(BM_SavePeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace mirabel

BENCHMARK_MAIN();
