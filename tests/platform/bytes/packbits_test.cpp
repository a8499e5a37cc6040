/*
 * Checks a PackBits row encoder and decoder that step through samples with a stride, so that one
 * plane of interleaved pixels can be coded in place. A control byte n below 128 announces n + 1
 * literal bytes, one above 128 repeats the next byte 257 - n times, and 128 itself is skipped.
 * Tables fix the exact packets and the decoder's behaviour at the ends of row and input. Random
 * rows are then compared with a slow reference encoder and sent through encoder and decoder.
 * Encode wraps the encoder for contiguous rows and checks its size bound on each call.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/bytes/packbits.h"

namespace mirabel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& row) {
    // The extra byte is a guard: if the encoder wrote one byte too many, 0xEE would be gone. It
    // also keeps the buffer non-empty for an empty row.
    Bytes out(PackBitsBound(row.size()) + 1, 0xEE);
    const std::size_t n = PackBitsEncodeRow(row.data(), 1, row.size(), out.data());
    EXPECT_LE(n, PackBitsBound(row.size()));
    EXPECT_EQ(out[PackBitsBound(row.size())], 0xEE);  // nothing written past the bound
    out.resize(n);
    return out;
}

Bytes Repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Neighbours differ everywhere, even where the value wraps from 255 to 0, so a ramp contains no
// run and must be coded as literals.
Bytes Ramp(std::size_t n) {
    Bytes r(n);
    for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(i);
    return r;
}

struct EncodeCase {
    const char* what;
    Bytes row;
    Bytes packed;
};

// A literal ends when the next sample equals its last one, and that last one stays in it. A, B, C,
// C, D thus gives the literal A, B, C (control 2) and then C, D (control 1), with no repeat
// packet. Runs stop at 128: 129 samples give control 257 - 128 = 129 and a single literal.
TEST(PackBits, RowEncoderPacketsAreExact) {
    const std::uint8_t A = 'A', B = 'B', C = 'C', D = 'D';
    const std::vector<EncodeCase> cases{
        {"pair ending a literal is split", {A, B, C, C, D}, {2, A, B, C, 1, C, D}},
        {"run of three after a literal", {A, B, C, C, C}, {2, A, B, C, 255, C}},
        {"pair", {A, A}, {255, A}},
        {"single", {A}, {0, A}},
        {"empty", {}, {}},
        {"run of 128", Repeat(128, A), {129, A}},
        {"run of 129", Repeat(129, A), {129, A, 0, A}},
        {"run of 130", Repeat(130, A), {129, A, 255, A}},
        {"literal of 128", Ramp(128), Concat({127}, Ramp(128))},
        {"literal of 130", Ramp(130), Concat(Concat({127}, Ramp(128)), {1, 128, 129})},
        {"run then literal", {A, A, A, B, C}, {254, A, 1, B, C}},
        {"pairs", {A, A, B, B}, {255, A, 255, B}},
        {"worst case: split pairs", {A, B, B, C, C}, {1, A, B, 1, B, C, 0, C}},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(Encode(c.row), c.packed) << c.what;
}

TEST(PackBits, EncoderReadsEveryFourthByte) {
    // Two pixels of blue, green, red, alpha: the red plane is 7, 7.
    const Bytes pixels{1, 2, 7, 9, 3, 4, 7, 9};
    Bytes out(8);
    // The count is in samples, not bytes: two samples, four bytes apart, starting at the red byte
    // of the first pixel.
    EXPECT_EQ(PackBitsEncodeRow(pixels.data() + 2, 4, 2, out.data()), 2u);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 7);
}

// The packet rules one sample at a time, as a reference for the word-at-a-time encoder.
Bytes ReferenceEncode(const Bytes& s) {
    Bytes o;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t run = 1;
        while (run < 128 && i + run < s.size() && s[i + run] == s[i]) ++run;
        if (run >= 2) {
            // A run of 2 gives 255 and one of 128 gives 129, so the control value 128 is not
            // produced.
            o.push_back(static_cast<std::uint8_t>(257 - run));
            o.push_back(s[i]);
            i += run;
            continue;
        }
        // The literal's length is not known yet, so its control byte is reserved here and filled
        // in after the loop. An index is kept because push_back may move the storage.
        const std::size_t control = o.size();
        o.push_back(0);
        std::size_t length = 0;
        std::uint8_t last = 0;
        // The first sample is taken without a test, since it was just found to start no run; this
        // also guarantees that the outer loop advances.
        do {
            last = s[i++];
            o.push_back(last);
            ++length;
        } while (i < s.size() && length < 128 && s[i] != last);
        o[control] = static_cast<std::uint8_t>(length - 1);
    }
    return o;
}

TEST(PackBits, EncoderMatchesThePacketRulesOnRandomRows) {
    std::mt19937 rng(21);
    for (int t = 0; t < 2000; ++t) {
        const std::size_t width = rng() % 1100;
        // Every third row uses all byte values and has few runs. The others use one to four
        // values, and with one value the whole row is a single run, split at 128.
        const unsigned alphabet = t % 3 == 0 ? 256 : 1 + rng() % 4;
        Bytes row(width);
        for (auto& b : row) b = static_cast<std::uint8_t>(rng() % alphabet);
        // Long runs and long literals now and then.
        if (width > 300 && t % 5 == 0) std::fill(row.begin() + 10, row.begin() + 290, 9);
        const Bytes want = ReferenceEncode(row);
        ASSERT_EQ(Encode(row), want) << t;
        // The same row is spread over every fourth byte, starting at offset 1, and must give the
        // same packets as the contiguous one. The extra byte keeps data() + 1 within the buffer
        // when width is 0.
        Bytes pixels(width * 4 + 1, 0);
        for (std::size_t i = 0; i < width; ++i) pixels[i * 4 + 1] = row[i];
        Bytes out(PackBitsBound(width));
        out.resize(PackBitsEncodeRow(pixels.data() + 1, 4, width, out.data()));
        ASSERT_EQ(out, want) << t;
    }
}

TEST(PackBits, RandomRowsRoundTrip) {
    std::mt19937 rng(7);
    for (int t = 0; t < 500; ++t) {
        const std::size_t width = 1 + rng() % 700;
        const unsigned alphabet = 1 + rng() % 4;  // few values make many runs
        Bytes row(width);
        for (auto& b : row) b = static_cast<std::uint8_t>(rng() % alphabet);
        const Bytes packed = Encode(row);
        // The decoder may write only every fourth byte; the 0x55 filling shows any write in
        // between.
        Bytes back(width * 4, 0x55);
        const std::uint8_t* in = packed.data();
        ASSERT_TRUE(PackBitsDecodeRow(&in, packed.data() + packed.size(), back.data(), 4, width));
        // The decoder moves the input pointer past the packets it used, which for one encoded row
        // is the whole input.
        EXPECT_EQ(in, packed.data() + packed.size());
        for (std::size_t i = 0; i < width; ++i) ASSERT_EQ(back[i * 4], row[i]) << i;
        for (std::size_t i = 0; i < width * 4; ++i) {
            if (i % 4 != 0) {
                ASSERT_EQ(back[i], 0x55);
            }
        }
    }
}

struct DecodeCase {
    const char* what;
    Bytes packed;
    std::size_t width;
    bool ok;
    Bytes row;         // when ok
    std::size_t used;  // bytes consumed when ok
};

// In the first case control 3 announces four literals for a row of 2: 1 and 2 are stored, 3 and 4
// skipped, and the input stops after 5 bytes, at the next row's packet. In the second, 253 means
// 257 - 253 = 4 copies, of which 3 fit. A full row does not excuse a literal that the input cuts
// short, as the last case shows.
TEST(PackBits, DecoderClipsAtTheRowEndAndStopsAtTheInputEnd) {
    const std::vector<DecodeCase> cases{
        {"literal past the row end is skipped", {3, 1, 2, 3, 4, 0, 9}, 2, true, {1, 2}, 5},
        {"repeat past the row end is dropped", {253, 7, 0, 9}, 3, true, {7, 7, 7}, 2},
        {"128 means nothing", {128, 128, 0, 5, 255, 6}, 3, true, {5, 6, 6}, 6},
        {"other writers' packets", {0, 1, 0, 2, 0, 3}, 3, true, {1, 2, 3}, 6},
        {"input ends inside a literal", {4, 1, 2}, 5, false, {}, 0},
        {"input ends before a repeat byte", {250}, 5, false, {}, 0},
        {"input ends before the row is full", {255, 1}, 3, false, {}, 0},
        {"only 128s", {128, 128, 128}, 1, false, {}, 0},
        {"empty input", {}, 1, false, {}, 0},
        {"literal past the row and the input", {5, 1, 2}, 2, false, {}, 0},
    };
    for (const DecodeCase& c : cases) {
        Bytes row(c.width, 0xAA);
        const std::uint8_t* in = c.packed.data();
        const bool ok =
            PackBitsDecodeRow(&in, c.packed.data() + c.packed.size(), row.data(), 1, c.width);
        EXPECT_EQ(ok, c.ok) << c.what;
        // Row content and input position are compared only after success; a failed decode is
        // checked for its result alone.
        if (ok && c.ok) {
            EXPECT_EQ(row, c.row) << c.what;
            EXPECT_EQ(static_cast<std::size_t>(in - c.packed.data()), c.used) << c.what;
        }
    }
}

}  // namespace
}  // namespace mirabel
