// PNG files made here chunk by chunk (every row filter, split image data, text chunks) read
// through the codec library give exactly what libpng's own reading gives; layouts and damage
// the fast path does not take are left to libpng.
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/png_fast.h"

namespace mirabel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores its integers: 300 becomes 0, 0, 1, 44.
void Put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the body alone while the CRC covers type and body, so `start` is taken after
// the length has been written.
void Chunk(Bytes& file, const char* type, const Bytes& body) {
    Put32(file, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    Put32(file, static_cast<std::uint32_t>(
                    crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

// Ties go to a, then b, then c, as PNG lays down; another order would make a decoder add back a
// different neighbour. For a = 8, b = 11, c = 10, p is 9 and the distances are 1, 2 and 1, so a
// wins over c.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// depth, colour and interlace only fill their IHDR bytes; MakePng filters and packs the rows the
// same way whatever they say. idatPieces is a divisor there and must not be 0.
struct Spec {
    int depth = 8, colour = 2, interlace = 0;
    bool gamma = false, text = true;
    int idatPieces = 3;
};

// A PNG of the pixels (rows of channel bytes), row y filtered with filter y % 5.
Bytes MakePng(const std::vector<Bytes>& rows, std::uint32_t width, int channels, const Spec& s) {
    Bytes raw;
    const std::size_t n = std::size_t{width} * channels;
    Bytes zero(n, 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const int filter = static_cast<int>(y % 5);
        const Bytes& cur = rows[y];
        const Bytes& up = y ? rows[y - 1] : zero;
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < n; ++i) {
            // Neighbours are whole pixels, `channels` bytes back, and come from the unfiltered
            // rows, because a decoder has the restored bytes at hand when it predicts.
            const int a = i >= std::size_t(channels) ? cur[i - channels] : 0;
            const int b = up[i], c = i >= std::size_t(channels) ? up[i - channels] : 0;
            const int pred = filter == 0   ? 0
                             : filter == 1 ? a
                             : filter == 2 ? b
                             : filter == 3 ? (a + b) / 2
                                           : Paeth(a, b, c);
            // The difference wraps modulo 256: 5 predicted as 10 is stored as 251, and adding 10
            // again gives 5.
            raw.push_back(static_cast<std::uint8_t>(cur[i] - pred));
        }
    }
    // packedSize goes into compress2 as the room available and comes back as the length used,
    // hence the resize after it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);

    Bytes file{137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr;
    Put32(ihdr, width);
    Put32(ihdr, static_cast<std::uint32_t>(rows.size()));
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(s.depth), static_cast<std::uint8_t>(s.colour), 0, 0,
                 static_cast<std::uint8_t>(s.interlace)});
    Chunk(file, "IHDR", ihdr);
    if (s.gamma) {
        Bytes g;
        Put32(g, 100000);
        Chunk(file, "gAMA", g);
    }
    if (s.text) Chunk(file, "tEXt", Bytes{'a', 0, 'b'});
    // The + 1 keeps the step above 0 and the chunk count within idatPieces: 100 bytes in 3 pieces
    // are cut as 34, 34 and 32. The cuts fall anywhere in the zlib stream, so a reader has to join
    // the pieces before inflating.
    const std::size_t piece = packed.size() / s.idatPieces + 1;
    for (std::size_t at = 0; at < packed.size(); at += piece)
        Chunk(file, "IDAT",
              Bytes(packed.begin() + at, packed.begin() + std::min(packed.size(), at + piece)));
    if (s.text) Chunk(file, "tEXt", Bytes{'c', 0, 'd'});
    Chunk(file, "IEND", {});
    return file;
}

// libpng's own reading of the file, top row first, as BGR or BGRA bytes.
Bytes Libpng(const Bytes& file, bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // Flags and format are set after the header has been read, since that call fills in the
    // structure.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    Bytes out(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
    png_image_free(&image);
    return out;
}

Bytes DibTopDown(const std::uint8_t* dib) {
    const std::int32_t w = DibWidth(dib), h = DibHeight(dib), bpp = DibBitCount(dib) / 8;
    // DIB rows lie bottom up and are padded to the stride. Only w * bpp bytes of each are kept, 15
    // for five 24-bit pixels, so the result compares directly with Libpng's. Depths below 8 bits
    // would give a bpp of 0.
    const auto stride = static_cast<std::size_t>(DibStride(w, DibBitCount(dib)));
    Bytes out;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = DibBits(dib) + static_cast<std::size_t>(h - 1 - y) * stride;
        out.insert(out.end(), row, row + std::size_t(w) * bpp);
    }
    return out;
}

TEST(PngFast, EveryFilterReadsAsLibpngReadsIt) {
    std::mt19937 rng(8);
    for (const int channels : {3, 4})
        for (int round = 0; round < 6; ++round) {
            // Widths from 1 and heights from 1 include rows without a left neighbour and images
            // too short to reach all five filters.
            const std::uint32_t w = 1 + rng() % 70, h = 1 + rng() % 40;
            std::vector<Bytes> rows(h, Bytes(std::size_t{w} * channels));
            for (auto& row : rows)
                for (auto& b : row)
                    b = round % 2 ? static_cast<std::uint8_t>(rng())
                                  : static_cast<std::uint8_t>(rng() % 4 * 85);
            Spec spec;
            spec.colour = channels == 3 ? 2 : 6;
            spec.idatPieces = 1 + round % 3;
            const Bytes file = MakePng(rows, w, channels, spec);
            // Asked directly first: LoadPngMemory alone could pass through libpng and hide that
            // the fast path had declined the file.
            ASSERT_NE(codec::LoadPngFast(file.data(), file.size()), nullptr) << round;
            const DibPtr dib = LoadPngMemory(file.data(), file.size(), nullptr, nullptr);
            ASSERT_NE(dib, nullptr);
            EXPECT_EQ(DibBitCount(dib.get()), channels * 8);
            EXPECT_EQ(DibTopDown(dib.get()), Libpng(file, channels == 4))
                << channels << " " << round;
        }
}

TEST(PngFast, OtherLayoutsAndDamageAreLeftToLibpng) {
    std::vector<Bytes> rows(4, Bytes(5 * 3, 77));
    struct Case {
        const char* what;
        Spec spec;
        bool damageCrc;
    };
    Spec gamma;
    gamma.gamma = true;
    Spec interlaced;
    interlaced.interlace = 1;
    // Each case differs from a plain file, which the fast path takes, in one respect, so a null
    // result is down to that respect.
    const Case cases[] = {{"gamma chunk", gamma, false},
                          {"interlaced", interlaced, false},
                          {"damaged CRC", Spec{}, true}};
    for (const Case& c : cases) {
        Bytes file = MakePng(rows, 5, 3, c.spec);
        // IEND takes the last 12 bytes and the text chunk the 15 before it, so this byte is the
        // last of the chunk's type, which its CRC covers.
        if (c.damageCrc) file[file.size() - 20] ^= 0xFF;  // inside the last text chunk
        EXPECT_EQ(codec::LoadPngFast(file.data(), file.size()), nullptr) << c.what;
    }
    // The damaged file still reads as libpng reads it (it skips a bad ancillary chunk).
    Bytes damaged = MakePng(rows, 5, 3, Spec{});
    damaged[damaged.size() - 20] ^= 0xFF;
    const DibPtr dib = LoadPngMemory(damaged.data(), damaged.size(), nullptr, nullptr);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibTopDown(dib.get()), Libpng(damaged, false));
    // Cut inside the image data: libpng's refusal and reason, not the fast path's.
    Bytes cut = MakePng(rows, 5, 3, Spec{});
    // 27 of the 40 bytes are IEND and the trailing text chunk; the other 13 come off the end of
    // the IDAT chunks.
    cut.resize(cut.size() - 40);
    Failure failure;
    EXPECT_EQ(LoadPngMemory(cut.data(), cut.size(), nullptr, &failure), nullptr);
    EXPECT_FALSE(failure.Reason().empty());
}

}  // namespace
}  // namespace mirabel
