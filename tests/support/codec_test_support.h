// Shared helpers of the codec tests: temporary folders (temp_dir.h), test images at every depth,
// pixel comparison and the independent decoder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/dib_convert.h"
#include "support/temp_dir.h"

namespace mirabel::test {

// Builds bitmaps with predictable pixels, brings pictures to one common form and measures how far
// two of them differ. MakeTestDib and MakeSmoothDib give the input bitmaps. ToRgbaTopDown turns a
// bitmap into RGBA bytes, DecodeWithPil gets them from an encoded file through a separate process,
// and MaxDifference or MeanDifference compares two such arrays. A file that can't be read gives an
// empty array instead of an error, so sizes need checking.
inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A deterministic image of the given depth with odd sizes (row padding matters), distinct colours
// in the table and colour in every channel.
inline DibPtr MakeTestDib(int bits, std::int32_t w = 29, std::int32_t h = 13) {
    const int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    DibPtr dib = CreateDib(w, h, bits, entries);
    std::uint8_t* table = DibColorTable(dib.get());
    for (int i = 0; i < entries; ++i) {
        // 37 is odd, so this byte modulo 256 differs for each of 256 entries, which alone keeps
        // the colours distinct; entry 7 gives 264, stored as 8.
        table[4 * i] = static_cast<std::uint8_t>(i * 37 + 5);
        table[4 * i + 1] = static_cast<std::uint8_t>(255 - i * 13);
        table[4 * i + 2] = static_cast<std::uint8_t>(i * 91);
    }
    // Rows are stepped by the stride, not by the pixel bytes: 29 pixels at 24 bits take 87 bytes
    // in a row of 88.
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    std::uint8_t* p = DibBits(dib.get());
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = p + y * stride;
        for (std::int32_t x = 0; x < w; ++x) {
            const unsigned v = static_cast<unsigned>(x * 3 + y * 7 + (x * y) % 5);
            switch (bits) {
                case 1:
                    // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. This case and
                    // the 4-bit one only OR bits in, so they depend on rows that start at zero.
                    if (v & 1) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                    break;
                case 4:
                    // Even x goes to the high half of the byte and odd x to the low half.
                    row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? (v & 15) : (v & 15) << 4);
                    break;
                case 8:
                    row[x] = static_cast<std::uint8_t>(v * 11);
                    break;
                case 16: {
                    // The mask keeps 15 bits, five for each channel, and leaves the top bit clear.
                    // The low byte is stored first: v = 1 gives 0x020B, stored as 0B 02.
                    const unsigned word = (v * 523u) & 0x7FFF;
                    row[2 * x] = static_cast<std::uint8_t>(word);
                    row[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
                    break;
                }
                default:
                    for (int c = 0; c < bits / 8; ++c)
                        row[bits / 8 * x + c] = static_cast<std::uint8_t>(v * (c + 3) + c * 50);
                    // Replaces the alpha the loop just wrote with a ramp from 0 at the left edge
                    // to 255 at the right; x = 14 of 29 gives 127. The division needs w of at
                    // least 2.
                    if (bits == 32) row[4 * x + 3] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            }
        }
    }
    return dib;
}

// Smooth colour (24 or 32 bits) for lossy codecs, whose error on noise says nothing.
inline DibPtr MakeSmoothDib(int bits, std::int32_t w = 29, std::int32_t h = 13) {
    DibPtr dib = CreateDib(w, h, bits, 0);
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* p = DibBits(dib.get()) + y * stride + bits / 8 * x;
            // At the default size no channel wraps; this one ends at 172. From x = 49 it would
            // pass 255 and leave a hard edge in the ramp.
            p[0] = static_cast<std::uint8_t>(60 + x * 4);
            p[1] = static_cast<std::uint8_t>(200 - y * 6);
            p[2] = static_cast<std::uint8_t>(90 + x * 2 + y * 3);
            if (bits == 32) p[3] = 255;
        }
    return dib;
}

// The picture as top-down RGBA bytes, through the model's own conversion.
inline std::vector<std::uint8_t> ToRgbaTopDown(const std::uint8_t* dib) {
    // Declared outside the branch because dib may point into it until the last pixel is read.
    DibPtr owned;
    if (DibBitCount(dib) != 32 || DibHeader(dib).biHeight < 0) {
        owned = ConvertToRgba32(dib, nullptr);
        if (DibBitCount(dib) == 32) {  // ConvertToRgba32 sets alpha 255: keep the stored alpha
            const std::int32_t w = DibWidth(dib), h = DibHeight(dib);
            const bool topDown = DibHeader(dib).biHeight < 0;
            // The converted rows run bottom-up and the stored ones top-down, so with h = 13 row 0
            // takes its alpha from stored row 12. At 32 bits rows have no padding, hence y * w.
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    DibBits(owned.get())[4 * ((std::size_t)y * w + x) + 3] =
                        DibBits(dib)[4 * ((std::size_t)(topDown ? h - 1 - y : y) * w + x) + 3];
        }
        dib = owned.get();
    }
    const ConstDib32View v = ConstView32(dib);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(v.width) * v.height * 4);
    for (std::int32_t y = 0; y < v.height; ++y)
        for (std::int32_t x = 0; x < v.width; ++x) {
            const std::uint32_t p = v.Row(y)[x];
            // The pixel word holds alpha in its top byte and blue in its lowest, so 0xFF102030
            // comes out as 10 20 30 FF.
            out.push_back(static_cast<std::uint8_t>(p >> 16));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 24));
        }
    return out;
}

struct RgbaImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

inline RgbaImage ReadRgbaFile(const std::string& path) {
    RgbaImage img;
    const std::vector<std::uint8_t> b = ReadBytes(path);
    // Without the two 4-byte sizes the image stays 0 x 0 with no pixels, the same result as a
    // failed decode.
    if (b.size() < 8) return img;
    std::memcpy(&img.width, b.data(), 4);
    std::memcpy(&img.height, b.data() + 4, 4);
    img.pixels.assign(b.begin() + 8, b.end());
    return img;
}

// The independent decoder (Python PIL) applied to a file; empty on failure.
inline RgbaImage DecodeWithPil(const std::string& file, const std::string& out) {
    const std::string cmd = std::string("\"") + MIRABEL_SYSTEM_PYTHON + "\" \"" +
                            MIRABEL_SOURCE_DIR "/tests/platform/codec/interop.py\" decode \"" +
                            file + "\" \"" + out + "\"";
    // A non-zero exit status returns before out is read, so a file left there earlier isn't taken
    // for the result.
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadRgbaFile(out);
}

// Largest channel difference, ignoring colour where both pixels are fully transparent.
inline int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // 1000 is above any real channel difference (255 at most), so a size mismatch fails any
    // tolerance up to that. Two empty arrays give 0 here, but 1000 in MeanDifference.
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        const bool bothClear = a[i + 3] == 0 && b[i + 3] == 0;
        for (int c = bothClear ? 3 : 0; c < 4; ++c) {
            const int d = std::abs(int{a[i + c]} - int{b[i + c]});
            if (d > worst) worst = d;
        }
    }
    return worst;
}

// Mean absolute channel difference (colour and alpha), for lossy codecs.
inline double MeanDifference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
    // The empty check also keeps the division below from dividing by zero.
    if (a.size() != b.size() || a.empty()) return 1000;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(a.size());
}

}  // namespace mirabel::test
