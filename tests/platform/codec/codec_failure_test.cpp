// Damaged files made from valid ones: every reader refuses them and its reason names the field
// that was wrong. Also the reasons of the file-level entry points and the writers.
#include <gtest/gtest.h>

#include <functional>

#include "platform/codec/codec.h"
#include "platform/codec/image.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

// The four Put helpers overwrite bytes in place and do not grow the file, so the whole field must
// already lie inside f.
void Put16LE(Bytes& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32LE(Bytes& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16BE(Bytes& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v >> 8);
    f[at + 1] = static_cast<std::uint8_t>(v);
}
// The highest byte goes first: i = 0 shifts by 24, i = 3 by 0.
void Put32BE(Bytes& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}
// Takes its own copy, so the caller's bytes stay whole. The size has to be below the file's, as a
// larger one would append zeros instead of cutting.
Bytes Cut(Bytes f, std::size_t size) {
    f.resize(size);
    return f;
}

// The CRC-32 that PNG chunks carry, computed bit by bit without a table. PNG tests need it after
// changing IHDR, because a stale checksum would be refused before the changed field is looked at.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Files our writers make from the same small picture.
Bytes Encoded(const char* ext) {
    // Only "pcx8" asks for an 8-bit picture; the other names get the 24-bit one.
    DibPtr dib = test::MakeTestDib(std::string(ext) == "pcx8" ? 8 : 24);
    Bytes out;
    const std::string e = ext;
    // Stays false for a name that none of the lines below knows, so a mistyped name fails the test
    // instead of passing as an empty file.
    bool ok = false;
    if (e == "bmp") ok = EncodeBmp(dib.get(), out);
    if (e == "pcx" || e == "pcx8") ok = EncodePcx(dib.get(), out);
    if (e == "tga") ok = EncodeTga(dib.get(), 0, out);
    if (e == "png") ok = EncodePng(dib.get(), out);
    if (e == "jpg") ok = EncodeJpeg(dib.get(), 85, out);
    EXPECT_TRUE(ok) << ext;
    return out;
}

// A PNG with a chunk after IHDR whose length runs far past the end of the file.
Bytes PngWithChunkPastTheEnd() {
    const Bytes png = Encoded("png");
    // The IHDR chunk takes 25 bytes: length 4, type 4, data 13 and checksum 4.
    Bytes f(png.begin(), png.begin() + 8 + 25);  // signature and IHDR
    // The length bytes say 0x7FFFFFFF, or 2147483647, while six bytes of data follow the type.
    const Bytes chunk = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'a', 'b', 'c', 0, 'd', 'e'};
    f.insert(f.end(), chunk.begin(), chunk.end());
    return f;
}

// A PNG that ends right after the length and type of a chunk claiming 2^31 - 1 bytes: nothing
// may be allocated for what only the length claims.
Bytes PngEndingInAChunkHeader() {
    Bytes f = PngWithChunkPastTheEnd();
    // Keeps the signature, IHDR and the 8 bytes of the next chunk's length and type, 41 bytes in
    // all.
    f.resize(8 + 25 + 8);
    return f;
}

// A PNG whose IHDR says width 0 (with a valid checksum, so that the width is what fails).
Bytes PngWithZeroWidth() {
    Bytes f = Encoded("png");
    // The width follows the signature (8), the chunk length (4) and the chunk type (4), hence
    // offset 16.
    Put32BE(f, 16, 0);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 bytes from offset 12.
    // It is stored right after them, at 29.
    Put32BE(f, 29, Crc32(&f[12], 17));
    return f;
}

// The SOF marker's image width set to 0.
Bytes JpegWithZeroWidth() {
    Bytes f = Encoded("jpg");
    // Starts behind the two-byte start marker and looks for FF C0. After the marker come the
    // segment length (2), the precision (1) and the height (2), which puts the width at i + 7. The
    // bound keeps that write inside the file.
    for (std::size_t i = 2; i + 9 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == 0xC0) {
            Put16BE(f, i + 7, 0);
            break;
        }
    return f;
}

// A little-endian one-strip TIFF of 4 x 2 grey pixels with the given fields.
Bytes Tiff(std::uint32_t width, std::uint16_t bits, std::uint16_t compression) {
    // One directory entry before it is written out. Type 3 is a 16-bit value and type 4 a 32-bit
    // one; each entry here holds a single value.
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // Tags stand in ascending order, as TIFF demands. The strip offset (273) is 8, right behind
    // the header, and its byte count (279) is 16, matching the filler bytes below; changing that
    // layout means changing these two values.
    const Entry entries[] = {{256, 4, width},       {257, 4, 2}, {258, 3, bits},
                             {259, 3, compression}, {262, 3, 1}, {273, 4, 8},
                             {277, 3, 1},           {278, 4, 2}, {279, 4, 16}};
    const std::uint32_t n = sizeof entries / sizeof entries[0];
    Bytes f(8 + 16, 0x55);  // header, then 16 bytes of strip data
    f[0] = f[1] = 'I';
    Put16LE(f, 2, 42);
    // The size is 24 at this moment, so the header points to the directory that is appended next.
    // The order matters: after the resize below the offset would be wrong.
    Put32LE(f, 4, static_cast<std::uint32_t>(f.size()));
    // A directory is a 2-byte count, 12 bytes per entry and the 4-byte offset of the next
    // directory, left 0 for none. It begins at 24, so the test that cuts the file to 30 bytes ends
    // it inside the first entry.
    f.resize(f.size() + 2 + 12 * n + 4, 0);
    std::size_t at = 24;
    Put16LE(f, at, static_cast<std::uint16_t>(n));
    at += 2;
    for (const Entry& e : entries) {
        Put16LE(f, at, e.tag);
        Put16LE(f, at + 2, e.type);
        Put32LE(f, at + 4, 1);
        // A 16-bit value fills the first half of the 4-byte value field; the other half keeps the
        // zeros from the resize.
        if (e.type == 3)
            Put16LE(f, at + 8, static_cast<std::uint16_t>(e.value));
        else
            Put32LE(f, at + 8, e.value);
        at += 12;
    }
    return f;
}

// An 8-bit RGB PSD of 4 x 2 pixels, raw.
Bytes Psd() {
    // The 26-byte header puts the height at 14, the width at 18 and the depth at 22, the offsets
    // that the damaged cases patch.
    Bytes f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0,
               3,   0,   0,   0,   2, 0, 0, 0, 4, 0, 8, 0, 3};
    // Each section is just a 4-byte length of 0. They start at 26, 30 and 34, so the compression
    // field lands at 38 and the pixels at 40.
    f.insert(f.end(), 12, 0);  // three empty sections
    f.push_back(0);
    f.push_back(0);  // raw
    // Three planes of 4 x 2 bytes, one after the other.
    f.insert(f.end(), 3 * 8, 0x40);
    return f;
}

using Reader = DibPtr (*)(const std::uint8_t*, std::size_t, ProgressSink*, Failure*);

// One case of the table: a way to make the damaged bytes, the reader that must refuse them and the
// text its reason must contain.
struct Damaged {
    const char* name;
    Reader read;
    // Called when the case runs, and accepts both the lambdas in the table and the named functions
    // above.
    std::function<Bytes()> make;
    const char* reason;  // the reason starts with it or contains it
};

// Each case starts from a file that is otherwise well formed and spoils one thing, so the expected
// reason shows which check refused it. Where a patched field is covered by a checksum or tied to
// another field, that one is adjusted as well.
TEST(CodecFailure, DamagedFilesFailNamingTheField) {
    const Damaged cases[] = {
        {"bmp truncated header", LoadBmpMemory, [] { return Cut(Encoded("bmp"), 30); },
         "BMP: info header cut short"},
        {"bmp truncated pixels", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             // The cut falls at the end of the file, so the headers stay whole and the missing
             // bytes are pixels.
             return Cut(f, f.size() - 10);
         },
         "BMP: pixel data cut short"},
        {"bmp zero width", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             // Offset 18 is the 14-byte file header plus the info header's own 4-byte size field.
             Put32LE(f, 18, 0);
             return f;
         },
         "BMP: width 0"},
        {"bmp absurd size", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             // Each side fits its 32-bit field, but the product is 10,000,000,000 pixels, more
             // than 32 bits can count.
             Put32LE(f, 18, 100000);
             Put32LE(f, 22, 100000);
             return f;
         },
         "BMP: 100000 x 100000 pixels exceed the limit"},
        {"bmp bad compression", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             Put32LE(f, 30, 9);
             return f;
         },
         "BMP: compression 9 is not supported"},
        {"bmp bad bit count", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             Put16LE(f, 28, 7);
             return f;
         },
         "BMP: bit count 7"},
        {"bmp bad header size", LoadBmpMemory,
         [] {
             Bytes f = Encoded("bmp");
             Put32LE(f, 14, 200);
             return f;
         },
         "BMP: header size 200"},
        {"pcx truncated", LoadPcxMemory, [] { return Cut(Encoded("pcx"), 60); },
         "PCX: header cut short"},
        {"pcx zero width", LoadPcxMemory,
         [] {
             Bytes f = Encoded("pcx");
             // PCX stores corners, not sizes: the width is xMax - xMin + 1, here 0 - 1 + 1 = 0.
             Put16LE(f, 4, 1);  // xMin 1, xMax 0
             Put16LE(f, 8, 0);
             return f;
         },
         "PCX: width 0"},
        {"pcx bad encoding", LoadPcxMemory,
         [] {
             Bytes f = Encoded("pcx");
             f[2] = 7;
             return f;
         },
         "PCX: encoding 7"},
        {"pcx bad planes", LoadPcxMemory,
         [] {
             Bytes f = Encoded("pcx");
             // The 8 bits per pixel are left as they were, and the reason names both values
             // because they are judged as a pair.
             f[65] = 2;
             return f;
         },
         "PCX: 8 bits per pixel in 2 planes"},
        {"pcx absurd size", LoadPcxMemory,
         [] {
             Bytes f = Encoded("pcx8");
             // The corner is inclusive, so 16000 means 16001 pixels on each side.
             Put16LE(f, 8, 16000);
             Put16LE(f, 10, 16000);
             // The bytes per line are raised along with the width, to an even number that holds
             // 16001 pixels, so that the short file is what fails and not the row length.
             Put16LE(f, 66, 16002);
             return f;
         },
         "PCX: image of 16001 x 16001 pixels is larger than the file holds"},
        {"tga truncated", LoadTgaMemory, [] { return Cut(Encoded("tga"), 10); },
         "TGA: header cut short"},
        {"tga zero width", LoadTgaMemory,
         [] {
             Bytes f = Encoded("tga");
             Put16LE(f, 12, 0);
             return f;
         },
         "TGA: width 0"},
        {"tga bad type", LoadTgaMemory,
         [] {
             Bytes f = Encoded("tga");
             f[2] = 7;
             return f;
         },
         "TGA: image type 7 is not supported"},
        {"tga absurd size", LoadTgaMemory,
         [] {
             Bytes f = Encoded("tga");
             // 65535 is the largest width the 16-bit field can hold. The reason expected here
             // compares the image with the file's length.
             Put16LE(f, 12, 65535);
             Put16LE(f, 14, 4000);
             return f;
         },
         "TGA: image of 65535 x 4000 pixels is larger than the file holds"},
        {"tga bad depth", LoadTgaMemory,
         [] {
             Bytes f = Encoded("tga");
             // The image type stays 2, and the reason reports it together with the depth.
             f[16] = 12;
             return f;
         },
         "TGA: image type 2 with 12 bits per pixel"},
        {"png chunk past the end", LoadPngMemory, PngWithChunkPastTheEnd,
         "PNG: chunk tEXt of 2147483647 bytes past the end of the file"},
        {"png ending in a chunk header", LoadPngMemory, PngEndingInAChunkHeader,
         "PNG: chunk tEXt of 2147483647 bytes past the end of the file"},
        {"png wider than the limits", LoadPngMemory,
         [] {
             Bytes f = Encoded("png");
             // The expected text is libpng's own wording, passed on behind the "PNG: " prefix, so
             // it depends on the library's message.
             Put32BE(f, 16, (1u << 28) + 1);
             Put32BE(f, 29, Crc32(&f[12], 17));
             return f;
         },
         "PNG: Invalid IHDR data (Image width exceeds user limit in IHDR)"},
        {"png far larger than its image data", LoadPngMemory,
         [] {
             Bytes f = Encoded("png");
             // These sides are not refused for themselves; they are set against the amount of
             // compressed data. The expected text begins in mid-sentence because the byte count
             // before it depends on how the picture was compressed.
             Put32BE(f, 16, 16000);
             Put32BE(f, 20, 16000);
             Put32BE(f, 29, Crc32(&f[12], 17));
             return f;
         },
         "bytes of image data cannot hold 16000 x 16000 pixels"},
        {"png truncated in the image data", LoadPngMemory,
         [] {
             Bytes f = Encoded("png");
             // The closing IEND chunk takes 12 bytes, so removing 40 reaches back into the image
             // data chunk.
             return Cut(f, f.size() - 40);
         },
         "PNG: chunk IDAT of"},
        {"png zero width", LoadPngMemory, PngWithZeroWidth, "PNG: Invalid IHDR data"},
        {"png no signature", LoadPngMemory, [] { return Cut(Encoded("png"), 4); },
         "PNG: no PNG signature"},
        {"jpeg zero width", LoadJpegMemory, JpegWithZeroWidth, "JPEG: Empty JPEG image"},
        {"jpeg truncated header", LoadJpegMemory, [] { return Cut(Encoded("jpg"), 40); }, "JPEG: "},
        {"tiff unsupported depth", LoadTiffMemory, [] { return Tiff(4, 12, 7); },
         "TIFF: compression 7 with 12 bits per sample is not supported"},
        {"tiff zero width", LoadTiffMemory, [] { return Tiff(0, 8, 1); },
         "TIFF: TIFFScanlineSize64: Computed scanline size is zero"},
        {"tiff absurd size", LoadTiffMemory, [] { return Tiff(1u << 30, 8, 1); },
         "TIFF: 1073741824 x 2 pixels exceed the limit"},
        {"tiff truncated", LoadTiffMemory, [] { return Cut(Tiff(4, 8, 1), 30); },
         "TIFF: TIFFFetchDirectory: memory: Can not read TIFF directory"},
        {"tiff unknown compression", LoadTiffMemory, [] { return Tiff(4, 8, 60000); },
         "TIFF: compression 60000 is not supported"},
        {"psd bad depth", LoadPsdCompositeMemory,
         [] {
             Bytes f = Psd();
             Put16BE(f, 22, 16);
             return f;
         },
         "PSD: depth 16"},
        {"psd bad compression", LoadPsdCompositeMemory,
         [] {
             Bytes f = Psd();
             Put16BE(f, 38, 5);
             return f;
         },
         "PSD: compression 5 is not supported"},
        {"psd zero width", LoadPsdCompositeMemory,
         [] {
             Bytes f = Psd();
             Put32BE(f, 18, 0);
             return f;
         },
         "PSD: width 0"},
        {"psd section past the end", LoadPsdCompositeMemory,
         [] {
             Bytes f = Psd();
             // Offset 30 is the length of the second section, the image resources; the first one,
             // at 26, stays empty and is passed over.
             Put32BE(f, 30, 0x7FFFFFFF);
             return f;
         },
         "PSD: image resources past the end of the file"},
        {"psd truncated pixels", LoadPsdCompositeMemory, [] { return Cut(Psd(), 50); },
         "PSD: image data cut short"},
    };
    for (const Damaged& c : cases) {
        const Bytes f = c.make();
        // A new Failure for each case, so that a reason left by an earlier one cannot match.
        Failure failure;
        EXPECT_FALSE(c.read(f.data(), f.size(), nullptr, &failure)) << c.name;
        // Searches anywhere in the reason, which lets the table give a part of it where the rest
        // varies.
        EXPECT_NE(failure.Reason().find(c.reason), std::string::npos)
            << c.name << ": \"" << failure.Reason() << "\"";
        // Without a Failure the reader fails the same way.
        EXPECT_FALSE(c.read(f.data(), f.size(), nullptr, nullptr)) << c.name;
    }
}

// The counterpart of the damaged cases: the same base files load unpatched, including the
// hand-built TIFF and PSD, so the refusals above come from the damage.
TEST(CodecFailure, ValidFilesLeaveTheReasonEmpty) {
    const std::pair<Reader, Bytes> files[] = {
        {LoadBmpMemory, Encoded("bmp")},  {LoadPcxMemory, Encoded("pcx")},
        {LoadTgaMemory, Encoded("tga")},  {LoadPngMemory, Encoded("png")},
        {LoadJpegMemory, Encoded("jpg")}, {LoadTiffMemory, Tiff(4, 8, 1)},
        {LoadPsdCompositeMemory, Psd()},
    };
    for (const auto& [read, bytes] : files) {
        Failure failure;
        EXPECT_TRUE(read(bytes.data(), bytes.size(), nullptr, &failure)) << failure.Reason();
        EXPECT_TRUE(failure.Empty()) << failure.Reason();
    }
}

TEST(CodecFailure, FileEntryPointsSayWhy) {
    TempDir dir;
    CImage image;
    Failure missing;
    EXPECT_FALSE(image.LoadBmpFile(dir.File("none.bmp"), nullptr, &missing));
    EXPECT_EQ(missing.Reason(), "cannot open: No such file or directory");

    Failure folder;
    EXPECT_FALSE(image.LoadPNGFile(dir.Path().string(), nullptr, &folder));
    // rfind with position 0 tests for a prefix. What the system says about opening a folder is
    // left open and printed on a mismatch.
    EXPECT_EQ(folder.Reason().rfind("cannot open: ", 0), 0u) << folder.Reason();

    // The same cut as in the table, now through a file on disk: the memory reader's reason must
    // arrive unchanged.
    test::WriteBytes(dir.File("cut.tga"), Cut(Encoded("tga"), 10));
    Failure cut;
    EXPECT_FALSE(image.LoadTGAFile(dir.File("cut.tga"), nullptr, &cut));
    EXPECT_EQ(cut.Reason(), "TGA: header cut short");

    DibPtr dib = test::MakeTestDib(24);
    Failure noFolder;
    // SaveImageFile answers 0 for failure and 1 for success. PNG and TIFF are both tried in a
    // folder that does not exist and must give the same reason.
    EXPECT_EQ(image.SaveImageFile(dir.File("none/a.png"), dib.get(), 85, nullptr, &noFolder), 0);
    EXPECT_EQ(noFolder.Reason(), "cannot create: No such file or directory");
    Failure noFolderTiff;
    EXPECT_EQ(image.SaveImageFile(dir.File("none/a.tif"), dib.get(), 5, nullptr, &noFolderTiff), 0);
    EXPECT_EQ(noFolderTiff.Reason(), "cannot create: No such file or directory");

    Failure badCompression;
    // For a TIFF the number after the picture selects the compression: 2 is refused here, while 5
    // is accepted further down.
    EXPECT_EQ(image.SaveImageFile(dir.File("a.tif"), dib.get(), 2, nullptr, &badCompression), 0);
    EXPECT_EQ(badCompression.Reason(), "TIFF: compression 2 is not a choice");
    // A refused choice must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.tif")));

    Failure unknown;
    EXPECT_EQ(image.SaveImageFile(dir.File("a.xyz"), dib.get(), 85, nullptr, &unknown), 0);
    // The reason shows the extension in capitals, although the name was given in lower case.
    EXPECT_EQ(unknown.Reason(), "no writer for the extension \"XYZ\"");

    Failure saved;
    // The same Failure serves the save and the load after it, so both must leave it empty when
    // they succeed.
    EXPECT_EQ(image.SaveImageFile(dir.File("a.tif"), dib.get(), 5, nullptr, &saved), 1);
    EXPECT_TRUE(saved.Empty()) << saved.Reason();
    EXPECT_TRUE(image.LoadTIFFFile(dir.File("a.tif"), nullptr, &saved));
    EXPECT_TRUE(saved.Empty()) << saved.Reason();
}

TEST(CodecFailure, WritersSayWhy) {
    // 70000 is above 65535, the most that the 16-bit size fields of TGA, PCX and JPEG can express.
    // One row is enough, as the width alone must be refused.
    DibPtr wide = CreateDib(70000, 1, 24, 0);
    Bytes out;
    Failure tga, pcx, jpeg;
    EXPECT_FALSE(EncodeTga(wide.get(), 0, out, nullptr, &tga));
    EXPECT_EQ(tga.Reason(), "TGA: 70000 x 1 pixels cannot be written");
    EXPECT_FALSE(EncodePcx(wide.get(), out, nullptr, &pcx));
    EXPECT_EQ(pcx.Reason(), "PCX: 70000 x 1 pixels cannot be written");
    EXPECT_FALSE(EncodeJpeg(wide.get(), 85, out, nullptr, &jpeg));
    EXPECT_EQ(jpeg.Reason(), "JPEG: 70000 x 1 pixels cannot be written");
    // All three writers were given the same buffer, so this shows that none of them left a partial
    // file in it.
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace mirabel
