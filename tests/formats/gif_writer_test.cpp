/*
 * Checks the GIF encoder from two sides: files are read back through the GIF reader and compared
 * pixel by pixel, and single bytes are checked at offsets worked out from the layout.
 * MakePalettised fixes how many table indices are in use, which decides the table size, the
 * transparent index and whether colours must be reduced again. Encode supplies a reducer when a
 * test gives none, and Expected tells what a decoded pixel must be. LiteralLzw produces the exact
 * code stream to compare with. ReducerLog is shared between tests, so those that read it clear it
 * first.
 */
#include <gtest/gtest.h>

#include <random>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "support/formats_test_support.h"
#include "test_reducer.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// A palettised image whose table entries are distinct colours and whose pixels use indices
// below `used` (the first `used` pixels take each index once and stay opaque); plus a mask with
// roughly one pixel in `maskEvery` set (0: no mask).
struct Palettised {
    DibPtr image, mask;
};

// Rows are filled in storage order, so y = 0 is the bottom line of the picture; Expected turns
// this round. `used` must be at least 1, and at most w * h if each index is to appear.
Palettised MakePalettised(int w, int h, int bits, int colors, int used, int maskEvery,
                          unsigned seed) {
    std::mt19937 rng(seed);
    Palettised p;
    p.image = CreateDib(w, h, bits, colors);
    std::uint8_t* ct = DibColorTable(p.image.get());
    for (int i = 0; i < colors; ++i) {
        ct[4 * i] = static_cast<std::uint8_t>(i * 37 + 11);
        ct[4 * i + 1] = static_cast<std::uint8_t>(i);
        ct[4 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    std::uint8_t* b = DibBits(p.image.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned v = static_cast<unsigned>(
                (x + y * w) < used ? (x + y * w) % used : rng() % static_cast<unsigned>(used));
            std::uint8_t* row = b + static_cast<std::size_t>(y) * stride;
            // The packed depths OR into the row, which needs the pixel bytes to start at zero. The
            // leftmost pixel takes the high bits: x = 0 shifts v by 4 at 4 bits and by 7 at 1 bit.
            if (bits == 8)
                row[x] = static_cast<std::uint8_t>(v);
            else if (bits == 4)
                row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
            else
                row[x >> 3] |= static_cast<std::uint8_t>(v << (7 - (x & 7)));
        }
    if (maskEvery > 0) {
        p.mask = CreateDib(w, h, 1, 0);
        const auto ms = static_cast<std::size_t>(DibStride(w, 1));
        std::uint8_t* m = DibBits(p.mask.get());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x + y * w >= used && rng() % static_cast<unsigned>(maskEvery) == 0)
                    m[static_cast<std::size_t>(y) * ms + (x >> 3)] |=
                        static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    return p;
}

// The colour an exported pixel must read back as (top-down x, y).
std::uint32_t Expected(const Palettised& p, int x, int y) {
    const BitmapInfoHeader h = DibHeader(p.image.get());
    const int ht = DibHeight(p.image.get());
    const std::size_t stored = static_cast<std::size_t>(ht - 1 - y);
    if (p.mask) {
        const std::uint8_t* m = DibBits(p.mask.get()) + stored * DibStride(h.biWidth, 1);
        if ((m[x >> 3] >> (7 - (x & 7))) & 1) return 0;  // colour ignored, alpha 0
    }
    std::uint8_t r, g, b;
    GetPixelRGB(DibBits(p.image.get()) + stored * DibStride(h.biWidth, h.biBitCount), x,
                h.biBitCount, DibColorTable(p.image.get()), DibTableEntries(h), r, g, b);
    return 0xFF000000u | (std::uint32_t{r} << 16) | (g << 8) | b;
}

std::vector<std::uint8_t> Encode(const std::uint8_t* image, const std::uint8_t* mask,
                                 GifWriteOptions o = {}) {
    std::vector<std::uint8_t> out;
    if (!o.reducer) o.reducer = PopularityReduce;
    EXPECT_TRUE(EncodeGifImage(image, mask, o, out, nullptr));
    return out;
}

// Offset of the graphic control extension: after the header and the global table.
std::size_t ControlOffset(const std::vector<std::uint8_t>& f) {
    // 13 is the 6-byte signature plus the 7-byte screen descriptor. The low three bits n of byte
    // 10 stand for 2 << n entries of 3 bytes: n = 0 gives offset 19, n = 4 gives 32 entries and
    // offset 109.
    return 13 + 3 * (std::size_t{2} << (f[10] & 7));
}

}  // namespace

TEST(GifWriter, TableSizes) {
    const std::pair<int, int> cases[] = {{1, 2},    {2, 2},     {3, 4},     {4, 4},
                                         {5, 8},    {9, 16},    {17, 32},   {33, 64},
                                         {65, 128}, {128, 128}, {129, 256}, {256, 256}};
    for (auto [n, size] : cases) EXPECT_EQ(GifTableSize(n), size) << n;
}

TEST(GifWriter, WrittenImagesReadBackExactly) {
    struct Case {
        int w, h, bits, colors, used, maskEvery;
        bool interlaced;
    };
    // The cases mix three depths, rows that end inside a byte and both line orders. With a mask,
    // 200 colours in use leave 200 as the first free index, and 255 leave just the last one. The
    // 1x3 image has fewer pixels than `used`, so its mask stays empty.
    const Case cases[] = {
        {1, 1, 8, 256, 1, 0, true},       {3, 1, 1, 2, 2, 0, false},
        {1, 3, 4, 16, 16, 2, true},       {7, 9, 4, 16, 5, 3, false},
        {37, 23, 8, 200, 200, 5, true},   {300, 200, 8, 256, 256, 0, false},
        {257, 255, 8, 256, 255, 7, true}, {64, 64, 1, 2, 2, 4, false},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        const Palettised p =
            MakePalettised(c.w, c.h, c.bits, c.colors, c.used, c.maskEvery, seed++);
        GifWriteOptions o;
        o.interlaced = c.interlaced;
        o.delay = 42;
        const auto file = Encode(p.image.get(), p.mask.get(), o);
        CPicture pic;
        ASSERT_TRUE(ReadGifMemory(file.data(), file.size(), pic, nullptr));
        ASSERT_EQ(pic.objects.Count(), 1u);
        EXPECT_EQ(pic.frameDelay, 42u);
        EXPECT_EQ(pic.gifImageFlags & 0x40, c.interlaced ? 0x40 : 0);
        const std::uint8_t* d = ObjectDib(pic, 0);
        int bad = 0;
        for (int y = 0; y < c.h && bad < 5; ++y)
            for (int x = 0; x < c.w && bad < 5; ++x) {
                std::uint32_t got = Px(d, x, y);
                if (AlphaOf(got) == 0) got = 0;
                if (got != Expected(p, x, y)) {
                    ++bad;
                    ADD_FAILURE() << c.w << "x" << c.h << "@" << c.bits << " at " << x << "," << y;
                }
            }
    }
}

TEST(GifWriter, TrueColourImagesAreReducedFirst) {
    std::vector<std::uint32_t> px;
    // The multiples are distinct, and the largest, 39 * 0x030507 = 0x75C411, stays clear of the
    // alpha byte. Forty colours fit in 256, so the read-back can ask for equality.
    for (int i = 0; i < 40; ++i)
        px.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x030507));
    DibPtr d32 = MakeDib32(8, 5, px);
    GifWriteOptions o;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(EncodeGifImage(d32.get(), nullptr, o, out, nullptr)) << "no reducer";
    ReducerLog::maxColorsAsked.clear();
    const auto file = Encode(d32.get(), nullptr);
    EXPECT_EQ(ReducerLog::maxColorsAsked, std::vector<int>{256});
    CPicture pic;
    ASSERT_TRUE(ReadGifMemory(file.data(), file.size(), pic, nullptr));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Px(ObjectDib(pic, 0), i % 8, i / 8), px[static_cast<std::size_t>(i)]);
}

TEST(GifWriter, NoTransparentPixelMeansNoTransparencyFlag) {
    const Palettised p = MakePalettised(4, 4, 4, 16, 16, 0, 3);
    const auto f = Encode(p.image.get(), nullptr);
    const std::size_t c = ControlOffset(f);
    ASSERT_EQ(f[c], 0x21);
    ASSERT_EQ(f[c + 1], 0xF9);
    EXPECT_EQ(f[c + 3], 0);
}

TEST(GifWriter, SixteenUsedColoursAndTransparencyGrowTheTableTo32) {
    // Sixteen opaque colours fill a 16-entry table, so the transparent index 16 is a 17th entry
    // and doubles it. The entries from 16 on are written as zeros.
    const Palettised p = MakePalettised(8, 8, 4, 16, 16, 4, 4);
    const auto f = Encode(p.image.get(), p.mask.get());
    EXPECT_EQ(f[10] & 7, 4);  // 32 entries
    for (std::size_t i = 13 + 16 * 3; i < 13 + 32 * 3; ++i) EXPECT_EQ(f[i], 0) << i;
    const std::size_t c = ControlOffset(f);
    EXPECT_EQ(f[c + 3], 1);
    EXPECT_EQ(f[c + 6], 16);
}

TEST(GifWriter, TransparentIndexPrefersTheGivenFreeIndex) {
    struct Case {
        int used, preferred, want;
    };
    // Five colours and a transparent index need 6 entries, so the table has 8. A preferred 6 is
    // free and inside it; 2 is in use, 9 lies outside and -1 is no index, so these fall back to 5,
    // the first free one.
    for (const Case& c : {Case{5, 6, 6}, Case{5, 2, 5}, Case{5, 9, 5}, Case{5, -1, 5}}) {
        const Palettised p = MakePalettised(8, 8, 8, 5, c.used, 3, 5);
        GifWriteOptions o;
        o.preferredTransparentIndex = c.preferred;
        const auto f = Encode(p.image.get(), p.mask.get(), o);
        EXPECT_EQ(f[10] & 7, 2) << "8 entries";
        EXPECT_EQ(f[ControlOffset(f) + 6], c.want) << c.preferred;
    }
}

TEST(GifWriter, AllIndicesUsedReReducesTo255Colours) {
    // The first 256 pixels are opaque and use up the indices, so none is left for transparency.
    // Prepare then asks the reducer for 255 colours, which frees index 255 for the masked pixels.
    const Palettised p = MakePalettised(32, 32, 8, 256, 256, 6, 6);
    ReducerLog::maxColorsAsked.clear();
    CGifWriter w(PopularityReduce);
    w.SetImage(p.image.get(), p.mask.get(), 0);
    ASSERT_TRUE(w.Prepare());
    EXPECT_EQ(ReducerLog::maxColorsAsked, std::vector<int>{255});
    EXPECT_EQ(w.TransparentIndex(), 255);
    EXPECT_EQ(w.TableSize(), 256);
    EXPECT_LE(w.ColorCount(), 255);
    EXPECT_NE(w.Image(), p.image.get());
    EXPECT_EQ(FindFreeIndex(w.Image(), p.mask.get(), 255, 256), 255);
}

TEST(GifWriter, TwoColourImageUsesCodeSizeTwoAndATwoEntryTable) {
    const Palettised p = MakePalettised(5, 3, 1, 2, 2, 0, 7);
    const auto f = Encode(p.image.get(), nullptr);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
    EXPECT_EQ(f[10], 0x80);  // table present, colour resolution 1, two entries
    EXPECT_EQ(f[12], 0);     // aspect
    // The control extension takes 8 bytes and the image descriptor 10. The descriptor therefore
    // starts at c + 8, its flags byte is at c + 17 and the code size at c + 18, which GIF keeps at
    // 2 or more even for two colours.
    const std::size_t c = ControlOffset(f);
    EXPECT_EQ(c, 19u);
    ASSERT_EQ(f[c + 8], 0x2C);
    EXPECT_EQ(f[c + 8 + 9], 0);   // no local table, not interlaced
    EXPECT_EQ(f[c + 8 + 10], 2);  // LZW minimum code size
    EXPECT_EQ(f.back(), 0x3B);
    EXPECT_EQ(f[f.size() - 2], 0);
}

TEST(GifWriter, BackgroundIndexOutsideTheTableIsWrittenAsZero) {
    const Palettised p = MakePalettised(4, 4, 8, 4, 4, 0, 8);
    // Four colours give indices 0 to 3. The case 300 shows that the range is tested before the
    // value is cut to a byte, which would give 44.
    for (auto [given, want] : {std::pair{3, 3}, std::pair{4, 0}, std::pair{300, 0}}) {
        GifWriteOptions o;
        o.backgroundIndex = given;
        EXPECT_EQ(Encode(p.image.get(), nullptr, o)[11], want) << given;
    }
}

TEST(GifWriter, SizesBeyondSixteenBitsAreRefused) {
    // The width field has 16 bits, low byte first, so 65535 is the largest that fits. Both images
    // have colour tables, so the missing reducer is not what makes the first call fail.
    DibPtr wide = CreateDib(65536, 2, 8, 2);
    DibPtr ok = CreateDib(65535, 1, 1, 2);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(EncodeGifImage(wide.get(), nullptr, GifWriteOptions{}, out, nullptr));
    ASSERT_TRUE(EncodeGifImage(ok.get(), nullptr, GifWriteOptions{}, out, nullptr));
    EXPECT_EQ(out[6], 0xFF);
    EXPECT_EQ(out[7], 0xFF);
}

TEST(GifWriter, SubBlocksAreAtMost254Bytes) {
    const Palettised p = MakePalettised(200, 200, 8, 256, 256, 0, 9);
    const auto f = Encode(p.image.get(), nullptr);
    // This is the first length byte. Each step skips a length byte and its data until the zero
    // terminator; only the trailer follows that, hence pos + 2.
    std::size_t pos = ControlOffset(f) + 8 + 10 + 1;
    int full = 0;
    while (f[pos] != 0) {
        EXPECT_LE(f[pos], 254);
        full += f[pos] == 254;
        pos += f[pos] + 1u;
    }
    EXPECT_GT(full, 10);
    EXPECT_EQ(pos + 2, f.size());
}

namespace {

// The encoder written out literally, one array per field and every step as described, for the
// optimised encoder to match byte for byte.
std::vector<std::uint8_t> LiteralLzw(const std::vector<std::uint8_t>& px, int m) {
    std::vector<std::uint8_t> out, packet;
    std::uint32_t acc = 0;
    int nbits = 0;
    const int clear = 1 << m, end = clear + 1;
    int nextFree = clear + 2, codeSize = m + 1, maxCode = (1 << codeSize) - 1;
    bool clearFlag = false;
    std::vector<int> htab(5003, -1), codetab(5003, 0);
    auto flush = [&] {
        out.push_back(static_cast<std::uint8_t>(packet.size()));
        out.insert(out.end(), packet.begin(), packet.end());
        packet.clear();
    };
    // Codes enter above the nbits waiting in acc and leave as bytes from the low end. The width
    // changes only after a code is out: with m = 2, once code 7 is assigned nextFree is 8, the
    // next code still takes 3 bits and the following ones 4. A clear code likewise goes out at the
    // old width.
    auto emit = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << nbits;
        nbits += codeSize;
        while (nbits >= 8) {
            packet.push_back(static_cast<std::uint8_t>(acc));
            if (packet.size() == 254) flush();
            acc >>= 8;
            nbits -= 8;
        }
        if (clearFlag) {
            codeSize = m + 1;
            maxCode = (1 << codeSize) - 1;
            nextFree = clear + 2;
            clearFlag = false;
        } else if (nextFree > maxCode && codeSize < 12) {
            ++codeSize;
            maxCode = codeSize == 12 ? 4096 : (1 << codeSize) - 1;
        }
    };
    emit(clear);
    int ent = px[0];
    for (std::size_t k = 1; k < px.size(); ++k) {
        const int c = px[k];
        // ent is below 4096, so each pair has its own key. c << 4 is at most 4080, so the first
        // slot is below 4096 and inside the table.
        const int key = c * 4096 + ent;
        int i = (c << 4) ^ ent;
        bool found = false;
        if (htab[i] == key) {
            found = true;
        } else if (htab[i] >= 0) {
            // The probe steps back by a fixed distance and wraps. As 5003 is prime, the steps can
            // reach every slot. From i = 100 the distance is 4903, giving -4803 and then slot 200.
            const int d = i == 0 ? 1 : 5003 - i;
            // Key 0 (pixel 0 after code 0) counts as a taken slot in the test before this loop but
            // ends the loop itself, so a probe that meets it stores the new key there. The tested
            // encoder must do the same for the bytes to agree.
            do {
                i -= d;
                if (i < 0) i += 5003;
                if (htab[i] == key) {
                    found = true;
                    break;
                }
            } while (htab[i] > 0);
        }
        if (found) {
            ent = codetab[i];
            continue;
        }
        emit(ent);
        ent = c;
        // Codes run up to 4095. The next new pair after that is not stored: the table is emptied
        // and a clear code goes out, while ent already holds the pixel that starts the next
        // string.
        if (nextFree < 4096) {
            codetab[i] = nextFree++;
            htab[i] = key;
        } else {
            std::fill(htab.begin(), htab.end(), -1);
            clearFlag = true;
            emit(clear);
        }
    }
    emit(ent);
    emit(end);
    if (nbits > 0) {
        packet.push_back(static_cast<std::uint8_t>(acc));
        if (packet.size() == 254) flush();
    }
    if (!packet.empty()) flush();
    out.push_back(0);
    return out;
}

}  // namespace

TEST(GifWriter, CodeStreamMatchesTheLiteralEncoderByteForByte) {
    struct Case {
        int w, h, colors, used;
    };
    // Noise fills the table many times over; few colours keep long strings and key 0 in use.
    for (const Case& c : {Case{300, 200, 256, 256}, Case{200, 300, 4, 2}, Case{97, 53, 16, 3},
                          Case{1, 1, 2, 1}, Case{640, 64, 256, 256}}) {
        const Palettised p = MakePalettised(c.w, c.h, 8, c.colors, c.used, 0, 77);
        const auto f = Encode(p.image.get(), nullptr);
        std::vector<std::uint8_t> px;
        const std::uint8_t* bits = DibBits(p.image.get());
        const auto stride = static_cast<std::size_t>(DibStride(c.w, 8));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) px.push_back(bits[(c.h - 1 - y) * stride + x]);
        const std::size_t data = ControlOffset(f) + 8 + 10;
        const int m = f[data];
        const std::vector<std::uint8_t> ours(f.begin() + static_cast<long>(data) + 1, f.end() - 1);
        EXPECT_EQ(ours, LiteralLzw(px, m)) << c.w << "x" << c.h << " colours " << c.used;
    }
}
