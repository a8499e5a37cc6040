// Whole-process conversions of a 4000 x 3000 picture with our command line and with ImageMagick,
// measured in the same run on the same files. Prints each ratio ours / ImageMagick at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "platform/codec/image.h"

// Writes one synthetic picture to a scratch directory as BMP and PNG, then times child processes
// that convert it, with both programs for each case. main has to set g_dir before it calls
// MakeInputs and Register, because both turn file names into full paths through In at that moment.
// The reporter stores each run's time under its full benchmark name, and main rebuilds those names
// to form the ratios. The scratch directory is removed last, once no child needs it.
extern char** environ;

namespace {

std::filesystem::path g_dir;

// Starts args[0], looked up on PATH when it has no slash, and waits for it to end. True only for a
// normal exit with status 0, so a child killed by a signal counts as failed. args needs at least
// the program name.
bool RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string In(const char* name) { return (g_dir / name).string(); }

// A photograph-like test picture: smooth shading with fine grain, so that the codecs see the
// statistics of real images rather than flat colour or pure noise.
void MakeInputs() {
    const std::int32_t w = 4000, h = 3000;
    mirabel::DibPtr dib = mirabel::CreateDib(w, h, 24, 0);
    const auto stride = static_cast<std::size_t>(mirabel::DibStride(w, 24));
    std::uint32_t seed = 1;
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = mirabel::DibBits(dib.get()) + y * stride;
        for (std::int32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed start value gives the same
            // picture in every run. The grain comes from bits 24 to 26, since the low bits of such
            // a generator repeat quickly; it ranges from -3 to 4.
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>((seed >> 24) & 7) - 3;
            // The ramp reaches 254 at x = 3999, the bands add up to 39 and the grain up to 4, so r
            // can come to 297 and needs the clamp below.
            const int r = (x * 255 / w + (y / 7) % 40) + grain;
            const int g = (y * 255 / h + (x / 11) % 30) + grain;
            const int b = ((x + y) * 255 / (w + h)) + grain;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        }
    }
    mirabel::CImage().SaveImageFile(In("input.bmp"), dib.get(), 85, nullptr);
    mirabel::CImage().SaveImageFile(In("input.png"), dib.get(), 85, nullptr);
}

const char kMagick[] = "convert-im6.q16";

void Convert(benchmark::State& state, std::vector<std::string> args) {
    for (auto _ : state) {
        if (!RunProcess(args)) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
}

void Register() {
    const std::string ours = MIRABEL_CLI_PATH;
    struct Case {
        const char* name;
        std::vector<std::string> ours, magick;
    };
    const Case cases[] = {
        {"Bmp24ToPng",
         {ours, "--export", In("ours.png"), In("input.bmp")},
         {kMagick, In("input.bmp"), In("magick.png")}},
        {"PngToTiffLzw",
         {ours, "--export", In("ours.tif"), "--tiff-compression", "5", In("input.png")},
         {kMagick, In("input.png"), "-compress", "LZW", In("magick.tif")}},
        {"PngToTgaRle",
         {ours, "--export", In("ours.tga"), "--tga-rle", "1", In("input.png")},
         {kMagick, In("input.png"), "-compress", "RLE", In("magick.tga")}},
    };
    for (const Case& c : cases) {
        // Real time is used because the work happens in a child, whose CPU time is not charged to
        // this thread. Iterations(5) and UseRealTime also add "/iterations:5/real_time" to the
        // name, which main relies on.
        benchmark::RegisterBenchmark((std::string(c.name) + "/mirabel").c_str(), Convert, c.ours)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark((std::string(c.name) + "/imagemagick").c_str(), Convert,
                                     c.magick)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
}

// Keeps each result's wall time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // mkstemp-style template: six placeholder characters the call replaces.
    std::string templ =
        (std::filesystem::temp_directory_path() / "mirabel-bench-").string() + std::string(6, 'X');
    // mkdtemp overwrites the placeholders in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    g_dir = ::mkdtemp(buf.data());
    MakeInputs();
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"Bmp24ToPng", "PngToTiffLzw", "PngToTgaRle"}) {
        const auto a = reporter.times.find(std::string(name) + "/mirabel/iterations:5/real_time");
        const auto b =
            reporter.times.find(std::string(name) + "/imagemagick/iterations:5/real_time");
        // A case that failed or was filtered out has no entry and prints no line. A ratio of 0.50
        // would mean half of ImageMagick's time.
        if (a != reporter.times.end() && b != reporter.times.end())
            std::printf("%-14s mirabel / ImageMagick = %.2f\n", name, a->second / b->second);
    }
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    benchmark::Shutdown();
    return 0;
}
