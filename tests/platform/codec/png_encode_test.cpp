// The PNG encoder's files read back through libpng itself to the pixels that were written, for
// colour and palette images of one piece and of many, and the bytes do not depend on the
// number of threads.
#include <png.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/threads/parallel_rows.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

// Smooth areas, noise and flat runs side by side, so that every row filter gets chosen.
DibPtr Sample(std::int32_t w, std::int32_t h, int bits, unsigned seed) {
    DibPtr dib = CreateDib(w, h, bits, bits <= 8 ? 1 << bits : 0);
    std::mt19937 rng(seed);
    const std::size_t stride = DibStride(w, bits);
    std::uint8_t* rows = DibBits(dib.get());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::size_t i = 0; i < stride; ++i) {
            const std::size_t x = i;
            std::uint8_t v;
            if (x < stride / 3)
                v = static_cast<std::uint8_t>(x + 3 * y);
            else if (x < 2 * stride / 3)
                v = static_cast<std::uint8_t>(rng());
            else
                v = static_cast<std::uint8_t>(y / 7);
            rows[std::size_t(y) * stride + i] = v;
        }
    if (bits <= 8) {
        std::uint8_t* table = DibColorTable(dib.get());
        for (int i = 0; i < (1 << bits); ++i) {
            table[4 * i] = static_cast<std::uint8_t>(i * 7);
            table[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
            table[4 * i + 2] = static_cast<std::uint8_t>(i * 3 + 1);
        }
    }
    return dib;
}

// The colour of pixel (x, y), top row 0, as blue, green, red, alpha.
std::uint32_t PixelOf(const std::uint8_t* dib, std::int32_t x, std::int32_t y) {
    const BitmapInfoHeader h = DibHeader(dib);
    const int bits = h.biBitCount;
    const std::uint8_t* row =
        DibBits(dib) + std::size_t(DibHeight(dib) - 1 - y) * DibStride(h.biWidth, bits);
    if (bits == 32)
        return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 |
               std::uint32_t(row[4 * x + 3]) << 24;
    if (bits == 24) return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16 | 0xFF000000u;
    const unsigned index = bits == 8   ? row[x]
                           : bits == 4 ? (x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4)
                                       : (row[x / 8] >> (7 - x % 8)) & 1;
    const std::uint8_t* e = DibColorTable(dib) + 4 * index;
    return e[0] | e[1] << 8 | e[2] << 16 | 0xFF000000u;
}

TEST(PngEncode, LibpngReadsBackEveryPixelOfOneAndManyPieces) {
    struct Case {
        std::int32_t w, h;
        int bits;
    };
    // 700 x 300 colour rows and 300 x 900 palette rows span several 128 KB pieces.
    for (const Case c : {Case{1, 1, 24}, Case{3, 2, 32}, Case{700, 300, 24}, Case{513, 200, 32},
                         Case{37, 50, 1}, Case{37, 50, 4}, Case{300, 900, 8}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        const DibPtr dib = Sample(c.w, c.h, c.bits, unsigned(c.w * 31 + c.bits));
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(EncodePng(dib.get(), file));

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()))
            << image.message;
        ASSERT_EQ(image.width, std::uint32_t(c.w));
        ASSERT_EQ(image.height, std::uint32_t(c.h));
        image.format = PNG_FORMAT_BGRA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            << image.message;
        for (std::int32_t y = 0; y < c.h; ++y)
            for (std::int32_t x = 0; x < c.w; ++x) {
                const std::uint8_t* p = &pixels[(std::size_t(y) * c.w + x) * 4];
                const std::uint32_t got = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
                ASSERT_EQ(got, PixelOf(dib.get(), x, y)) << x << "," << y;
            }
    }
}

TEST(PngEncode, TheBytesAreTheSameForAnyThreadCount) {
    const DibPtr dib = Sample(900, 700, 24, 3);
    std::vector<std::vector<std::uint8_t>> files;
    for (int threads : {1, 2, 7}) {
        const test::ScopedThreadCount count(threads);
        files.emplace_back();
        ASSERT_TRUE(EncodePng(dib.get(), files.back()));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
}

}  // namespace
}  // namespace mirabel
