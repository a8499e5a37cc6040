// Damaged files: every reader of the program's own formats refuses them and names the field that
// was wrong, and the writers say why a file could not be written. Each table starts from a file
// our own writer made and breaks one field of it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "formats/avi_reader.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/icon_reader.h"
#include "formats/icon_writer.h"
#include "formats/native_format.h"
#include "formats/psd.h"
#include "model/composite.h"
#include "platform/io/file_io.h"
#include "support/formats_test_support.h"

namespace mirabel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Mutation = std::function<void(Bytes&)>;

// Feeds damaged bytes to the readers and probes and compares the reason each one reports with an
// exact text. For most formats a test encodes a small picture in memory, lists its damages in a
// table and hands both to ExpectReasons, which first proves that the undamaged file reads. Each
// row changes a fresh copy, so its reason depends on that row alone. The offsets in the tables
// rely on the layout the encoders produce, so a change there can move the fields. The last two
// tests do without the helper: they cover cut AVI headers, and paths or pictures that cannot be
// opened or written.
struct Damage {
    const char* what;
    Mutation damage;
    std::string reason;
};

// Overwrites four bytes with the low byte first, so 1000 becomes E8 03 00 00. The bytes must exist
// already, since the index is not checked and the vector does not grow.
void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutLE16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// High byte first, as PSD stores its numbers: 1000 becomes 03 E8.
void PutBE16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// A block whose pixels differ, so that nothing packs to its minimum.
DibPtr Noise32(int w, int h, std::uint32_t seed) {
    DibPtr dib = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(dib.get());
    std::uint32_t s = seed;
    for (int i = 0; i < w * h; ++i) {
        // The unsigned product wraps modulo 2 to the 32nd, which is well defined, so the same seed
        // gives the same pixels on every run.
        s = s * 1664525u + 1013904223u;
        // Sets the top byte to full alpha and leaves the noise in the colours.
        v.bits[i] = s | 0xFF000000u;
    }
    return dib;
}

DibPtr Palettised8(int w, int h) {
    DibPtr dib = CreateDib(w, h, 8, 4);
    std::uint8_t* bits = DibBits(dib.get());
    // Runs over the stride and not the width, so the padding is filled too: a width of 6 has 8
    // bytes a row. The indices cycle through 0 to 3, in keeping with the 4 passed to CreateDib.
    for (int i = 0; i < DibStride(w, 8) * h; ++i) bits[i] = static_cast<std::uint8_t>(i % 4);
    return dib;
}

// Two images, 9 x 5 at (0, 0) and 10 x 5 at (1, 1). With a second object a test can damage a later
// record and check that the reason counts from 1.
void TwoObjects(CPicture& p) {
    p.canvasWidth = 20;
    p.canvasHeight = 10;
    for (int i = 0; i < 2; ++i) {
        RefPtr<CImageObject> o = MakeImageObject(Noise32(9 + i, 5, 7u + i), "obj");
        o->SetPosition(i, i);
        p.objects.AddTail(o.get());
    }
}

// Runs read on each damaged copy of good: the read fails and the reason is the one named.
void ExpectReasons(const Bytes& good, const std::vector<Damage>& table,
                   const std::function<bool(const Bytes&, Failure*)>& read) {
    // If the good file did not read, each damaged copy would fail for the wrong reason, so this
    // comes first and ends the helper on failure.
    Failure none;
    ASSERT_TRUE(read(good, &none)) << none.Reason();
    EXPECT_TRUE(none.Empty());
    for (const Damage& d : table) {
        // A new copy for each row, so that damages do not add up.
        Bytes file = good;
        d.damage(file);
        Failure failure;
        EXPECT_FALSE(read(file, &failure)) << d.what;
        EXPECT_EQ(failure.Reason(), d.reason) << d.what;
        EXPECT_FALSE(read(file, nullptr)) << d.what;  // the same answer without a failure
    }
}

TEST(FailureReason, NativeReaderNamesTheField) {
    Bytes good;
    CPicture two;
    TwoObjects(two);
    ASSERT_TRUE(WritePictureMemory(two, good, nullptr));
    // The records follow the header back to back. Within a record the tables below use the width
    // at 0, the height at 4, the position at 56 and the data offset at 68.
    constexpr std::size_t r1 = kNativeHeaderSize, r2 = kNativeHeaderSize + kNativeRecordSize;
    const std::vector<Damage> table = {
        {"tag", [](Bytes& b) { b[0] = 'X'; }, "MRB: no \"MRB \" tag"},
        {"version", [](Bytes& b) { b[7] = '1'; }, "MRB: version \"2001\""},
        {"header cut", [](Bytes& b) { b.resize(20); }, "MRB: header cut short"},
        {"canvas width", [](Bytes& b) { PutLE32(b, 16, 0); }, "MRB: canvas width 0"},
        {"canvas height", [](Bytes& b) { PutLE32(b, 20, 0x80000000u); },
         "MRB: canvas height -2147483648"},
        {"records", [](Bytes& b) { PutLE32(b, 32, 1000); },
         "MRB: 1000 object records past the end of the file"},
        {"width", [&](Bytes& b) { PutLE32(b, r2, 0); }, "MRB: object 2: width 0"},
        {"huge", [&](Bytes& b) { PutLE32(b, r1, 70000), PutLE32(b, r1 + 4, 70000); },
         "MRB: object 1: 70000 x 70000 pixels beyond the limit of 268435456"},
        {"allowed sizes, too little data",
         [&](Bytes& b) {
             // 16384 x 16384 is exactly 268435456, the limit itself, so the size passes and the
             // missing data is what gets reported. The 70000 x 70000 of the row above is
             // 4900000000 and fails on size.
             PutLE32(b, r1, 16384), PutLE32(b, r1 + 4, 16384);
             PutLE32(b, r2, 16384), PutLE32(b, r2 + 4, 16384);
         },
         "MRB: object 1: pixel data past the end of the file"},
        {"position", [&](Bytes& b) { PutLE32(b, r1 + 56, 0x7FFFFFFF); },
         "MRB: object 1: position 2147483647, 0 beyond the limits"},
        {"offset", [&](Bytes& b) { PutLE32(b, r2 + 68, 0xFFFFFF); },
         "MRB: object 2: pixel data past the end of the file"},
        {"planes cut", [](Bytes& b) { b.resize(b.size() - 10); },
         "MRB: object 2: pixel data cut short"},
    };
    ExpectReasons(good, table, [](const Bytes& b, Failure* f) {
        // A new picture for each read, so nothing from an earlier read can carry over.
        CPicture p;
        return ReadPictureMemory(b.data(), b.size(), p, nullptr, f);
    });
}

TEST(FailureReason, GifReaderNamesTheField) {
    GifWriteOptions options;
    Bytes good;
    DibPtr image = Palettised8(6, 4);
    ASSERT_TRUE(EncodeGifImage(image.get(), nullptr, options, good, nullptr));
    // The low three bits of byte 10 give the table's size: a value of 1 means 2 << 1 = 4 colours
    // of 3 bytes, 12 bytes in all.
    const std::size_t table = 3 * (std::size_t{2} << (good[10] & 7));
    // The table starts after the 6-byte signature and the 7-byte screen descriptor, hence 13. A
    // 12-byte table would put the image descriptor at 13 + 12 + 8 = 33.
    const std::size_t image1 = 13 + table + 8;  // after the graphic control extension
    // Confirms that an image descriptor really starts here. The rows below write its width at 5
    // and its height at 7, and would hit other bytes if the layout were different.
    ASSERT_EQ(good[image1], 0x2C);
    const std::vector<Damage> cases = {
        {"signature", [](Bytes& b) { b[4] = '8'; }, "GIF: no GIF87a or GIF89a signature"},
        {"screen cut", [](Bytes& b) { b.resize(9); }, "GIF: logical screen cut short"},
        {"table cut", [](Bytes& b) { b.resize(16); }, "GIF: global colour table cut short"},
        {"screen width", [](Bytes& b) { PutLE16(b, 6, 0); }, "GIF: logical screen width 0"},
        {"image width", [&](Bytes& b) { PutLE16(b, image1 + 5, 0); }, "GIF: image 1: width 0"},
        {"image height",
         [&](Bytes& b) {
             // Copies the first image with its control extension, leaving out the trailer byte.
             // The copy gets a height of 0 and goes in before the trailer, so image 1 stays good
             // and the reason must name image 2.
             Bytes second(b.begin() + static_cast<std::ptrdiff_t>(13 + table), b.end() - 1);
             PutLE16(second, 8 + 7, 0);
             b.insert(b.end() - 1, second.begin(), second.end());
         },
         "GIF: image 2: height 0"},
        {"beyond the limit",
         [&](Bytes& b) { PutLE16(b, image1 + 5, 65535), PutLE16(b, image1 + 7, 65535); },
         "GIF: image 1: 65535 x 65535 pixels beyond the limit of 268435456"},
        {"more than the data",
         [&](Bytes& b) { PutLE16(b, image1 + 5, 60000), PutLE16(b, image1 + 7, 60); },
         "GIF: image 1: 60000 x 60 pixels more than the file's data can describe"},
    };
    ExpectReasons(good, cases, [](const Bytes& b, Failure* f) {
        CPicture p;
        return ReadGifMemory(b.data(), b.size(), p, nullptr, f);
    });
}

TEST(FailureReason, IconAndCursorReadersNameTheField) {
    Bytes ico;
    DibPtr image = Palettised8(4, 4);
    ASSERT_TRUE(EncodeIconFile(image.get(), nullptr, true, 0, ico, nullptr));
    // The bitmap header starts at 22, after the 6-byte file header and one 16-byte directory
    // entry. In it the width is at 4, the depth at 14 and the colour count at 32. Eight bits can
    // index 256 colours, so 300 is refused.
    const std::vector<Damage> icons = {
        {"cut", [](Bytes& b) { b.resize(4); }, "ICO: header cut short"},
        {"type", [](Bytes& b) { PutLE16(b, 2, 3); }, "ICO: type 3"},
        {"count 0", [](Bytes& b) { PutLE16(b, 4, 0); }, "ICO: image count 0"},
        {"directory", [](Bytes& b) { PutLE16(b, 4, 1000); },
         "ICO: directory of 1000 images past the end of the file"},
        {"header size", [](Bytes& b) { PutLE32(b, 22, 41); }, "ICO: image 1: header size 41"},
        {"depth", [](Bytes& b) { PutLE16(b, 22 + 14, 7); }, "ICO: image 1: depth 7"},
        {"colours", [](Bytes& b) { PutLE32(b, 22 + 32, 300); },
         "ICO: image 1: 300 colours for 8 bits"},
        {"width", [](Bytes& b) { PutLE32(b, 22 + 4, 0); }, "ICO: image 1: width 0"},
        {"pixels cut", [](Bytes& b) { b.resize(b.size() - 3); },
         "ICO: image 1: pixel data past the end of the file"},
    };
    ExpectReasons(ico, icons, [](const Bytes& b, Failure* f) {
        CPicture p;
        return ReadIconMemory(p, b.data(), b.size(), nullptr, nullptr, f);
    });

    Bytes ani;
    ASSERT_TRUE(EncodeAnimatedCursorFile(image.get(), nullptr, 0, ani, nullptr));
    // The anih chunk starts at 12, with its size at 16 and the frame count at 24. The LIST chunk
    // follows at 56 with its size at 60, and the first icon's data begins at 76, so its depth is
    // at 76 + 22 + 14.
    const std::vector<Damage> cursors = {
        {"riff", [](Bytes& b) { b[8] = 'X'; }, "ANI: no \"RIFF\" \"ACON\" header"},
        {"frames", [](Bytes& b) { PutLE32(b, 24, 12); }, "ANI: frame count 12 but 1 icons"},
        {"no frames", [](Bytes& b) { PutLE32(b, 24, 0); }, "ANI: frame count 0 but more icons"},
        {"anih size", [](Bytes& b) { PutLE32(b, 16, 20); }, "ANI: anih chunk of 20 bytes"},
        {"list length", [](Bytes& b) { PutLE32(b, 60, 100000); },
         "ANI: chunk \"LIST\" of 100000 bytes past the end of the file"},
        {"icon depth", [](Bytes& b) { PutLE16(b, 76 + 22 + 14, 7); }, "ANI: icon 1: depth 7"},
        {"no header", [](Bytes& b) { std::memcpy(b.data() + 12, "JUNK", 4); },
         "ANI: no anih header"},
    };
    ExpectReasons(ani, cursors, [](const Bytes& b, Failure* f) {
        CPicture p;
        return ReadAnimatedCursorMemory(p, b.data(), b.size(), nullptr, nullptr, f);
    });
}

TEST(FailureReason, LayeredPsdReaderAndProbeNameTheField) {
    Bytes good;
    CPicture two;
    TwoObjects(two);
    ASSERT_TRUE(EncodeLayeredPsd(two, 0xFFFFFF, good, nullptr));
    // The fixed header takes 26 bytes. Four length fields follow, for colour data, resources, the
    // layer section and the layer info; with the first two blocks empty, the layer count is at 26
    // + 16 = 42 and the records start at 44.
    const std::vector<Damage> table = {
        {"signature", [](Bytes& b) { b[0] = 'X'; }, "PSD: no \"8BPS\" signature"},
        {"version", [](Bytes& b) { PutBE16(b, 4, 2); }, "PSD: version 2"},
        {"channels", [](Bytes& b) { PutBE16(b, 12, 25); }, "PSD: 25 channels"},
        {"header cut", [](Bytes& b) { b.resize(20); }, "PSD: header cut short"},
        {"depth", [](Bytes& b) { PutBE16(b, 22, 16); }, "PSD: depth 16 bits"},
        {"mode", [](Bytes& b) { PutBE16(b, 24, 1); }, "PSD: colour mode 1"},
        {"canvas", [](Bytes& b) { std::memset(b.data() + 14, 0, 4); },
         "PSD: canvas 20 x 0 beyond the limits"},
        {"resources", [](Bytes& b) { b[30] = 0x7F; },
         "PSD: image resources past the end of the file"},
        {"layers", [](Bytes& b) { PutBE16(b, 42, 1000); },
         "PSD: 1000 layers past the end of the file"},
        {"record cut", [](Bytes& b) { b.resize(44 + 70); }, "PSD: layer 2: record cut short"},
    };
    ExpectReasons(good, table, [](const Bytes& b, Failure* f) {
        CPicture p;
        return ReadLayeredPsdMemory(p, b.data(), b.size(), nullptr, f);
    });

    // The probe reads the same header as the reader, so it must give the same reason for the same
    // damage, and leave the failure empty for a good file.
    Bytes v2 = good;
    PutBE16(v2, 4, 2);
    Failure failure;
    EXPECT_EQ(ProbePsdMemory(v2.data(), v2.size(), &failure), PsdKind::NotReadable);
    EXPECT_EQ(failure.Reason(), "PSD: version 2");
    Failure none;
    EXPECT_EQ(ProbePsdMemory(good.data(), good.size(), &none), PsdKind::Layered);
    EXPECT_TRUE(none.Empty());
}

TEST(FailureReason, AviProbeNamesTheHeader) {
    // This is the test library's byte builder, whose member b holds the data; the plain Bytes
    // below is the vector alias of this file.
    test::Bytes avi;
    avi.str("RIFF").u32(100).str("AVI ").str("LIST").u32(80).str("hdrl").str("avih").u32(56);
    // The avih chunk announces 56 bytes, but only 20 follow, so the file ends at byte 52 inside
    // the main header. The second case stops at byte 14, two bytes into "LIST".
    avi.zeros(20);
    AviHeaderInfo info;
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {avi.b, "AVI: main header cut short"},
        {Bytes(avi.b.begin(), avi.b.begin() + 14), "AVI: no \"hdrl\" \"avih\" main header"},
        {Bytes{'R', 'I', 'F', 'X'}, "AVI: no \"RIFF\" \"AVI \" header"},
    };
    for (const auto& c : cases) {
        Failure failure;
        EXPECT_FALSE(ProbeAviHeader(c.file.data(), c.file.size(), info, &failure));
        EXPECT_EQ(failure.Reason(), c.reason);
    }
}

TEST(FailureReason, FilesThatCannotBeReadOrWritten) {
    test::TempDir dir;
    const std::string missing = dir.File("missing.mrb");
    CPicture p;
    Failure failure;
    EXPECT_FALSE(ReadPictureFile(missing, p, nullptr, &failure));
    EXPECT_EQ(failure.Reason(), "cannot open: No such file or directory");
    // Each file reader is wrapped to take just the failure, so one loop can hold all five to the
    // same text.
    for (const auto& read : std::vector<std::function<bool(Failure*)>>{
             [&](Failure* f) { return ReadGifFile(missing, p, nullptr, f); },
             [&](Failure* f) { return ReadIconFile(p, missing, nullptr, nullptr, f); },
             [&](Failure* f) { return ReadAnimatedCursorFile(p, missing, nullptr, nullptr, f); },
             [&](Failure* f) { return ReadLayeredPsd(p, missing, nullptr, f); },
             [&](Failure* f) { return ReadAviFile(p, missing, nullptr, f); },
         }) {
        Failure f;
        EXPECT_FALSE(read(&f));
        EXPECT_EQ(f.Reason(), "cannot open: No such file or directory");
    }
    Failure folder;
    // The callback would accept any bytes, so the refusal has to come from opening the path.
    EXPECT_FALSE(ReadFileWith(
        dir.File(""), [](const std::uint8_t*, std::size_t) { return true; }, &folder));
    EXPECT_EQ(folder.Reason(), "cannot open: not a regular file");

    CPicture two;
    TwoObjects(two);
    // The folder does not exist, and the writers report that instead of creating it.
    const std::string nowhere = dir.File("no/such/folder/a.mrb");
    Failure write;
    EXPECT_FALSE(WritePictureFile(nowhere, two, nullptr, &write));
    EXPECT_EQ(write.Reason(), "cannot create: No such file or directory");
    Failure psd;
    EXPECT_FALSE(WriteLayeredPsd(two, dir.File("no/such/folder/a.psd"), 0xFFFFFF, nullptr, &psd));
    EXPECT_EQ(psd.Reason(), "cannot create: No such file or directory");

    // A new picture has a 0 x 0 canvas, which the encoder refuses before it needs any object.
    CPicture empty;
    Failure canvas;
    Bytes out;
    EXPECT_FALSE(EncodeLayeredPsd(empty, 0xFFFFFF, out, nullptr, &canvas));
    EXPECT_EQ(canvas.Reason(), "PSD: canvas 0 x 0 outside 1 to 30000 pixels a side");
    CPicture flat;
    TwoObjects(flat);
    // Swaps the first object's 32-bit image for an 8-bit one. The native writer takes 32-bit
    // images, so it names object 1 even though the second is still good.
    flat.objects.Head()->Buffer()->SetDib(Palettised8(2, 2));
    Failure depth;
    EXPECT_FALSE(WritePictureMemory(flat, out, nullptr, &depth));
    EXPECT_EQ(depth.Reason(), "MRB: object 1: no 32-bit image");
}

}  // namespace
}  // namespace mirabel
