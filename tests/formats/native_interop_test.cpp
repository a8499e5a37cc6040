// The planes of a native file are checked with an independent PackBits decoder: each plane is
// wrapped as the single strip of a PackBits-compressed 8-bit grey TIFF (whose rows are packed
// one by one, like ours) and decoded by Python's imaging library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "dib/dib.h"
#include "formats/native_format.h"
#include "platform/bytes/packbits.h"
#include "support/objects.h"
#include "support/temp_dir.h"

namespace mirabel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Appends to the end of the vector, low byte first, so the order of the calls determines the
// layout of the TIFF.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The top byte is widened to unsigned before the shift: promoted to int, a value of 0x80 or more
// shifted by 24 would reach the sign bit. The caller must make sure that at + 3 lies inside the
// vector.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Builds the smallest file the imaging library needs: an 8-byte header, one directory and the
// strip right behind it. The strip is copied unchanged, so the library unpacks exactly the bytes
// of the native file.
Bytes GreyPackBitsTiff(std::uint32_t width, std::uint32_t height, const Bytes& strip) {
    Bytes t{'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint16_t entries = 9;
    // 8 for the header, 2 for the entry count, 9 * 12 for the entries and 4 for the link to the
    // next directory: the strip starts at 122. The entry count must match the entry calls below,
    // or this offset is wrong.
    const std::uint32_t dataAt = 8 + 2 + entries * 12 + 4;
    Put16(t, entries);
    // An entry takes 12 bytes either way: a 16-bit value (type 3) is stored in the first half of
    // the value field and padded with two zero bytes. The tags are added in ascending order, as
    // TIFF requires.
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        Put16(t, tag);
        Put16(t, type);
        Put32(t, 1);
        if (type == 3) {
            Put16(t, static_cast<std::uint16_t>(value));
            Put16(t, 0);
        } else {
            Put32(t, value);
        }
    };
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, 32773);  // PackBits
    entry(262, 3, 1);      // black is zero
    entry(273, 4, dataAt);
    entry(277, 3, 1);
    // As many rows per strip as the image has, so a single strip holds everything.
    entry(278, 4, height);
    entry(279, 4, static_cast<std::uint32_t>(strip.size()));
    Put32(t, 0);
    t.insert(t.end(), strip.begin(), strip.end());
    return t;
}

TEST(NativeInterop, PlanesDecodeWithAnIndependentPackBitsReader) {
    const test::TempDir folder;
    const fs::path& dir = folder.Path();

    CPicture picture;
    picture.canvasWidth = 300;
    picture.canvasHeight = 20;
    std::mt19937 rng(5);
    // Widths around the packet limit of 128: 300 needs several packets per row, 129 is just one
    // pixel too wide for a single packet, and 1 is the shortest row.
    for (const auto& [w, h] : {std::pair{300, 7}, std::pair{129, 3}, std::pair{1, 5}}) {
        DibPtr dib = CreateDib(w, h, 32, 0);
        Dib32View v = View32(dib.get());
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                v.Row(y)[x] =
                    (rng() % 3 == 0) ? rng() : 0x7F00FF00u | static_cast<std::uint32_t>(x / 9);
        test::AddObjectTo(picture, std::move(dib));
    }
    Bytes file;
    ASSERT_TRUE(WritePictureMemory(picture, file, nullptr));

    // Position of each plane's byte within a 32-bit pixel, in file order red, green, blue, alpha.
    // Red is byte 2, so it is shifted down by 16 bits.
    const std::size_t planeByte[4] = {2, 1, 0, 3};
    for (std::size_t i = 0; i < picture.objects.Count(); ++i) {
        const CPixelBuffer& b = *picture.objects.At(i)->Buffer();
        const std::size_t record = kNativeHeaderSize + i * kNativeRecordSize;
        const std::uint8_t* in = file.data() + Get32(file, record + 68);
        const std::uint8_t* end = in + Get32(file, record + 72);
        for (int plane = 0; plane < 4; ++plane) {
            // Find where the plane ends by walking its rows.
            const std::uint8_t* start = in;
            Bytes scratch(b.Width());
            for (std::uint32_t y = 0; y < b.Height(); ++y)
                ASSERT_TRUE(PackBitsDecodeRow(&in, end, scratch.data(), 1, b.Width()));
            const fs::path tiff = dir / ("plane.tif");
            const fs::path raw = dir / ("plane.raw");
            {
                // The output stream is a temporary that is destroyed at the end of its statement,
                // so the file is flushed and closed before Python opens it.
                const Bytes t = GreyPackBitsTiff(b.Width(), b.Height(), Bytes(start, in));
                std::ofstream(tiff, std::ios::binary)
                    .write(reinterpret_cast<const char*>(t.data()),
                           static_cast<std::streamsize>(t.size()));
            }
            const std::string command =
                std::string(MIRABEL_SYSTEM_PYTHON) +
                " -c \"import sys; from PIL import Image; "
                "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).tobytes())\" '" +
                tiff.string() + "' '" + raw.string() + "'";
            // Stops at the first failure, because the raw file of the previous plane has the same
            // name and would otherwise be compared by mistake.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream f(raw, std::ios::binary);
            const Bytes decoded{std::istreambuf_iterator<char>(f), {}};
            ASSERT_EQ(decoded.size(), std::size_t{b.Width()} * b.Height());
            const ConstDib32View v = ConstView32(b.Dib());
            for (std::int32_t y = 0; y < v.height; ++y)
                for (std::int32_t x = 0; x < v.width; ++x)
                    ASSERT_EQ(decoded[static_cast<std::size_t>(y) * v.width + x],
                              static_cast<std::uint8_t>(v.Row(y)[x] >> (8 * planeByte[plane])))
                        << "object " << i << " plane " << plane << " at " << x << "," << y;
        }
        // After four planes in must have arrived exactly at offset plus length; a recorded length
        // with spare bytes at the end would show up here.
        EXPECT_EQ(in, end) << "data length of object " << i;
    }
}

}  // namespace
}  // namespace mirabel
