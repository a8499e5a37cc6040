// Files built byte by byte for the layouts the readers must open as other decoders do: narrow
// channels widened to full intensity, alpha carried by attribute bits and grey-alpha pixels,
// bitmaps without their file header or without the last row's padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/dib_convert.h"
#include "platform/codec/codec.h"
#include "support/codec_test_support.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

// Little-endian file bytes.
struct Le {
    std::vector<std::uint8_t> b;
    Le& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Le& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Le& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
};

// The pixel at top-down (x, y) as 0xAARRGGBB, through the model's conversion for other depths.
std::uint32_t PixelAt(const std::uint8_t* dib, int x, int y) {
    DibPtr owned;
    if (DibBitCount(dib) != 32) {
        owned = ConvertToRgba32(dib, nullptr);
        dib = owned.get();
    }
    const std::int32_t w = DibWidth(dib), h = DibHeight(dib);
    const std::uint8_t* p = DibBits(dib) + 4 * (static_cast<std::size_t>(h - 1 - y) * w + x);
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// A BMP of one row of 16-bit pixels; with masks, a 40-byte header with bit fields.
std::vector<std::uint8_t> Bmp16(const std::vector<std::uint16_t>& pixels,
                                const std::vector<std::uint32_t>& masks = {}) {
    const auto w = static_cast<std::uint32_t>(pixels.size());
    const std::uint32_t stride = (2 * w + 3) & ~3u;
    const std::uint32_t off = 14 + 40 + 4 * static_cast<std::uint32_t>(masks.size());
    Le f;
    f.u8('B').u8('M').u32(off + stride).u32(0).u32(off);
    f.u32(40).u32(w).u32(1).u16(1).u16(16).u32(masks.empty() ? 0 : 3).u32(stride);
    f.u32(2835).u32(2835).u32(0).u32(0);
    for (std::uint32_t m : masks) f.u32(m);
    for (std::uint16_t p : pixels) f.u16(p);
    while (f.b.size() < off + stride) f.u8(0);
    return f.b;
}

// A TGA header of type `type` and `depth` bits, w x h pixels, with its descriptor byte.
Le TgaHeader(int type, int depth, int w, int h, int descriptor) {
    Le f;
    f.u8(0).u8(0).u8(type).u16(0).u16(0).u8(0).u16(0).u16(0).u16(w).u16(h);
    f.u8(depth).u8(descriptor);
    return f;
}

std::vector<std::uint8_t> Tga16(int depth, int descriptor,
                                const std::vector<std::uint16_t>& pixels) {
    Le f = TgaHeader(2, depth, static_cast<int>(pixels.size()), 1, descriptor);
    for (std::uint16_t p : pixels) f.u16(p);
    return f.b;
}

using Reader = DibPtr (*)(const std::uint8_t*, std::size_t, ProgressSink*, Failure*);

// Full 5-bit intensity is 255 and half (16) is 132 on every path a 5-bit channel takes; the
// 6-bit green of 5-6-5 widens the same way (32 gives 130).
TEST(CodecReader, FiveBitChannelsWidenByBitReplication) {
    const std::uint16_t white555 = 0x7FFF, half555 = 16 << 10 | 16 << 5 | 16;
    const std::uint16_t white565 = 0xFFFF, half565 = 16 << 11 | 32 << 5 | 16;
    struct Case {
        const char* what;
        Reader read;
        std::vector<std::uint8_t> file;
        std::uint32_t white, half;
    };
    const Case cases[] = {
        {"BMP 5-5-5", LoadBmpMemory, Bmp16({white555, half555}), 0xFFFFFFFF, 0xFF848484},
        {"BMP 5-5-5 bit fields", LoadBmpMemory,
         Bmp16({white555, half555}, {0x7C00, 0x03E0, 0x001F}), 0xFFFFFFFF, 0xFF848484},
        {"BMP 5-6-5 bit fields", LoadBmpMemory,
         Bmp16({white565, half565}, {0xF800, 0x07E0, 0x001F}), 0xFFFFFFFF, 0xFF848284},
        {"TGA 15 bits", LoadTgaMemory, Tga16(15, 0x20, {white555, half555}), 0xFFFFFFFF,
         0xFF848484},
        {"TGA 16 bits without attribute bits", LoadTgaMemory, Tga16(16, 0x20, {white555, half555}),
         0xFFFFFFFF, 0xFF848484},
        {"TGA 16 bits with the attribute bit", LoadTgaMemory,
         Tga16(16, 0x21, {0x8000 | white555, 0x8000 | half555}), 0xFFFFFFFF, 0xFF848484},
    };
    for (const Case& c : cases) {
        Failure failure;
        DibPtr dib = c.read(c.file.data(), c.file.size(), nullptr, &failure);
        ASSERT_TRUE(dib) << c.what << ": " << failure.Reason();
        EXPECT_EQ(PixelAt(dib.get(), 0, 0), c.white) << c.what;
        EXPECT_EQ(PixelAt(dib.get(), 1, 0), c.half) << c.what;
    }
}

// A 16-bit TGA with one attribute bit uses it as alpha, unless no pixel sets it (then the bit
// carries nothing and the image is opaque, as with 32-bit BMPs whose fourth bytes are all 0).
TEST(CodecReader, TgaAttributeBitIsAlphaUnlessNoPixelSetsIt) {
    const std::vector<std::uint8_t> mixed = Tga16(16, 0x21, {0x8000 | 0x001F, 0x7C00});
    DibPtr dib = LoadTgaMemory(mixed.data(), mixed.size());
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib.get()), 32);
    EXPECT_EQ(PixelAt(dib.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(dib.get(), 1, 0), 0x00FF0000u);

    const std::vector<std::uint8_t> none = Tga16(16, 0x21, {0x001F, 0x7C00});
    dib = LoadTgaMemory(none.data(), none.size());
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelAt(dib.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(dib.get(), 1, 0), 0xFFFF0000u);
}

// Grey with alpha (16 bits: grey, then alpha), raw and run-length, rows stored from the bottom
// or from the top: 3 x 2 pixels whose grey and alpha tell their position.
TEST(CodecReader, TgaGreyWithAlphaInEveryLayout) {
    auto grey = [](int x, int y) { return 40 * x + 100 * y + 10; };
    auto alpha = [](int x, int y) { return 255 - 60 * x - 30 * y; };
    for (const bool rle : {false, true}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(rle ? "run-length" : "raw") + (topDown ? " top" : " bottom"));
            Le f = TgaHeader(rle ? 11 : 3, 16, 3, 2, (topDown ? 0x20 : 0) | 8);
            for (int i = 0; i < 2; ++i) {
                const int y = topDown ? i : 1 - i;
                if (rle) {
                    // A literal packet of two pixels, then a run of one.
                    f.u8(1).u8(grey(0, y)).u8(alpha(0, y)).u8(grey(1, y)).u8(alpha(1, y));
                    f.u8(0x80).u8(grey(2, y)).u8(alpha(2, y));
                } else {
                    for (int x = 0; x < 3; ++x) f.u8(grey(x, y)).u8(alpha(x, y));
                }
            }
            Failure failure;
            DibPtr dib = LoadTgaMemory(f.b.data(), f.b.size(), nullptr, &failure);
            ASSERT_TRUE(dib) << failure.Reason();
            EXPECT_EQ(DibBitCount(dib.get()), 32);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const std::uint32_t g = static_cast<std::uint32_t>(grey(x, y));
                    EXPECT_EQ(PixelAt(dib.get(), x, y),
                              static_cast<std::uint32_t>(alpha(x, y)) << 24 | g << 16 | g << 8 | g)
                        << x << "," << y;
                }
        }
    }
}

bool SamePixels(const std::uint8_t* a, const std::uint8_t* b) {
    return test::ToRgbaTopDown(a) == test::ToRgbaTopDown(b);
}

// A packed bitmap (.dib, the clipboard's bitmap) is a BMP without its 14-byte file header.
TEST(CodecReader, BitmapWithoutFileHeaderReadsLikeTheFile) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        DibPtr src = test::MakeTestDib(bits);
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(EncodeBmp(src.get(), file));
        const std::vector<std::uint8_t> packed(file.begin() + 14, file.end());
        DibPtr full = LoadBmpMemory(file.data(), file.size());
        Failure failure;
        DibPtr dib = LoadBmpMemory(packed.data(), packed.size(), nullptr, &failure);
        ASSERT_TRUE(full);
        ASSERT_TRUE(dib) << failure.Reason();
        EXPECT_EQ(DibBitCount(dib.get()), DibBitCount(full.get()));
        EXPECT_TRUE(SamePixels(dib.get(), full.get()));
    }
    // 5-6-5 bit fields: the masks follow the 40-byte header.
    const std::vector<std::uint8_t> bf = Bmp16({0xFFFF, 0xF800}, {0xF800, 0x07E0, 0x001F});
    const std::vector<std::uint8_t> packed(bf.begin() + 14, bf.end());
    DibPtr dib = LoadBmpMemory(packed.data(), packed.size());
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelAt(dib.get(), 1, 0), 0xFFFF0000u);
    // Neither a file header nor an info header.
    const std::vector<std::uint8_t> junk = {41, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    Failure failure;
    EXPECT_FALSE(LoadBmpMemory(junk.data(), junk.size(), nullptr, &failure));
    EXPECT_EQ(failure.Reason(), "BMP: no \"BM\" signature");
}

// A file that ends right after the last row's pixels, without that row's padding, reads with
// every pixel; one byte less of pixel data is still refused.
TEST(CodecReader, BitmapWithoutTheLastRowsPaddingReads) {
    for (int bits : {4, 8, 16, 24}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
            DibPtr src = test::MakeTestDib(bits);  // 29 pixels wide: every depth pads
            std::vector<std::uint8_t> file;
            ASSERT_TRUE(EncodeBmp(src.get(), file));
            if (topDown) {  // the same rows stored from the top
                const std::size_t off = file[10] | file[11] << 8;
                const std::size_t stride = static_cast<std::size_t>(DibStride(29, bits));
                std::vector<std::uint8_t> rows(file.begin() + static_cast<long>(off), file.end());
                for (int y = 0; y < 13; ++y)
                    std::copy_n(rows.begin() + static_cast<long>((12 - y) * stride), stride,
                                file.begin() + static_cast<long>(off + y * stride));
                const std::int32_t negative = -13;
                std::memcpy(&file[22], &negative, 4);
            }
            const std::size_t padding = DibStride(29, bits) - (29 * bits + 7) / 8;
            ASSERT_GT(padding, 0u);
            const std::vector<std::uint8_t> cut(file.begin(),
                                                file.end() - static_cast<long>(padding));
            Failure failure;
            DibPtr dib = LoadBmpMemory(cut.data(), cut.size(), nullptr, &failure);
            ASSERT_TRUE(dib) << failure.Reason();
            DibPtr full = LoadBmpMemory(file.data(), file.size());
            EXPECT_TRUE(SamePixels(dib.get(), full.get()));
            EXPECT_TRUE(SamePixels(dib.get(), src.get()));
            const std::vector<std::uint8_t> short1(cut.begin(), cut.end() - 1);
            EXPECT_FALSE(LoadBmpMemory(short1.data(), short1.size()));
        }
    }
}

// A PSD without layers, 2 x 1 pixels, its merged image raw: one plane per channel.
std::vector<std::uint8_t> PsdRaw(int mode, const std::vector<std::vector<std::uint8_t>>& planes) {
    std::vector<std::uint8_t> f;
    auto be = [&f](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (char c : std::string("8BPS")) f.push_back(static_cast<std::uint8_t>(c));
    be(1, 2);
    be(0, 4);
    be(0, 2);
    be(static_cast<std::uint32_t>(planes.size()), 2);
    be(1, 4);  // height
    be(2, 4);  // width
    be(8, 2);
    be(static_cast<std::uint32_t>(mode), 2);
    for (int i = 0; i < 3; ++i) be(0, 4);  // three empty sections
    be(0, 2);                              // raw
    for (const auto& p : planes)
        for (std::uint8_t v : p) f.push_back(v);
    return f;
}

// The channel after the colours is the merged image's transparency; one that is 0 everywhere
// carries nothing and leaves the image opaque.
TEST(CodecReader, PsdMergedImageKeepsItsTransparency) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int bits;
        std::uint32_t first, second;
    };
    const Case cases[] = {
        {"RGB", PsdRaw(3, {{10, 20}, {30, 40}, {50, 60}}), 24, 0xFF0A1E32, 0xFF14283C},
        {"RGB with alpha", PsdRaw(3, {{10, 20}, {30, 40}, {50, 60}, {0, 128}}), 32, 0x000A1E32,
         0x8014283C},
        {"RGB with an empty alpha", PsdRaw(3, {{10, 20}, {30, 40}, {50, 60}, {0, 0}}), 32,
         0xFF0A1E32, 0xFF14283C},
        {"RGB with alpha and a spot channel",
         PsdRaw(3, {{10, 20}, {30, 40}, {50, 60}, {7, 255}, {1, 1}}), 32, 0x070A1E32, 0xFF14283C},
        {"grey with alpha", PsdRaw(1, {{10, 200}, {64, 255}}), 32, 0x400A0A0A, 0xFFC8C8C8},
    };
    for (const Case& c : cases) {
        Failure failure;
        DibPtr dib = LoadPsdCompositeMemory(c.file.data(), c.file.size(), nullptr, &failure);
        ASSERT_TRUE(dib) << c.what << ": " << failure.Reason();
        EXPECT_EQ(DibBitCount(dib.get()), c.bits) << c.what;
        EXPECT_EQ(PixelAt(dib.get(), 0, 0), c.first) << c.what;
        EXPECT_EQ(PixelAt(dib.get(), 1, 0), c.second) << c.what;
    }
}

// Large images go out in bands, converted across the pool where the file's rows differ from the
// block's, and come back in bands: the bytes are those of the plain row-by-row layout for any
// thread count, from 32-bit blocks (alpha dropped), top-down and bottom-up ones.
TEST(CodecReader, LargeBitmapsWriteAndReadInBandsWithEveryByte) {
    const std::int32_t w = 1501, h = 2003;
    DibPtr src32 = test::MakeTestDib(32, w, h);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    std::vector<std::uint8_t> rows(stride * h, 0);  // the file's rows, bottom row first
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            std::memcpy(&rows[y * stride + 3 * std::size_t(x)],
                        DibBits(src32.get()) + (std::size_t(y) * w + x) * 4, 3);
    DibPtr bottomUp = CreateDib(w, h, 24, 0), topDown = CreateDib(w, h, 24, 0);
    std::memcpy(DibBits(bottomUp.get()), rows.data(), rows.size());
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(DibBits(topDown.get()) + std::size_t(h - 1 - y) * stride, &rows[y * stride],
                    stride);
    reinterpret_cast<BitmapInfoHeader*>(topDown.get())->biHeight = -h;
    for (const int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const test::ScopedThreadCount count(threads);
        std::vector<std::vector<std::uint8_t>> files;
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<std::uint8_t> file;
            const ByteSink sink = [&](const std::uint8_t* p, std::size_t n) {
                file.insert(file.end(), p, p + n);
                return true;
            };
            ASSERT_TRUE(kind == 0   ? WriteTrueColourBmp(src32.get(), sink)
                        : kind == 1 ? WriteBmp(bottomUp.get(), sink)
                                    : WriteBmp(topDown.get(), sink));
            ASSERT_EQ(file.size(), 54 + rows.size());
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), file.begin() + 54)) << kind;
            files.push_back(std::move(file));
        }
        EXPECT_EQ(files[0], files[1]);
        EXPECT_EQ(files[0], files[2]);
        DibPtr back = LoadBmpMemory(files[0].data(), files[0].size());
        ASSERT_TRUE(back);
        ASSERT_EQ(DibBitCount(back.get()), 24);
        EXPECT_EQ(std::memcmp(DibBits(back.get()), rows.data(), rows.size()), 0);
    }
}

}  // namespace
}  // namespace mirabel
