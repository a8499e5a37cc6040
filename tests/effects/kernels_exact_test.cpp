// Every kernel against the plain formula over random images, sizes, parameters and thread
// counts, byte for byte; the input block must come back untouched.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/kernel_support.h"
#include "effects/kernels.h"
#include "kernel_image.h"
#include "kernel_reference.h"
#include "support/thread_count.h"

namespace mirabel::test {
namespace {

// One draw of a case: the formula's image and the kernel call that must reproduce it.
struct Result {
    // Closures stored here capture their drawn parameters by value, because the locals of draw are
    // gone by the time the test calls fast, and it calls it several times.
    std::function<DibPtr(const std::uint8_t*)> fast;
    // Computed once, when the case is drawn, and then compared with every run of fast.
    Image reference;
    std::string params;
};

// Each case draws its parameters once and gives the same values to the kernel and the formula. A
// new entry in Cases() is picked up by both the exactness test and the refusal test.
struct KernelCase {
    const char* name;
    // The generator is passed by reference, so a draw that takes numbers from it shifts the images
    // and parameters of everything drawn later.
    std::function<Result(const Image&, std::mt19937&)> draw;
};

// Both ends are included, so Pick(rng, 0, 9) is zero about once in ten calls. lo must not exceed
// hi.
int Pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::vector<KernelCase> Cases() {
    return {
        {"BlurDib",
         [](const Image& im, std::mt19937& rng) {
             // Now and then a window wider than the dialogs offer, for the wide-sum path.
             const int size = Pick(rng, 0, 9) ? Pick(rng, 1, 50) : Pick(rng, 51, 80);
             return Result{[=](const std::uint8_t* d) { return BlurDib(d, size); },
                           RefBlur(im, size), "size " + std::to_string(size)};
         }},
        {"GaussianBlurDib",
         [](const Image& im, std::mt19937& rng) {
             const int size = Pick(rng, 1, 50);
             return Result{[=](const std::uint8_t* d) { return GaussianBlurDib(d, size); },
                           RefGaussian(im, size), "size " + std::to_string(size)};
         }},
        {"SharpenDib",
         [](const Image& im, std::mt19937& rng) {
             const int amount = Pick(rng, 0, 255);
             return Result{[=](const std::uint8_t* d) { return SharpenDib(d, amount); },
                           RefSharpen(im, amount), "amount " + std::to_string(amount)};
         }},
        {"EmbossDib",
         [](const Image& im, std::mt19937& rng) {
             // Declarators in one declaration are initialised from left to right, which fixes the
             // order of the draws; as arguments of a single call their order would be open. Both 0
             // and 360 degrees can occur.
             const int e = Pick(rng, 0, 255), w = Pick(rng, 0, 15), a = Pick(rng, 0, 360);
             return Result{[=](const std::uint8_t* d) { return EmbossDib(d, e, w, a); },
                           RefEmboss(im, e, w, a),
                           std::to_string(e) + "," + std::to_string(w) + "," + std::to_string(a)};
         }},
        {"SunspotDib",
         [](const Image& im, std::mt19937& rng) {
             const int hp = Pick(rng, 0, 100), vp = Pick(rng, 0, 100), b = Pick(rng, 0, 255);
             return Result{[=](const std::uint8_t* d) { return SunspotDib(d, hp, vp, b); },
                           RefSunspot(im, hp, vp, b),
                           std::to_string(hp) + "," + std::to_string(vp) + "," + std::to_string(b)};
         }},
        {"GrayDib",
         [](const Image& im, std::mt19937&) {
             // Without parameters nothing is taken from the generator and nothing needs capturing.
             return Result{[](const std::uint8_t* d) { return GrayDib(d); }, RefGray(im), ""};
         }},
        {"NegativeDib",
         [](const Image& im, std::mt19937&) {
             return Result{[](const std::uint8_t* d) { return NegativeDib(d); }, RefNegative(im),
                           ""};
         }},
        {"RotateDib",
         [](const Image& im, std::mt19937& rng) {
             // Right angles often: their sample positions fall exactly on half pixels.
             const int a = Pick(rng, 0, 2) ? Pick(rng, 0, 360) : 90 * Pick(rng, 0, 4);
             // The mask clears the top byte, so kernel and formula both receive a fill of the form
             // 0x00xxxxxx.
             const std::uint32_t fill = rng() & 0xFFFFFF;
             return Result{[=](const std::uint8_t* d) { return RotateDib(d, a, fill); },
                           RefRotate(im, a, fill), "angle " + std::to_string(a)};
         }},
        {"MirrorHorizontalDib",
         [](const Image& im, std::mt19937&) {
             return Result{[](const std::uint8_t* d) { return MirrorHorizontalDib(d); },
                           RefMirrorHorizontal(im), ""};
         }},
        {"MirrorVerticalDib",
         [](const Image& im, std::mt19937&) {
             return Result{[](const std::uint8_t* d) { return MirrorVerticalDib(d); },
                           RefMirrorVertical(im), ""};
         }},
    };
}

using ThreadCount = ScopedThreadCount;

// Scoped switch for the vector paths. The destructor always turns wide vectors back on instead of
// restoring an earlier setting, so an inner guard would end the effect of an outer
// WideVectors(false). Being a destructor, it also runs when a failed ASSERT leaves the test early.
class WideVectors {
public:
    explicit WideVectors(bool allow) { kernels::AllowWideVectors(allow); }
    ~WideVectors() { kernels::AllowWideVectors(true); }
};

// Degenerate shapes first (single rows and columns, two-pixel sides), then random ones, then a
// few large enough that the automatic thread count splits them.
std::vector<std::pair<int, int>> Sizes(std::mt19937& rng) {
    // The exactness test picks the image kind by the parity of the index in this list: 1x1 at
    // index 0 gets random pixels, 203x157 at index 21 gets flat tiles. Inserting a shape swaps the
    // kind for all that follow it.
    std::vector<std::pair<int, int>> s = {{1, 1}, {1, 9}, {9, 1}, {2, 7}, {7, 2}, {2, 2}, {3, 3}};
    for (int i = 0; i < 14; ++i) s.emplace_back(Pick(rng, 1, 70), Pick(rng, 1, 70));
    s.emplace_back(203, 157);
    s.emplace_back(61, 301);
    s.emplace_back(512, 260);
    s.emplace_back(100, 90);
    return s;
}

TEST(KernelExactness, OptimisedPathsEqualTheFormulaForAnyThreadCount) {
    // One fixed seed feeds sizes, images and parameters in turn, so adding a case or a size
    // changes the later draws as well.
    std::mt19937 rng(20261218);
    const auto sizes = Sizes(rng);
    for (const KernelCase& kc : Cases()) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto [w, h] = sizes[i];
            const Image im = i % 2 ? TiledImage(rng, w, h) : RandomImage(rng, w, h);
            const DibPtr dib = ToDib(im);
            const std::size_t bytes = DibSize(dib.get());
            // The copy starts at the header, so a change there is noticed as well as one in the
            // pixels.
            const std::vector<std::uint8_t> before(dib.get(), dib.get() + bytes);
            // Drawn outside the loop below: all settings share one set of parameters, and a
            // difference between them can only come from threads or vector paths.
            const Result r = kc.draw(im, rng);
            // Thread counts, and the baseline vector paths beside the widest the processor has.
            for (const auto& [threads, wide] : {std::pair{0, true},
                                                {1, true},
                                                {2, true},
                                                {3, true},
                                                {7, true},
                                                {1, false},
                                                {3, false}}) {
                const ThreadCount tc(threads);
                const WideVectors wv(wide);
                SCOPED_TRACE(std::string(kc.name) + " " + std::to_string(w) + "x" +
                             std::to_string(h) + " threads " + std::to_string(threads) +
                             (wide ? "" : " baseline vectors") + " " + r.params);
                const DibPtr fast = r.fast(dib.get());
                // A null result must end the test here, since the next lines read its header.
                ASSERT_TRUE(fast);
                // The same header as any new 32-bit block of that size.
                const DibPtr plain = CreateDib(DibWidth(fast.get()), DibHeight(fast.get()), 32, 0);
                // The plain block takes its size from the result itself, so this checks the other
                // header fields; the dimensions are compared with the reference further down.
                EXPECT_EQ(std::memcmp(fast.get(), plain.get(), sizeof(BitmapInfoHeader)), 0);
                EXPECT_TRUE(std::memcmp(before.data(), dib.get(), bytes) == 0) << "input changed";
                const Image got = FromDib(fast.get());
                // Compared with the reference, not with w and h, because a rotated image may have
                // another size. This has to precede the scan, which is bounded by got.px.size()
                // alone.
                ASSERT_EQ(got.width, r.reference.width);
                ASSERT_EQ(got.height, r.reference.height);
                // Index of the first differing pixel, or the pixel count if there is none. At
                // width 203, index 500 is reported as x 94, y 2.
                std::size_t first = 0;
                while (first < got.px.size() && got.px[first] == r.reference.px[first]) ++first;
                // The streamed message is evaluated only on failure, when first is a valid index;
                // on success px[first] would lie past the end.
                ASSERT_EQ(first, got.px.size())
                    << "first difference at x " << first % got.width << " y " << first / got.width
                    << ": " << std::hex << got.px[first] << " instead of " << r.reference.px[first];
            }
        }
    }
}

// The command line's in-place kernels write the copying kernels' bytes over their own block,
// for any shape and thread count, and refuse what the copying kernels refuse.
TEST(KernelExactness, InPlaceKernelsGiveTheCopyingKernelsBytes) {
    // Plain function pointers are enough here, as these kernels take nothing but the block.
    struct Pair {
        const char* name;
        DibPtr (*copying)(const std::uint8_t*);
        bool (*inPlace)(std::uint8_t*);
    };
    const Pair pairs[] = {{"gray", &GrayDib, &GrayDibInPlace},
                          {"negative", &NegativeDib, &NegativeDibInPlace},
                          {"mirror horizontal", &MirrorHorizontalDib, &MirrorHorizontalDibInPlace},
                          {"mirror vertical", &MirrorVerticalDib, &MirrorVerticalDibInPlace}};
    std::mt19937 rng(20270102);
    const auto sizes = Sizes(rng);
    for (const Pair& p : pairs) {
        for (const auto& [w, h] : sizes) {
            const DibPtr dib = ToDib(RandomImage(rng, w, h));
            // The yardstick is the copying kernel, which the test above ties to the formula. It
            // runs before any thread count is set.
            const DibPtr expected = p.copying(dib.get());
            ASSERT_TRUE(expected);
            for (const int threads : {1, 3, 7}) {
                SCOPED_TRACE(std::string(p.name) + " " + std::to_string(w) + "x" +
                             std::to_string(h) + " threads " + std::to_string(threads));
                const ThreadCount tc(threads);
                // Every run needs a fresh copy, because the kernel overwrites its block: mirroring
                // the same block a second time would bring back the original image.
                DibPtr block = CopyDib(dib.get());
                ASSERT_TRUE(p.inPlace(block.get()));
                // Equal sizes must be established first, since memcmp reads that many bytes from
                // both blocks.
                ASSERT_EQ(DibSize(block.get()), DibSize(expected.get()));
                EXPECT_EQ(std::memcmp(block.get(), expected.get(), DibSize(block.get())), 0);
            }
        }
        DibPtr dib24 = CreateDib(4, 4, 24, 0);
        // Returning false is not enough for an in-place kernel; the snapshot shows that it wrote
        // nothing before refusing.
        const std::vector<std::uint8_t> before(dib24.get(), dib24.get() + DibSize(dib24.get()));
        EXPECT_FALSE(p.inPlace(dib24.get())) << p.name;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), dib24.get())) << p.name;
        EXPECT_FALSE(p.inPlace(nullptr)) << p.name;
    }
}

TEST(KernelExactness, RefusesBlocksThatAreNot32Bit) {
    DibPtr dib24 = CreateDib(4, 4, 24, 0);
    for (const KernelCase& kc : Cases()) {
        SCOPED_TRACE(kc.name);
        // A new generator for each case keeps its parameters independent of the cases before it.
        std::mt19937 rng(1);
        // The 4x4 image only serves to obtain the closure; its reference goes unused, and fast is
        // given the 24-bit block instead.
        EXPECT_FALSE(kc.draw(MakeImage(4, 4), rng).fast(dib24.get()));
    }
    EXPECT_FALSE(GrayDib(nullptr));
}

}  // namespace
}  // namespace mirabel::test
