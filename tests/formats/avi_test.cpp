// AVI import against what the ffmpeg program decodes from the same files.
#include <gtest/gtest.h>

#include "formats/avi_reader.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// Makes short clips with ffmpeg, imports them through ReadAviFile, ReadAviMemory or CAviReader,
// and compares the result with ffmpeg's own decoding. Reference has ffmpeg write a stream as raw
// pixels into the test's temporary folder, and ExpectFramesEqual walks those bytes beside the
// picture's objects. Header checks use bytes built by hand or patched in a finished file. The
// ffmpeg program must be there to run, or the tests that make clips fail.
bool Ffmpeg(const std::string& args) {
    return RunCommand("ffmpeg -nostdin -v error -y " + args + " 2>&1");
}

// Every frame of video stream `stream` as top-down BGRA, converted the way the import does.
std::vector<std::uint8_t> Reference(const std::string& path, int stream, const std::string& dir) {
    // The stream number is part of the name, so the references of two streams in one folder do not
    // overwrite each other.
    const std::string out = dir + "/ref" + std::to_string(stream) + ".bgra";
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(
        Ffmpeg("-i '" + path + "' -map 0:v:" + std::to_string(stream) +
               " -sws_flags bicubic+accurate_rnd+full_chroma_int -f rawvideo -pix_fmt bgra '" +
               out + "'"));
    return ReadBytes(out);
}

void ExpectFramesEqual(const CPicture& p, std::size_t first, std::size_t count, int w, int h,
                       const std::vector<std::uint8_t>& ref) {
    // Comes first because the loops index ref without checks. A fatal failure here ends just this
    // helper, and the calling test goes on.
    ASSERT_EQ(ref.size(), count * 4 * w * h);
    for (std::size_t f = 0; f < count; ++f) {
        // The objects of a later stream start at `first`, while ref holds one stream and starts at
        // 0.
        const std::uint8_t* d = ObjectDib(p, first + f);
        ASSERT_EQ(DibWidth(d), w);
        ASSERT_EQ(DibHeight(d), h);
        ASSERT_EQ(DibBitCount(d), 32);
        // Stops after three wrong pixels in a frame, so one bad frame does not flood the log.
        int bad = 0;
        for (int y = 0; y < h && bad < 3; ++y)
            for (int x = 0; x < w && bad < 3; ++x) {
                // Frames lie one after another without gaps. For 64 x 48, frame 1 at x 3, y 2
                // starts at ((48 + 2) * 64 + 3) * 4 = 12812.
                const std::uint8_t* q = &ref[((f * h + y) * w + x) * 4];
                // Builds 0xAARRGGBB from the B, G, R bytes. Alpha is always taken as 255, whatever
                // the reference holds, so imported frames must be opaque.
                const std::uint32_t want =
                    0xFF000000u | (std::uint32_t{q[2]} << 16) | (q[1] << 8) | q[0];
                if (Px(d, x, y) != want) {
                    ++bad;
                    ADD_FAILURE() << "frame " << f << " at " << x << "," << y;
                }
            }
    }
}

}  // namespace

TEST(AviReader, TenFramesAtFifteenPerSecond) {
    TempDir dir;
    const std::string path = dir.File("ten.avi");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=15 -frames:v 10 -c:v mpeg4 -q:v 3 '" +
                       path + "'"));
    CAviReader probe;
    ASSERT_TRUE(probe.ReadHeader(path));
    EXPECT_EQ(probe.Width(), 320u);
    EXPECT_EQ(probe.Height(), 240u);
    EXPECT_EQ(probe.TotalFrames(), 10u);
    CPicture p;
    ASSERT_TRUE(ReadAviFile(p, path, nullptr));
    EXPECT_EQ(p.canvasWidth, 320);
    EXPECT_EQ(p.canvasHeight, 240);
    ASSERT_EQ(p.objects.Count(), 10u);
    // The delay is in hundredths of a second: 100 / 15 = 6.67, rounded to 7.
    EXPECT_EQ(p.frameDelay, 7u);
    for (const auto& o : p.objects) {
        EXPECT_EQ(o->Position(), (Point{0, 0}));
        EXPECT_FALSE(o->Visible());
    }
    ExpectFramesEqual(p, 0, 10, 320, 240, Reference(path, 0, dir.File("")));
}

TEST(AviReader, TwoVideoStreamsComeOneAfterTheOther) {
    TempDir dir;
    const std::string path = dir.File("two.avi");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i testsrc2=size=32x24:rate=10 "
               "-map 0 -map 1 -frames:v:0 5 -frames:v:1 3 -c:v mpeg4 '" +
               path + "'"));
    CPicture p;
    ASSERT_TRUE(ReadAviFile(p, path, nullptr));
    ASSERT_EQ(p.objects.Count(), 8u);
    EXPECT_EQ(p.frameDelay, 10u);  // from the second stream, 10 per second
    ExpectFramesEqual(p, 0, 5, 64, 48, Reference(path, 0, dir.File("")));
    // The second stream's objects follow the five of the first, and its frames keep their own size
    // of 32 x 24.
    ExpectFramesEqual(p, 5, 3, 32, 24, Reference(path, 1, dir.File("")));
}

TEST(AviReader, PalettisedFramesBecomeOpaqueThirtyTwoBit) {
    TempDir dir;
    const std::string path = dir.File("pal.avi");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=size=40x30:rate=25 -frames:v 4 -c:v rawvideo -pix_fmt pal8 '" +
               path + "'"));
    CPicture p;
    ASSERT_TRUE(ReadAviFile(p, path, nullptr));
    ASSERT_EQ(p.objects.Count(), 4u);
    EXPECT_EQ(p.frameDelay, 4u);
    ExpectFramesEqual(p, 0, 4, 40, 30, Reference(path, 0, dir.File("")));
}

TEST(AviReader, ProbeRefusesOtherRiffFilesAndOtherFirstLists) {
    TempDir dir;
    const std::string wav = dir.File("a.wav");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=duration=0.1 '" + wav + "'"));
    CPicture p;
    EXPECT_FALSE(ReadAviFile(p, wav, nullptr));
    // The main header follows, but inside a list of type movi instead of hdrl, and that alone must
    // make the probe refuse.
    Bytes b;
    b.str("RIFF").u32(100).str("AVI ").str("LIST").u32(64).str("movi").str("avih").u32(56).zeros(
        56);
    AviHeaderInfo info;
    EXPECT_FALSE(ProbeAviHeader(b.b.data(), b.b.size(), info));
    Bytes ok;
    ok.str("RIFF").u32(100).str("AVI ").str("LIST").u32(64).str("hdrl").str("avih").u32(56);
    // Fourteen fields fill the 56 bytes. The total of frames is the 5th, width and height are the
    // 9th and 10th; the other values differ so that reading a wrong field shows.
    for (std::uint32_t v : {1u, 2u, 3u, 4u, 77u, 6u, 7u, 8u, 640u, 480u, 0u, 0u, 0u, 0u}) ok.u32(v);
    ASSERT_TRUE(ProbeAviHeader(ok.b.data(), ok.b.size(), info));
    EXPECT_EQ(info.totalFrames, 77u);
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    // The header ends at byte 32 + 56 = 88, so 87 bytes cut its last field and must be refused.
    EXPECT_FALSE(ProbeAviHeader(ok.b.data(), ok.b.size() - 1, info));
    // A header that probes but holds no streams imports nothing and fails to open as video.
    CPicture q;
    EXPECT_FALSE(ReadAviMemory(q, ok.b.data(), ok.b.size(), nullptr));
    EXPECT_EQ(q.objects.Count(), 0u);
}

TEST(AviReader, AFileWithoutVideoImportsNoObjects) {
    TempDir dir;
    const std::string path = dir.File("sound.avi");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=duration=0.2 -c:a pcm_s16le '" + path + "'"));
    // Its main header gives no picture size: a canvas of 0 x 0 refuses the load.
    CPicture p;
    EXPECT_FALSE(ReadAviFile(p, path, nullptr));
    // With a size in the header it opens as a picture with no objects.
    auto bytes = ReadBytes(path);
    // Makes sure that both fields patched below, bytes 64 to 71, are within the file.
    ASSERT_GT(bytes.size(), 72u);
    // Fields are little-endian and were 0, so setting the low byte is enough for a value under
    // 256.
    bytes[64] = 64;  // width, the 9th field of the main header at 32
    bytes[68] = 48;  // height
    WriteBytes(path, bytes);
    CPicture q;
    ASSERT_TRUE(ReadAviFile(q, path, nullptr));
    EXPECT_EQ(q.objects.Count(), 0u);
    EXPECT_EQ(q.canvasWidth, 64);
    EXPECT_EQ(q.canvasHeight, 48);
}

TEST(AviReader, MemoryInputReadsLikeTheFile) {
    TempDir dir;
    const std::string path = dir.File("m.avi");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=size=48x32:rate=30 -frames:v 3 -c:v mjpeg '" + path + "'"));
    const auto bytes = ReadBytes(path);
    CPicture a, b;
    ASSERT_TRUE(ReadAviFile(a, path, nullptr));
    ASSERT_TRUE(ReadAviMemory(b, bytes.data(), bytes.size(), nullptr));
    ASSERT_EQ(a.objects.Count(), 3u);
    ASSERT_EQ(b.objects.Count(), 3u);
    EXPECT_EQ(a.frameDelay, 3u);
    // Compares whole blocks, header included, so size and depth must agree as well as the pixels.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(ObjectDib(a, i), ObjectDib(b, i), DibSize(ObjectDib(a, i))));
}

TEST(AviReader, FrameDelayFromRateAndScale) {
    struct Case {
        std::uint32_t scale, rate, delay;
    };
    TempDir dir;
    // The delay is 100 * scale / rate rounded to the nearest: 6.67 gives 7, 3.33 gives 3, and the
    // half in 12.5 goes up to 13.
    for (const Case& c : {Case{1, 25, 4}, Case{1, 15, 7}, Case{1, 30, 3}, Case{1, 8, 13}}) {
        const std::string path = dir.File("r" + std::to_string(c.rate) + ".avi");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=16x16:rate=" + std::to_string(c.rate) +
                           " -frames:v 1 -c:v rawvideo -pix_fmt bgr24 '" + path + "'"));
        CAviReader r;
        // The reader is taken through its steps in order: header, open, first stream. Scale, rate
        // and delay are read once the stream is open.
        ASSERT_TRUE(r.ReadHeader(path));
        ASSERT_TRUE(r.Open(path));
        ASSERT_TRUE(r.OpenFirstStream());
        EXPECT_EQ(r.Scale(), c.scale);
        EXPECT_EQ(r.Rate(), c.rate);
        EXPECT_EQ(r.FrameDelay(), c.delay) << c.rate;
        EXPECT_TRUE(r.GetNextFrame());
        // The clip has one frame, so the second call must report the end.
        EXPECT_FALSE(r.GetNextFrame());
        r.Close();
    }
}
