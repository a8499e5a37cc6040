/*
 * Pins down the native picture format byte by byte: a 36-byte header, one 76-byte record per
 * object, then each object's PackBits-packed colour planes. The helpers build a sample picture
 * from seeded noise, so its bytes are the same on every call, and the tests write it to memory or
 * to a file, read it back and compare. The damage tests change or shorten a copy of those good
 * bytes and expect the reader to refuse it or, after random changes, to refuse it or deliver
 * 32-bit objects. The last test covers how saving treats a file that already exists.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "dib/dib.h"
#include "formats/native_format.h"
#include "support/objects.h"
#include "support/temp_dir.h"

namespace mirabel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Keeps the percentages in call order, so a test can compare the exact sequence and not just the
// final value.
class RecordingProgress : public ProgressSink {
public:
    void ReportProgress(int percent) override { seen.push_back(percent); }
    std::vector<int> seen;
};

using TempFolder = test::TempDir;

// istreambuf_iterator hands over raw bytes without skipping whitespace, and the empty braces stand
// for its end. A file that cannot be opened gives an empty vector, so it is the caller's
// comparison that fails.
Bytes ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Patches a field in place, low byte first: 112 becomes 112, 0, 0, 0. The vector is not grown, so
// at + 3 must already lie inside it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The same seed gives the same pixels, which lets tests compare files made from separately built
// pictures. Between noisy pixels red, green and alpha stay constant and blue changes every seven
// columns through x / 7, which yields the runs. The pixels are filled in before the DIB is moved
// into the picture.
CImageObject* AddObject(CPicture& p, const std::string& name, std::int32_t w, std::int32_t h,
                        std::uint32_t seed) {
    DibPtr dib = CreateDib(w, h, 32, 0);
    Dib32View v = View32(dib.get());
    std::mt19937 rng(seed);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            // Mostly runs with some noise, so that both packet kinds occur.
            v.Row(y)[x] =
                (rng() % 5 == 0) ? rng() : 0x80FF0000u + static_cast<std::uint32_t>(x / 7);
    return test::AddObjectTo(p, std::move(dib), {.name = name});
}

// The values sit at the edges of the format: a negative index and position must keep their sign, a
// 48-character name fills its field completely and a 60-character one overflows it. Rows of 130
// and 257 pixels need more than one PackBits packet, since a packet covers at most 128 bytes,
// while the 1 by 1 object is the smallest possible.
void FillSample(CPicture& p) {
    p.canvasWidth = 300;
    p.canvasHeight = 200;
    p.transparentColor = 0x00112233;
    p.gifBackgroundIndex = -5;
    p.frameDelay = 0x12345;  // only the low 16 bits are kept
    p.gifTransparentIndex = 7;
    p.gifControlFlags = 0x09;
    p.gifImageFlags = 0x40;
    CImageObject* a = AddObject(p, std::string(48, 'x'), 130, 3, 1);
    a->SetPosition(-10, 5);
    a->SetVisible(true);
    CImageObject* b = AddObject(p, std::string(60, 'y'), 1, 1, 2);
    b->SetLocked(true);
    b->SetTransparency(200);
    CImageObject* c = AddObject(p, "Obj - 3", 257, 2, 3);
    c->SetVisible(true);
    c->SetLocked(true);
    // Selection is not stored in the file; it is set here so that the round trip can show it
    // coming back cleared.
    c->Buffer()->SetSelected(true);
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
// function that returns bytes.
Bytes Written(const CPicture& p) {
    Bytes out;
    EXPECT_TRUE(WritePictureMemory(p, out, nullptr));
    return out;
}

Bytes SampleBytes() {
    CPicture p;
    FillSample(p);
    return Written(p);
}

TEST(NativeFormat, EmptyPictureIsTheHeaderAlone) {
    CPicture p;
    p.canvasWidth = 640;
    p.canvasHeight = 480;
    // The canvas size stands at offsets 16 and 20, low byte first: 0x80, 2 is 640 and 0xE0, 1 is
    // 480. The object count at offset 32 is zero. The other non-zero bytes after the tag and
    // version belong to fields this test leaves untouched.
    const Bytes expected{'M', 'R', 'B', ' ', '2',  '0',  '0',  '0', 0,    0, 0, 0,
                         0,   0,   0,   0,   0x80, 2,    0,    0,   0xE0, 1, 0, 0,
                         0,   0,   20,  0,   0,    0x08, 0x80, 0,   0,    0, 0, 0};
    EXPECT_EQ(Written(p), expected);
    CPicture back;
    ASSERT_TRUE(ReadPictureMemory(expected.data(), expected.size(), back, nullptr));
    EXPECT_EQ(back.canvasWidth, 640);
    EXPECT_EQ(back.canvasHeight, 480);
    EXPECT_TRUE(back.objects.IsEmpty());

    // The same bytes through the file writer, which then has no pixel data to append.
    TempFolder dir;
    const std::string path = dir.File("empty.mrb");
    ASSERT_TRUE(WritePictureFile(path, p, nullptr));
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(NativeFormat, TransparentBlackThreeByOneIsEightBytesOfPlanes) {
    CPicture p;
    p.canvasWidth = 3;
    p.canvasHeight = 1;
    test::AddObjectTo(p, CreateDib(3, 1, 32, 0), {.name = "T"});
    const Bytes file = Written(p);
    ASSERT_EQ(file.size(), 36u + 76u + 8u);
    const Bytes record(file.begin() + 36, file.begin() + 112);
    // Record layout as checked here: width at 0, height at 4, name from 8, data offset at 68 and
    // data length at 72. The data starts right behind the only record, at 36 + 76 = 112. Bytes
    // that are not set below must be zero, including the unused rest of the name.
    Bytes expectedRecord(76, 0);
    Put32(expectedRecord, 0, 3);
    Put32(expectedRecord, 4, 1);
    expectedRecord[8] = 'T';
    Put32(expectedRecord, 68, 112);
    Put32(expectedRecord, 72, 8);
    EXPECT_EQ(record, expectedRecord);
    // A PackBits count byte of 254 repeats the next byte 257 - 254 = 3 times, so each of the four
    // planes is one run of three zeros.
    EXPECT_EQ(Bytes(file.begin() + 112, file.end()), (Bytes{254, 0, 254, 0, 254, 0, 254, 0}));
}

TEST(NativeFormat, PlanesAreRedGreenBlueAlphaTopRowFirst) {
    CPicture p;
    p.canvasWidth = 1;
    p.canvasHeight = 2;
    DibPtr dib = CreateDib(1, 2, 32, 0);
    View32(dib.get()).Row(0)[0] = 0x44332211;  // alpha 44, red 33, green 22, blue 11
    View32(dib.get()).Row(1)[0] = 0x88776655;
    test::AddObjectTo(p, std::move(dib));
    const Bytes file = Written(p);
    // Every row is packed on its own: a count byte of 0 announces one literal byte, and 0x33 and
    // 0x77 are not joined into one packet although they are neighbours in the red plane. That
    // makes 4 planes of 2 rows of 2 bytes, 16 in all.
    EXPECT_EQ(Bytes(file.begin() + 112, file.end()),
              (Bytes{0, 0x33, 0, 0x77, 0, 0x22, 0, 0x66, 0, 0x11, 0, 0x55, 0, 0x44, 0, 0x88}));
}

TEST(NativeFormat, EverythingRoundTripsAndRewritesIdentically) {
    TempFolder dir;
    CPicture p;
    FillSample(p);
    const std::string path = dir.File("sample.mrb");
    RecordingProgress writing;
    ASSERT_TRUE(WritePictureFile(path, p, &writing));
    // With three objects the steps are 0, 100 / 3 = 33 and 200 / 3 = 66. The writer adds a closing
    // 100, whereas the reader below stops at 66.
    EXPECT_EQ(writing.seen, (std::vector<int>{0, 33, 66, 100}));
    const Bytes file = ReadAll(path);
    EXPECT_EQ(file, Written(p));

    CPicture back;
    RecordingProgress reading;
    ASSERT_TRUE(ReadPictureFile(path, back, &reading));
    EXPECT_EQ(reading.seen, (std::vector<int>{0, 33, 66}));
    EXPECT_EQ(back.canvasWidth, 300);
    EXPECT_EQ(back.canvasHeight, 200);
    EXPECT_EQ(back.transparentColor, 0x00112233u);
    EXPECT_EQ(back.gifBackgroundIndex, -5);
    EXPECT_EQ(back.frameDelay, 0x2345u);
    EXPECT_EQ(back.gifTransparentIndex, 7);
    EXPECT_EQ(back.gifControlFlags, 0x09);
    EXPECT_EQ(back.gifImageFlags, 0x40);
    ASSERT_EQ(back.objects.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CImageObject& a = *p.objects.At(i);
        const CImageObject& b = *back.objects.At(i);
        EXPECT_EQ(b.Position(), a.Position());
        EXPECT_EQ(b.Visible(), a.Visible());
        EXPECT_EQ(b.Locked(), a.Locked());
        EXPECT_EQ(b.Transparency(), a.Transparency());
        EXPECT_FALSE(b.Selected());
        ASSERT_EQ(b.Buffer()->Width(), a.Buffer()->Width());
        ASSERT_EQ(b.Buffer()->Height(), a.Buffer()->Height());
        EXPECT_EQ(DibSize(b.Buffer()->Dib()), DibSize(a.Buffer()->Dib()));
        // Rows of 32-bit pixels need no padding, so 4 * width * height bytes cover the whole
        // image, alpha included.
        EXPECT_EQ(0, std::memcmp(b.Buffer()->Bits(), a.Buffer()->Bits(),
                                 4 * a.Buffer()->Width() * a.Buffer()->Height()));
    }
    EXPECT_EQ(back.objects.At(0)->Buffer()->Name(), std::string(48, 'x'));
    // The 60-character name comes back cut to the 48 bytes of the field, which then has no room
    // for a terminating zero.
    EXPECT_EQ(back.objects.At(1)->Buffer()->Name(), std::string(48, 'y'));
    EXPECT_EQ(back.objects.At(2)->Buffer()->Name(), "Obj - 3");
    EXPECT_EQ(back.objects.At(0)->Position(), (Point{-10, 5}));

    // A file this program wrote comes back byte for byte.
    Bytes again;
    ASSERT_TRUE(WritePictureMemory(back, again, nullptr));
    EXPECT_EQ(again, file);
}

TEST(NativeFormat, FlagBytesOtherThanOneCountAsSet) {
    Bytes file = SampleBytes();
    // Both flags are clear in the sample, so only the patched bytes can turn them on. The value
    // 0x80 has its lowest bit clear, which would expose a reader that tests that bit alone.
    file[36 + 76 + 64] = 7;  // visible of the second record
    file[36 + 65] = 0x80;    // locked of the first
    CPicture back;
    ASSERT_TRUE(ReadPictureMemory(file.data(), file.size(), back, nullptr));
    EXPECT_TRUE(back.objects.At(1)->Visible());
    EXPECT_TRUE(back.objects.At(0)->Locked());
}

// One way to spoil a good file: damage edits its own copy of the bytes, and what names the case
// when an expectation fails.
struct BadFile {
    const char* what;
    std::function<void(Bytes&)> damage;
};

TEST(NativeFormat, MalformedFilesFailAndLeaveThePictureAlone) {
    const Bytes good = SampleBytes();
    // Start offsets of the three records: 36, 112 and 188. The lambdas below capture them by value
    // and add the field offset within a record.
    const std::size_t r0 = 36, r1 = 36 + 76, r2 = 36 + 152;
    const std::vector<BadFile> cases{
        {"tag with a zero byte", [](Bytes& b) { b[3] = 0; }},
        {"wrong version", [](Bytes& b) { b[7] = '1'; }},
        {"only the tag", [](Bytes& b) { b.resize(4); }},
        {"header cut short", [](Bytes& b) { b.resize(35); }},
        {"more records than the file holds", [](Bytes& b) { Put32(b, 32, 0xFFFFFFFF); }},
        {"one record too many", [](Bytes& b) { Put32(b, 32, 4); }},
        {"zero canvas", [](Bytes& b) { Put32(b, 16, 0); }},
        {"negative canvas", [](Bytes& b) { Put32(b, 20, 0xFFFFFFFF); }},
        {"huge canvas",
         [](Bytes& b) {
             // 65536 * 65536 is 2^32, so an area computed in 32 bits would wrap to 0 and look
             // harmless.
             Put32(b, 16, 65536);
             Put32(b, 20, 65536);
         }},
        {"zero width", [=](Bytes& b) { Put32(b, r0, 0); }},
        {"zero height", [=](Bytes& b) { Put32(b, r1 + 4, 0); }},
        {"size wraps 32 bits",
         [=](Bytes& b) {
             Put32(b, r0, 65536);
             Put32(b, r0 + 4, 65536);
         }},
        {"width above 2^28",
         [=](Bytes& b) {
             // Four bytes per pixel times 0x80000000 also wraps to 0 in 32 bits, even with a
             // height of 1.
             Put32(b, r0, 0x80000000);
             Put32(b, r0 + 4, 1);
         }},
        {"position far out", [=](Bytes& b) { Put32(b, r2 + 56, 0x7FFFFFF0); }},
        {"data offset past the end", [=](Bytes& b) { Put32(b, r2 + 68, 0xFFFFFF00); }},
        {"data offset at the end",
         [=](Bytes& b) { Put32(b, r2 + 68, static_cast<std::uint32_t>(b.size())); }},
        {"pixel data cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"last plane of 128s",
         [](Bytes& b) {
             // 128 is the PackBits no-op: it produces no pixels, so the end of the last plane runs
             // out of input.
             for (std::size_t i = b.size() - 4; i < b.size(); ++i) b[i] = 128;
         }},
        {"records claiming too many pixels",
         [=](Bytes& b) {
             // Many records sharing one small block must not make the reader allocate for all.
             Put32(b, 32, 3);
             // Each record now claims 16384 * 16384 pixels of four bytes, which is 1 GiB, and all
             // three point at offset 36.
             for (std::size_t r : {r0, r1, r2}) {
                 Put32(b, r, 16384);
                 Put32(b, r + 4, 16384);
                 Put32(b, r + 68, 36);
             }
             // The length is chosen for one such image: a row of 16384 pixels takes 128 runs of
             // two bytes, and there are 16384 rows in each of 4 planes. The bytes that resize adds
             // are 129, a count that repeats the next byte 128 times.
             b.resize(36 + 3 * 76 + 4 * 16384 * 2 * 128 + 100, 129);
         }},
    };
    for (const BadFile& c : cases) {
        Bytes file = good;
        c.damage(file);
        CPicture p;
        // A marker value: if it survives, the failed read did not write the header fields into the
        // caller's picture.
        p.canvasWidth = 11;
        EXPECT_FALSE(ReadPictureMemory(file.data(), file.size(), p, nullptr)) << c.what;
        EXPECT_TRUE(p.objects.IsEmpty()) << c.what;
        EXPECT_EQ(p.canvasWidth, 11) << c.what;
    }
    CPicture p;
    EXPECT_FALSE(ReadPictureMemory(nullptr, 0, p, nullptr));
    EXPECT_FALSE(ReadPictureFile("", p, nullptr));
}

TEST(NativeFormat, EveryTruncationAndRandomDamageFailsCleanly) {
    const Bytes good = SampleBytes();
    // Every proper prefix must fail, down to a single missing byte at the end, because the last
    // object's data reaches to the end of the file.
    for (std::size_t n = 0; n < good.size(); ++n) {
        CPicture p;
        // The copy makes the sanitizer see the exact end of the bytes.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(ReadPictureMemory(cut.data(), cut.size(), p, nullptr)) << n;
    }
    std::mt19937 rng(99);
    for (int t = 0; t < 3000; ++t) {
        Bytes file = good;
        // Changes one to four bytes. Such a file may still be readable, for instance when only a
        // name or a literal pixel is hit, so success is allowed and only the bit depth is checked
        // then.
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
            file[rng() % file.size()] = static_cast<std::uint8_t>(rng());
        CPicture p;
        if (ReadPictureMemory(file.data(), file.size(), p, nullptr)) {
            for (const auto& o : p.objects) ASSERT_EQ(o->Buffer()->BitCount(), 32u);
        }
    }
}

TEST(NativeFormat, SavingReplacesTheTargetOnlyAfterACompleteWrite) {
    TempFolder dir;
    const std::string path = dir.File("keep.mrb");
    const Bytes old{'o', 'l', 'd'};
    WriteAll(path, old);
    // Sets a known mode, so that the check at the end can tell whether the replacement took over
    // the permissions of the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    // An object without pixels cannot be written: the old file stays, no temporary remains.
    CPicture broken;
    FillSample(broken);
    // The first object is still complete, so the failure comes from the second one and not from an
    // empty or unusable picture.
    broken.objects.At(1)->SetBuffer(nullptr);
    EXPECT_FALSE(WritePictureFile(path, broken, nullptr));
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(dir.Entries(), 1u);

    CPicture sample;
    FillSample(sample);
    ASSERT_TRUE(WritePictureFile(path, sample, nullptr));
    EXPECT_EQ(ReadAll(path), SampleBytes());
    EXPECT_EQ(dir.Entries(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. They must still be 0640
    // although the content has been replaced.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_FALSE(WritePictureFile(dir.File("missing/folder.mrb"), sample, nullptr));
    CPicture p;
    EXPECT_FALSE(ReadPictureFile(dir.File("nothing.mrb"), p, nullptr));
}

}  // namespace
}  // namespace mirabel
