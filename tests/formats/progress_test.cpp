// What the readers and writers report while they work.
#include <gtest/gtest.h>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/icon_reader.h"
#include "formats/icon_writer.h"
#include "formats/psd.h"
#include "support/formats_test_support.h"
#include "test_reducer.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// Keeps the reported percentages in call order. Rising accepts equal neighbours, because is_sorted
// only rejects a decrease, so a repeated percentage passes and a step back fails.
struct Recorder : ProgressSink {
    std::vector<int> values;
    void ReportProgress(int percent) override { values.push_back(percent); }
    bool Rising() const { return std::is_sorted(values.begin(), values.end()); }
};

void AddObject(CPicture& p, int w, int h, bool visible) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 5) * 0x102030u;
    // The loop above cycles through five opaque colours. The largest step, 4 * 0x102030 =
    // 0x4080C0, stays below the top byte, so adding it leaves alpha at 255.
    AddObjectTo(p, MakeDib32(w, h, px), {.visible = visible});
}

}  // namespace

TEST(Progress, WritersAndReadersReportRisingValuesEndingAt100) {
    CPicture p;
    p.canvasWidth = 16;
    p.canvasHeight = 10;
    // Only the first object is visible. The hidden ones still count as layers, so the PSD
    // expectations below are worked out for N = 3.
    for (int i = 0; i < 3; ++i) AddObject(p, 16, 10, i == 0);
    TempDir dir;

    Recorder gifWrite;
    ASSERT_TRUE(WriteGifFile(p, dir.File("a.gif"), false, PopularityReduce, &gifWrite));
    ASSERT_EQ(gifWrite.values.size(), 10u);  // one report per row
    EXPECT_EQ(gifWrite.values.front(), 10);
    EXPECT_EQ(gifWrite.values.back(), 100);
    EXPECT_TRUE(gifWrite.Rising());

    Recorder psdWrite;
    std::vector<std::uint8_t> psd;
    ASSERT_TRUE(EncodeLayeredPsd(p, 0xFFFFFF, psd, &psdWrite));
    EXPECT_EQ(psdWrite.values, (std::vector<int>{25, 50, 75, 100}));  // 100 k / (N + 1), then 100

    Recorder psdRead;
    CPicture q;
    ASSERT_TRUE(ReadLayeredPsdMemory(q, psd.data(), psd.size(), &psdRead));
    // Reading has no final merged-image step in its count: three layers give 100 / 3 = 33, 200 / 3
    // = 66 and 300 / 3 = 100.
    EXPECT_EQ(psdRead.values, (std::vector<int>{33, 66, 100}));

    Recorder icoWrite, aniWrite;
    std::vector<std::uint8_t> ico, ani;
    MergedRgb24 merged;
    ASSERT_TRUE(p.MergeToRgb24(16, 10, 0xFFFFFF, 0, merged));
    ASSERT_TRUE(EncodeIconFile(merged.color.get(), merged.mask.get(), true, 0, ico, &icoWrite));
    ASSERT_TRUE(EncodeAnimatedCursorFile(merged.color.get(), merged.mask.get(), 0, ani, &aniWrite));
    // Icon: after the directory, after the XOR rows, at the end; the animated cursor adds one
    // after its header chunk.
    ASSERT_EQ(icoWrite.values.size(), 3u);
    ASSERT_EQ(aniWrite.values.size(), 4u);
    for (const Recorder* r : {&icoWrite, &aniWrite}) {
        EXPECT_EQ(r->values.back(), 100);
        EXPECT_TRUE(r->Rising());
    }
    // The expected values need the finished file size, so they are computed after encoding, with
    // truncating division. An icon directory is a 6-byte header plus one 16-byte entry, 22 bytes
    // in all.
    EXPECT_EQ(icoWrite.values[0], static_cast<int>(22 * 100 / ico.size()));
    EXPECT_EQ(aniWrite.values[0], static_cast<int>(56 * 100 / ani.size()));
    // The cursor wraps the same icon data, so its second report comes 42 bytes after the first: a
    // 12-byte list header, an 8-byte chunk header and the 22-byte directory.
    EXPECT_EQ(aniWrite.values[1], static_cast<int>(98 * 100 / ani.size()));

    Recorder gifRead, icoRead;
    CPicture g, i;
    const auto gif = ReadBytes(dir.File("a.gif"));
    ASSERT_TRUE(ReadGifMemory(gif.data(), gif.size(), g, &gifRead));
    EXPECT_EQ(gifRead.values.back(), 100);
    EXPECT_TRUE(gifRead.Rising());
    ASSERT_TRUE(ReadIconMemory(i, ico.data(), ico.size(), &icoRead));
    EXPECT_EQ(icoRead.values, (std::vector<int>{0, 100}));  // after image 0 of 1, then the end
}
