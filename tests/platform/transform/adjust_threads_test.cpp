// The colour adjustments split their rows across threads: every thread count must give the bytes
// of the single-threaded run, on an image of a million colours spread over the whole cube.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/threads/parallel_rows.h"
#include "platform/transform/transform.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

using Threads = test::ScopedThreadCount;

// 1024 x 1024 pixels of distinct colours spread over the whole cube (an odd multiplier is a
// bijection of the 24-bit values), with alpha varying by row.
DibPtr ManyColours() {
    DibPtr dib = CreateDib(1024, 1024, 32, 0);
    const Dib32View v = View32(dib.get());
    for (std::uint32_t y = 0; y < 1024; ++y)
        for (std::uint32_t x = 0; x < 1024; ++x)
            v.Row(static_cast<std::int32_t>(y))[x] =
                ((y * 37) & 0xFF) << 24 | (((y * 1024 + x) * 2654435761u) & 0xFFFFFF);
    return dib;
}

bool SameBytes(const DibPtr& a, const DibPtr& b) {
    return a && b && DibSize(a.get()) == DibSize(b.get()) &&
           std::memcmp(a.get(), b.get(), DibSize(a.get())) == 0;
}

TEST(AdjustThreads, EveryThreadCountGivesTheSingleThreadedBytes) {
    const DibPtr src = ManyColours();
    struct Case {
        const char* what;
        std::function<DibPtr()> run;
    };
    const Case cases[] = {
        {"hsl 90 30 -20", [&] { return AdjustDIBHSL(src.get(), 90, 30, -20, nullptr, 0); }},
        {"hsl -180 -100 100", [&] { return AdjustDIBHSL(src.get(), -180, -100, 100, nullptr, 0); }},
        {"hsl 7 100 -100", [&] { return AdjustDIBHSL(src.get(), 7, 100, -100, nullptr, 0); }},
        {"bc 40 -60", [&] { return AdjustDIBBrightAndConstract(src.get(), 40, -60, nullptr, 0); }},
        {"rgb 255 -10 3", [&] { return AdjustDIBRGB(src.get(), 255, -10, 3, nullptr, 0); }},
    };
    for (const Case& c : cases) {
        DibPtr single;
        {
            Threads one(1);
            single = c.run();
        }
        for (int n : {0, 3, 7}) {
            Threads many(n);
            EXPECT_TRUE(SameBytes(single, c.run())) << c.what << " with " << n << " threads";
        }
    }
}

// The command line's in-place adjustments write the copying ones' bytes over their own block,
// on any thread count; all-zero values leave the block as it is.
TEST(AdjustThreads, InPlaceAdjustmentsGiveTheCopyingBytes) {
    const DibPtr src = ManyColours();
    struct Case {
        const char* what;
        std::function<DibPtr()> copying;
        std::function<bool(std::uint8_t*)> inPlace;
    };
    const Case cases[] = {
        {"hsl 90 30 -20", [&] { return AdjustDIBHSL(src.get(), 90, 30, -20, nullptr, 0); },
         [](std::uint8_t* d) { return AdjustDIBHSLInPlace(d, 90, 30, -20); }},
        {"hsl 0 0 0", [&] { return AdjustDIBHSL(src.get(), 0, 0, 0, nullptr, 0); },
         [](std::uint8_t* d) { return AdjustDIBHSLInPlace(d, 0, 0, 0); }},
        {"bc 40 -60", [&] { return AdjustDIBBrightAndConstract(src.get(), 40, -60, nullptr, 0); },
         [](std::uint8_t* d) { return AdjustDIBBrightAndConstractInPlace(d, 40, -60); }},
        {"rgb 255 -10 3", [&] { return AdjustDIBRGB(src.get(), 255, -10, 3, nullptr, 0); },
         [](std::uint8_t* d) { return AdjustDIBRGBInPlace(d, 255, -10, 3); }},
    };
    for (const Case& c : cases) {
        const DibPtr expected = c.copying();
        for (int n : {1, 3, 7}) {
            Threads many(n);
            DibPtr block = CopyDib(src.get());
            ASSERT_TRUE(c.inPlace(block.get())) << c.what;
            EXPECT_TRUE(SameBytes(expected, block)) << c.what << " with " << n << " threads";
        }
        DibPtr dib24 = CreateDib(4, 4, 24, 0);
        EXPECT_FALSE(c.inPlace(dib24.get())) << c.what;
    }
}

}  // namespace
}  // namespace mirabel
