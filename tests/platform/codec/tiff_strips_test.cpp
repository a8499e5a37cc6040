// TIFF colour images with a table-building codec are encoded a strip per task across the pool:
// they read back to the pixels written, across more strips than one wave holds, and the bytes
// do not depend on the number of threads.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/threads/parallel_rows.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

DibPtr Sample(std::int32_t w, std::int32_t h, int bits, unsigned seed) {
    DibPtr dib = CreateDib(w, h, bits, 0);
    std::mt19937 rng(seed);
    const std::size_t stride = DibStride(w, bits);
    std::uint8_t* rows = DibBits(dib.get());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::size_t i = 0; i < stride; ++i)
            rows[std::size_t(y) * stride + i] =
                i % 7 == 0 ? std::uint8_t(rng()) : std::uint8_t(i / 3 + y);
    return dib;
}

std::vector<std::uint8_t> Write(const std::uint8_t* dib, std::uint32_t compression) {
    const int fd = ::memfd_create("tiff", 0);
    EXPECT_GE(fd, 0);
    const int keep = ::dup(fd);
    EXPECT_TRUE(WriteTiffToFd(fd, dib, compression));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(::lseek(keep, 0, SEEK_END)));
    EXPECT_EQ(::pread(keep, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    ::close(keep);
    return bytes;
}

TEST(TiffStrips, ColourImagesReadBackAcrossManyStrips) {
    // 2000 x 2200 true colour is 26 strips of about 512 KB: more than one wave.
    for (int bits : {24, 32})
        for (std::uint32_t compression : {kTiffLzw, kTiffAdobeDeflate, kTiffDeflate}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, compression " << compression);
            const DibPtr dib = Sample(2000, 2200, bits, unsigned(bits + compression));
            const std::vector<std::uint8_t> file = Write(dib.get(), compression);
            const DibPtr back = LoadTiffMemory(file.data(), file.size());
            ASSERT_TRUE(back);
            ASSERT_EQ(DibBitCount(back.get()), bits);
            ASSERT_EQ(DibWidth(back.get()), 2000);
            ASSERT_EQ(DibHeight(back.get()), 2200);
            const std::size_t size = DibStride(2000, bits) * 2200u;
            ASSERT_EQ(std::memcmp(DibBits(back.get()), DibBits(dib.get()), size), 0);
        }
}

TEST(TiffStrips, TheBytesAreTheSameForAnyThreadCount) {
    const DibPtr dib = Sample(1500, 1900, 24, 5);
    for (std::uint32_t compression : {kTiffLzw, kTiffAdobeDeflate}) {
        std::vector<std::vector<std::uint8_t>> files;
        for (int threads : {1, 3, 8}) {
            const test::ScopedThreadCount count(threads);
            files.push_back(Write(dib.get(), compression));
        }
        EXPECT_EQ(files[0], files[1]) << compression;
        EXPECT_EQ(files[0], files[2]) << compression;
    }
}

}  // namespace
}  // namespace mirabel
