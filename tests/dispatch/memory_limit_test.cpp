// Running out of memory never ends the program: every reader and writer, run in a child process
// whose address space is capped just above what it already uses, either does its work or fails
// with its ordinary result, leaving the picture and the target file as they were.
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "dispatch/format_rows.h"
#include "effects/depth.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "model/image_object.h"
#include "platform/codec/codec.h"
#include "support/formats_test_support.h"
#include "support/memory_limit.h"

namespace mirabel {
namespace {

using test::TempDir;

using test::kAddressLimitWorks;
using test::RunCapped;

// What the child reports through its exit status.
enum Outcome { kFailedCleanly = 10, kSucceeded = 11, kWrongResult = 12 };

constexpr std::int32_t kSide = 4096;              // 64 MiB as a 32-bit picture
constexpr std::uint64_t kHeadroom = 24ull << 20;  // well below one copy of the picture

// A picture of one opaque object with some structure, so that no format stores it trivially.
void FillBigPicture(CPicture& p) {
    p.canvasWidth = kSide;
    p.canvasHeight = kSide;
    DibPtr dib = CreateFilledDib(kSide, kSide, 0x00336699u, 255);
    auto* px = reinterpret_cast<std::uint32_t*>(DibBits(dib.get()));
    for (std::int32_t y = 0; y < kSide; y += 64)
        for (std::int32_t x = 0; x < kSide; ++x) px[std::size_t(y) * kSide + x] = 0xFFFFFFFFu;
    RefPtr<CImageObject> o = MakeImageObject(std::move(dib), "big");
    o->SetVisible(true);
    p.objects.AddTail(o.get());
}

class MemoryLimitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFormatRows(); }
    void SetUp() override {
        if (!kAddressLimitWorks) GTEST_SKIP() << "address-space limits do not work under ASan";
    }
};

struct WriterCase {
    const char* name;
    std::function<bool(const CPicture&, const std::string&, Failure*)> write;
    // The native writer packs a row at a time, and a true-colour BMP of a picture that one
    // opaque object covers converts a row at a time: they need no memory in proportion to the
    // picture and must succeed, writing these bytes.
    std::function<std::vector<std::uint8_t>(const CPicture&)> streamed = {};
};

// The BMP a true-colour export writes: the canvas converted to 24 bits, encoded.
std::vector<std::uint8_t> TrueColourBmp(const CPicture& p) {
    const DibPtr rgb = ConvertTo24Bit(p.objects.Head()->Buffer()->Dib(), nullptr, 0);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeBmp(rgb.get(), bytes));
    return bytes;
}

std::vector<WriterCase> Writers() {
    std::vector<WriterCase> cases;
    cases.push_back({"picture.mrb",
                     [](const CPicture& p, const std::string& path, Failure* f) {
                         return WritePictureFile(path, p, nullptr, f);
                     },
                     [](const CPicture& p) {
                         std::vector<std::uint8_t> bytes;
                         EXPECT_TRUE(WritePictureMemory(p, bytes, nullptr));
                         return bytes;
                     }});
    for (const BmpColors mode : {BmpColors::kTrueColors, BmpColors::k256Colors,
                                 BmpColors::kBlackWhite, BmpColors::kHighColors}) {
        cases.push_back({"picture.bmp",
                         [mode](const CPicture& p, const std::string& path, Failure* f) {
                             return SaveBmp(p, path, mode, nullptr, 0xFFFFFF, f);
                         },
                         mode == BmpColors::kTrueColors ? TrueColourBmp : nullptr});
    }
    for (const char* name :
         {"picture.png", "picture.jpg", "picture.pcx", "picture.tga", "picture.tif", "picture.gif",
          "picture.psd", "picture.ico", "picture.cur", "picture.ani"}) {
        cases.push_back({name, [](const CPicture& p, const std::string& path, Failure* f) {
                             return SaveWithCodec(p, path, 85, Point{1, 1}, nullptr, 0xFFFFFF, f);
                         }});
    }
    return cases;
}

TEST_F(MemoryLimitTest, EveryWriterFailsCleanlyAndKeepsTheTarget) {
    CPicture picture;
    FillBigPicture(picture);
    for (const WriterCase& c : Writers()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.File(c.name);
        test::WriteBytes(target, {'o', 'l', 'd'});
        const int outcome = RunCapped(kHeadroom, [&]() -> int {
            Failure failure;
            if (c.write(picture, target, &failure)) return kSucceeded;
            return failure.Empty() ? kWrongResult : kFailedCleanly;
        });
        ASSERT_GE(outcome, 0) << "the writer died of signal " << -outcome;
        if (c.streamed) {
            EXPECT_EQ(outcome, kSucceeded);
            EXPECT_EQ(test::ReadBytes(target), c.streamed(picture));
        } else if (outcome == kFailedCleanly) {
            EXPECT_EQ(test::ReadBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        } else {
            EXPECT_EQ(outcome, kSucceeded) << "a failure must give its reason";
        }
        EXPECT_EQ(dir.Entries(), 1u) << "nothing may be left beside the target";
    }
}

// The row-at-a-time true-colour BMP has the bytes of converting the canvas first, row padding
// included, for a borrowed cover and for a drawn canvas alike.
TEST(TrueColourBmp, RowsConvertedOnTheWayHaveTheBytesOfTheConvertedCanvas) {
    TempDir dir;
    for (const std::int32_t width : {1, 2, 3, 5, 8}) {
        for (const bool cover : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + (cover ? " cover" : " drawn"));
            CPicture p;
            p.canvasWidth = width;
            p.canvasHeight = 3;
            DibPtr dib = CreateFilledDib(width, 3, 0x00336699u, 255);
            auto* px = reinterpret_cast<std::uint32_t*>(DibBits(dib.get()));
            for (std::int32_t i = 0; i < width * 3; ++i)
                px[i] ^= std::uint32_t(i * 0x10203) & 0xFFFFFF;
            if (!cover) px[0] = 0x80FF0000u;  // half transparent: the canvas is drawn
            RefPtr<CImageObject> o = MakeImageObject(std::move(dib), "o");
            o->SetVisible(true);
            p.objects.AddTail(o.get());
            const std::string path = dir.File("t.bmp");
            ASSERT_TRUE(SaveBmp(p, path, BmpColors::kTrueColors, nullptr, 0x00FFFFFF, nullptr));
            const DibPtr canvas = ExportCanvas(p, 0x00FFFFFF);
            const DibPtr rgb = ConvertTo24Bit(canvas.get(), nullptr, 0);
            std::vector<std::uint8_t> expected;
            ASSERT_TRUE(EncodeBmp(rgb.get(), expected));
            EXPECT_EQ(test::ReadBytes(path), expected);
        }
    }
}

TEST_F(MemoryLimitTest, EveryReaderFailsCleanlyAndAddsNothing) {
    TempDir dir;
    std::vector<std::string> files;
    {
        CPicture picture;
        FillBigPicture(picture);
        const auto keep = [&](const std::string& name, bool written) {
            ASSERT_TRUE(written) << name;
            files.push_back(dir.File(name));
        };
        keep("p.mrb", WritePictureFile(dir.File("p.mrb"), picture, nullptr));
        // One bit per pixel keeps the file small; the picture is still 64 MiB once read.
        keep("p.bmp", SaveBmp(picture, dir.File("p.bmp"), BmpColors::kBlackWhite, nullptr, 0xFFFFFF,
                              nullptr));
        keep("p.tif", SaveWithCodec(picture, dir.File("p.tif"), kTiffLzw, Point{}, nullptr,
                                    0xFFFFFF, nullptr));
        for (const char* name : {"p.png", "p.jpg", "p.pcx", "p.tga", "p.gif", "p.psd"})
            keep(name,
                 SaveWithCodec(picture, dir.File(name), 85, Point{}, nullptr, 0xFFFFFF, nullptr));
    }
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const int outcome = RunCapped(kHeadroom, [&]() -> int {
            CPicture picture;
            Failure failure;
            if (LoadImageFile(picture, path, nullptr, nullptr, &failure)) return kSucceeded;
            // Nothing added, and the reason said.
            return picture.objects.Count() == 0 && !failure.Empty() ? kFailedCleanly : kWrongResult;
        });
        EXPECT_EQ(outcome, kFailedCleanly) << "outcome " << outcome;
    }
}

}  // namespace
}  // namespace mirabel
