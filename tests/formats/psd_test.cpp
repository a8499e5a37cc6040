/*
 * Tests the reading, writing and opening of layered PSD files and the PackBits coding underneath.
 * BuildPsd and ChannelData assemble input files byte by byte from Layer descriptions, so the
 * reader is checked against bytes that the project's own encoder did not make, and
 * ExpectLayerPixels recomputes the expected pixels from the same formula. The writer is checked by
 * parsing its output field by field, by reading it back and by having ImageMagick decode it. The
 * open tests count merged-image reads in the shared compositeCalls, which has to be reset before
 * an open whose count is checked. The interop tests need the ImageMagick 6 command line tools and
 * fail without them.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <random>

#include "formats/psd.h"
#include "platform/bytes/packbits.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// A layer for the hand-built files: channels listed by id, pixel bytes from (x, y, id).
struct Layer {
    std::int32_t top = 0, left = 0, width = 3, height = 2;
    // Ids are written in this order: -1 is alpha, and 0, 1 and 2 are red, green and blue, as
    // ExpectLayerPixels puts them together.
    std::vector<std::int16_t> ids = {-1, 0, 1, 2};
    std::uint8_t opacity = 255, flags = 0;
    bool rle = true;
    int zip = 0;  // 2: deflate, 3: deflate of the rows' differences; 0: rle decides
    // The sum is cut to 8 bits, so wide layers wrap around instead of running out of values. Pixel
    // (1, 1) of channel 2 is 20 + 7 + 100 = 127, while its alpha is 102. Each channel has its own
    // offset, so swapped channels show up as wrong pixels.
    static std::uint8_t Value(int x, int y, int id) {
        return static_cast<std::uint8_t>(id == -1 ? 100 + x + y : 20 * x + 7 * y + 50 * id);
    }
};

// Channel data with literal-only packets (an encoding independent of ours).
std::vector<std::uint8_t> ChannelData(const Layer& l, int id) {
    Bytes b;
    if (l.zip) {
        std::vector<std::uint8_t> rows;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                const std::uint8_t v = Layer::Value(x, y, id);
                // The difference starts again from 0 in each row. Row 1 of channel 0 holds 7, 27,
                // 47 and is stored as 7, 20, 20 when zip is 3.
                const std::uint8_t left = x ? Layer::Value(x - 1, y, id) : 0;
                rows.push_back(l.zip == 3 ? static_cast<std::uint8_t>(v - left) : v);
            }
        // compressBound gives the worst-case size. compress then overwrites n with the real
        // length, and the buffer must be cut to it or the channel would carry trailing zeros.
        uLongf n = compressBound(static_cast<uLong>(rows.size()));
        std::vector<std::uint8_t> z(n);
        EXPECT_EQ(compress(z.data(), &n, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
        z.resize(n);
        return b.u16be(static_cast<unsigned>(l.zip)).raw(z).b;
    }
    b.u16be(l.rle ? 1 : 0);
    if (!l.rle) {
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) b.u8(Layer::Value(x, y, id));
        return b.b;
    }
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < l.height; ++y) {
        Bytes r;
        // A literal packet holds at most 128 bytes and its header is the count minus one. A row of
        // 300 pixels becomes packets of 128, 128 and 44 with headers 127, 127 and 43, which makes
        // 303 bytes.
        for (int x = 0; x < l.width; x += 128) {
            const int n = std::min(128, l.width - x);
            r.u8(n - 1);
            for (int k = 0; k < n; ++k) r.u8(Layer::Value(x + k, y, id));
        }
        rows.push_back(r.b);
    }
    // The byte counts of all rows come before the first row's data, hence the two loops. A default
    // 3 x 2 channel takes 2 + 2 * 2 + 2 * 4 = 14 bytes.
    for (const auto& r : rows) b.u16be(static_cast<unsigned>(r.size()));
    for (const auto& r : rows) b.raw(r);
    return b.b;
}

// Builds a whole 8-bit file around the layers. The defaults give an RGB file (mode 3) of version 1
// with 3 channels; the other arguments exist to make files that the probe or the reader must turn
// down.
std::vector<std::uint8_t> BuildPsd(int w, int h, const std::vector<Layer>& layers, int mode = 3,
                                   int version = 1, int channels = 3, std::int16_t count = 0) {
    Bytes info;
    // A count of 0 means the real number of layers. Other values are written as given, so -2 is
    // stored as 0xFFFE and the count can disagree with the records that follow.
    info.u16be(
        static_cast<std::uint16_t>(count ? count : static_cast<std::int16_t>(layers.size())));
    std::vector<std::vector<std::uint8_t>> data;
    for (const Layer& l : layers) {
        info.u32be(l.top)
            .u32be(l.left)
            .u32be(l.top + l.height)
            .u32be(l.left + l.width)
            .u16be(l.ids.size());
        // The records hold only ids and lengths. The channel bytes are collected in data and
        // appended after the last record, in the same layer and channel order, which is the only
        // link between a record and its pixels.
        for (std::int16_t id : l.ids) {
            data.push_back(ChannelData(l, id));
            info.u16be(static_cast<std::uint16_t>(id))
                .u32be(static_cast<std::uint32_t>(data.back().size()));
        }
        info.str("8BIMnorm").u8(l.opacity).u8(0).u8(l.flags).u8(0);
        // The extra data is 12 bytes long: an empty mask length (4), an empty blending range
        // length (4), and the name "abc" with its length byte (4), which needs no padding. Tests
        // that compute file offsets rely on this size.
        info.u32be(12).u32be(0).u32be(0).u8(3).str("abc");
    }
    for (const auto& d : data) info.raw(d);
    Bytes b;
    b.str("8BPS").u16be(version).zeros(6).u16be(channels).u32be(h).u32be(w).u16be(8).u16be(mode);
    b.u32be(0).u32be(4).str("xyzw");  // colour mode data, image resources
    // The section length counts the info length field (4), the info itself and the empty global
    // mask length (4), so it is 8 more than the info length.
    b.u32be(static_cast<std::uint32_t>(info.b.size() + 8))
        .u32be(static_cast<std::uint32_t>(info.b.size()));
    b.raw(info.b).u32be(0);
    b.u16be(0).zeros(static_cast<std::size_t>(3 * w * h));  // raw merged image
    return b.b;
}

// The codec library's merged-image reader, as the open is given it.
int compositeCalls = 0;
DibPtr FakeComposite(const std::string&, ProgressSink*, Failure*);
DibPtr NoComposite(const std::string&, ProgressSink*, Failure*) { return nullptr; }

bool ReadPsd(const std::vector<std::uint8_t>& f, CPicture& p) {
    return ReadLayeredPsdMemory(p, f.data(), f.size(), nullptr);
}

// Expects pixels as 0xAARRGGBB, with alpha 255 when the layer has no channel -1. The ASSERT leaves
// only this helper at the first wrong pixel; the calling test goes on.
void ExpectLayerPixels(const std::uint8_t* dib, const Layer& l) {
    const bool alpha = std::find(l.ids.begin(), l.ids.end(), -1) != l.ids.end();
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            const std::uint32_t want =
                (std::uint32_t{alpha ? Layer::Value(x, y, -1) : std::uint8_t{255}} << 24) |
                (std::uint32_t{Layer::Value(x, y, 0)} << 16) |
                (std::uint32_t{Layer::Value(x, y, 1)} << 8) | Layer::Value(x, y, 2);
            ASSERT_EQ(Px(dib, x, y), want) << x << "," << y;
        }
}

void AddObject(CPicture& p, DibPtr dib, int x, int y, bool visible, std::uint8_t t,
               const std::string& name) {
    AddObjectTo(p, std::move(dib),
                {.name = name, .x = x, .y = y, .visible = visible, .transparency = t});
}

// The fixed seed makes the image the same in every run. levels limits how many different pixel
// values occur: 2 or 3 give many runs for the encoder, 256 gives mostly literals. The multiplier
// spreads each value differently over the four bytes, so 2 becomes 0x02060A0E and the channels do
// not look alike.
DibPtr Noise(int w, int h, unsigned seed, int levels) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (auto& v : px) v = (rng() % static_cast<unsigned>(levels)) * 0x01030507u;
    return MakeDib32(w, h, px);
}

}  // namespace

TEST(PackBits, EncodesRunsAndLiteralsByTheRule) {
    struct Case {
        std::vector<std::uint8_t> in;
        std::vector<std::uint8_t> out;
    };
    // A repeat of n bytes has the header 1 - n as a signed byte: 3 gives 0xFE, and the longest run
    // of 128 gives 0x81, so 130 equal bytes split into 128 and 2. In the first case the open
    // literal takes the first 3 with it, and only the remaining two become a repeat.
    const Case cases[] = {
        {{1, 2, 3, 3, 3}, {2, 1, 2, 3, 0xFF, 3}},
        {{7}, {0, 7}},
        {{4, 4}, {0xFF, 4}},
        {{5, 5, 5, 6}, {0xFE, 5, 0, 6}},
        {std::vector<std::uint8_t>(130, 9), {0x81, 9, 0xFF, 9}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dst(2 * c.in.size() + 2);
        const int n = EncodePackBits(c.in.data(), 8, static_cast<int>(c.in.size()), dst.data());
        dst.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(dst, c.out);
    }
}

TEST(PackBits, RoundTripsAtEveryStrideWithinTwiceTheCount) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 200; ++trial) {
        const int count = 1 + static_cast<int>(rng() % 700);
        // Only the first byte of each pixel is packed, so the pixel size acts as a stride of 1, 3
        // or 4 bytes. The bytes between are not compared.
        const int bpp = (trial % 3 == 0) ? 8 : (trial % 3 == 1 ? 24 : 32);
        const int step = bpp / 8;
        std::vector<std::uint8_t> src(static_cast<std::size_t>(count * step));
        // Odd trials draw from three values and so contain runs; even trials use the full byte
        // range and are mostly literals. Together with the three strides this gives six
        // combinations.
        for (auto& v : src) v = static_cast<std::uint8_t>(rng() % (trial % 2 ? 3 : 256));
        // The buffer is exactly twice the count, the limit the encoder has to keep. A single byte
        // already reaches it: {7} packs to {0, 7}.
        std::vector<std::uint8_t> enc(2 * static_cast<std::size_t>(count));
        const int n = EncodePackBits(src.data(), bpp, count, enc.data());
        ASSERT_LE(n, 2 * count);
        formats::ByteReader in(enc.data(), static_cast<std::size_t>(n));
        std::vector<std::uint8_t> dec(src.size(), 0xAA);
        ASSERT_TRUE(DecodePackBitsChannel(in, count, 1, step, dec.data(), 0, false));
        // The decoder must use up exactly the bytes that were written. Stopping early would leave
        // the next channel or row misaligned in a real file.
        EXPECT_EQ(in.Remaining(), 0u);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(dec[static_cast<std::size_t>(i * step)],
                      src[static_cast<std::size_t>(i * step)])
                << trial;
    }
}

TEST(PackBits, PacketsNeverContinueIntoTheNextRow) {
    // Row 1: a 5-byte literal for a 3-byte row; row 2: a repeat of 6 for 3; then -128 ignored.
    const std::vector<std::uint8_t> data = {4, 1, 2, 3, 98, 99, 0xFB, 7, 0x80, 0x02, 4, 5, 6};
    formats::ByteReader in(data.data(), data.size());
    std::uint8_t out[9] = {};
    ASSERT_TRUE(DecodePackBitsChannel(in, 3, 3, 1, out, 3, false));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 9),
              (std::vector<std::uint8_t>{1, 2, 3, 7, 7, 7, 4, 5, 6}));
    EXPECT_EQ(in.Remaining(), 0u);
    // The first 7 bytes end with the repeat header 0xFB and no value byte after it. Decoding must
    // report failure but leave the finished first row in place, which the truncated file test
    // below depends on.
    formats::ByteReader cut(data.data(), 7);
    std::uint8_t out2[9] = {};
    EXPECT_FALSE(DecodePackBitsChannel(cut, 3, 3, 1, out2, 3, false));
    EXPECT_EQ(out2[2], 3);
}

// The probe answers 2 for a file worth reading by layers, 1 for one to be opened as a flat image
// and 0 for one it does not accept. A negative layer count counts by its magnitude.
TEST(PsdProbe, Classifies) {
    const Layer l;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int want;
    };
    auto notPsd = BuildPsd(4, 4, {l, l});
    notPsd[0] = 'X';
    std::vector<std::uint8_t> noLayers = BuildPsd(4, 4, {});
    // Offset of the layer section's length: the 26-byte header, the empty colour mode length (4),
    // and the resource length with its 4 bytes "xyzw" (8). Zeroing the length makes the section
    // absent, although its bytes are still in the file.
    const std::size_t sectionAt = 26 + 4 + 8;
    for (int i = 0; i < 4; ++i) noLayers[sectionAt + i] = 0;
    const std::vector<Case> cases = {
        {"two layers", BuildPsd(4, 4, {l, l}), 2},
        {"minus two layers", BuildPsd(4, 4, {l, l}, 3, 1, 3, -2), 2},
        {"one layer", BuildPsd(4, 4, {l}), 1},
        {"grayscale", BuildPsd(4, 4, {l, l}, 1), 1},
        {"no layer section", noLayers, 1},
        {"version 2", BuildPsd(4, 4, {l, l}, 3, 2), 0},
        {"25 channels", BuildPsd(4, 4, {l, l}, 3, 1, 25), 0},
        {"not a PSD", notPsd, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProbePsdMemory(c.file.data(), c.file.size()), c.want) << c.what;
}

TEST(PsdReader, LayersBecomeObjectsWithPositionsVisibilityAndOpacity) {
    Layer a, b, c, d;
    a.left = -10;
    a.top = 2;
    b.left = 20;  // at or beyond the canvas width: placed at x = 0
    b.top = 1;
    b.flags = 2;
    b.opacity = 200;
    b.rle = false;
    b.ids = {0, 1, 2};
    c.ids = {-1, 0, 1};  // no blue: no object, the next layer still reads
    d.left = 5;
    // This equals the canvas height, so the object is placed at y = 0, as happens to x for layer
    // b. The negative left of layer a is kept, since only positions at or past the far edge are
    // moved.
    d.top = 15;
    // Wider than both the canvas and one 128-byte packet. The layer must come back at its full
    // size, not cropped to the canvas.
    d.width = 200;
    d.height = 3;
    d.ids = {-1, 0, -2, 1, 2};  // a user mask channel among them is passed over by its length
    CPicture p;
    ASSERT_TRUE(ReadPsd(BuildPsd(20, 15, {a, b, c, d}), p));
    EXPECT_EQ(p.canvasWidth, 20);
    EXPECT_EQ(p.canvasHeight, 15);
    ASSERT_EQ(p.objects.Count(), 3u);
    const CImageObject* oa = p.objects.At(0);
    const CImageObject* ob = p.objects.At(1);
    const CImageObject* od = p.objects.At(2);
    EXPECT_EQ(oa->Position(), (Point{-10, 2}));
    EXPECT_TRUE(oa->Visible());
    EXPECT_EQ(oa->Transparency(), 0);
    EXPECT_EQ(ob->Position(), (Point{0, 1}));
    EXPECT_FALSE(ob->Visible());
    // Transparency is the opposite of the stored opacity: 255 - 200 = 55.
    EXPECT_EQ(ob->Transparency(), 55);
    EXPECT_EQ(od->Position(), (Point{5, 0}));
    ExpectLayerPixels(oa->Buffer()->Dib(), a);
    ExpectLayerPixels(ob->Buffer()->Dib(), b);
    ExpectLayerPixels(od->Buffer()->Dib(), d);
}

TEST(PsdReader, RawAndRunLengthLayersReadIdentically) {
    Layer rle, raw;
    rle.width = raw.width = 300;
    rle.height = raw.height = 4;
    raw.rle = false;
    CPicture p, q;
    ASSERT_TRUE(ReadPsd(BuildPsd(300, 4, {rle, rle}), p));
    ASSERT_TRUE(ReadPsd(BuildPsd(300, 4, {raw, raw}), q));
    ASSERT_EQ(p.objects.Count(), 2u);
    ASSERT_EQ(q.objects.Count(), 2u);
    // The second layer is compared because it is only right if the first layer's channels were
    // passed over by exactly their length.
    const std::uint8_t* a = ObjectDib(p, 1);
    const std::uint8_t* b = ObjectDib(q, 1);
    EXPECT_EQ(0, std::memcmp(a, b, DibSize(a)));
    ExpectLayerPixels(a, rle);
}

// Deflate-compressed channels, plain and with row differences, read like run-length ones; a
// large flat layer compresses far beyond what run-length rows can, and still reads.
TEST(PsdReader, DeflateChannelsReadLikeRunLengthOnes) {
    Layer rle;
    rle.width = 300;
    rle.height = 4;
    CPicture want;
    ASSERT_TRUE(ReadPsd(BuildPsd(300, 4, {rle, rle}), want));
    for (int zip : {2, 3}) {
        SCOPED_TRACE(zip);
        Layer l = rle;
        l.zip = zip;
        CPicture p;
        Failure failure;
        // The run-length layer between two deflate layers shows that the compression is chosen for
        // each channel and that the position in the file stays right after a deflate stream.
        const auto f = BuildPsd(300, 4, {l, rle, l});
        ASSERT_TRUE(ReadLayeredPsdMemory(p, f.data(), f.size(), nullptr, &failure))
            << failure.Reason();
        ASSERT_EQ(p.objects.Count(), 3u);
        for (std::size_t i : {0u, 2u}) {
            const std::uint8_t* a = ObjectDib(p, i);
            ASSERT_EQ(DibSize(a), DibSize(ObjectDib(want, 0)));
            EXPECT_EQ(0, std::memcmp(a, ObjectDib(want, 0), DibSize(a)));
        }
    }
    // 2000 x 2000 of one colour: a few kilobytes of deflate data.
    Bytes info;
    std::vector<std::uint8_t> flat(2000 * 2000, 77);
    uLongf n = compressBound(static_cast<uLong>(flat.size()));
    std::vector<std::uint8_t> z(n);
    ASSERT_EQ(compress2(z.data(), &n, flat.data(), static_cast<uLong>(flat.size()), 9), Z_OK);
    z.resize(n);
    // A run-length packet of 2 bytes covers at most 128 pixels, so that coding cannot shrink data
    // below 1/64, here 62,500 bytes. Being under this limit makes the file one that a size check
    // meant for run-length rows would refuse.
    ASSERT_LT(z.size(), flat.size() / 64);
    info.u16be(2);
    for (int k = 0; k < 2; ++k) {
        info.u32be(0).u32be(0).u32be(2000).u32be(2000).u16be(3);
        // Each length is the deflate stream plus its 2-byte compression field. All six channels
        // share the same stream z.
        for (int id = 0; id < 3; ++id) info.u16be(id).u32be(static_cast<std::uint32_t>(2 + n));
        info.str("8BIMnorm").u8(255).u8(0).u8(0).u8(0).u32be(0);
    }
    for (int c = 0; c < 6; ++c) info.u16be(2).raw(z);
    Bytes f;
    f.str("8BPS").u16be(1).zeros(6).u16be(3).u32be(2000).u32be(2000).u16be(8).u16be(3);
    // Only the info length field is added here, as this section ends without a global mask length.
    // BuildPsd writes one and therefore adds 8.
    f.u32be(0).u32be(0).u32be(static_cast<std::uint32_t>(info.b.size() + 4));
    f.u32be(static_cast<std::uint32_t>(info.b.size())).raw(info.b);
    // The merged image is only a compression field with no pixels, so the layers must load without
    // it.
    f.u16be(0);
    CPicture flatPicture;
    Failure failure;
    ASSERT_TRUE(ReadLayeredPsdMemory(flatPicture, f.b.data(), f.b.size(), nullptr, &failure))
        << failure.Reason();
    ASSERT_EQ(flatPicture.objects.Count(), 2u);
    // 77 is 0x4D, and alpha is 0xFF because the layers have no channel -1. The last pixel shows
    // that the stream was unpacked to its end.
    EXPECT_EQ(Px(ObjectDib(flatPicture, 1), 1999, 1999), 0xFF4D4D4Du);
}

// Layers whose channels cannot be decoded (an unknown compression, a damaged deflate stream)
// fail the layered read with the reason; opening the file then takes its merged image.
TEST(PsdReader, UndecodableLayersFallBackToTheMergedImage) {
    Layer ok, zip;
    zip.zip = 2;
    auto unknown = BuildPsd(8, 8, {ok, ok});
    // The first layer's first channel: its compression field follows the two records.
    const std::size_t recordSize = 18 + 6 * 4 + 12 + 4 + 12;
    const std::size_t channelData = 26 + 4 + 8 + 8 + 2 + 2 * recordSize;
    // Confirms that the computed offset, 188, really is the compression field before the byte is
    // changed. If BuildPsd's layout changes, the test stops here instead of damaging some other
    // byte.
    ASSERT_EQ(unknown[channelData + 1], 1);
    unknown[channelData + 1] = 9;
    auto damaged = BuildPsd(8, 8, {zip, ok});
    ASSERT_EQ(damaged[channelData + 1], 2);
    damaged[channelData + 2] ^= 0xFF;  // the zlib header
    TempDir dir;
    for (const auto& [name, file] :
         {std::pair<const char*, std::vector<std::uint8_t>>{"unknown", unknown},
          std::pair<const char*, std::vector<std::uint8_t>>{"damaged", damaged}}) {
        SCOPED_TRACE(name);
        CPicture p;
        Failure failure;
        EXPECT_FALSE(ReadLayeredPsdMemory(p, file.data(), file.size(), nullptr, &failure));
        // Layers are numbered from 1 in the message. The second layer is sound, yet no object may
        // be left behind, because the open goes on to fill the same picture from the merged image.
        EXPECT_EQ(failure.Reason(), "PSD: layer 1: channel data that cannot be decoded");
        EXPECT_EQ(p.objects.Count(), 0u);
        const std::string path = dir.File(std::string(name) + ".psd");
        WriteBytes(path, file);
        // Asks for layers with the question switched off, so a composite result can only come from
        // the fallback.
        PsdOpenSettings s{0, 0};
        compositeCalls = 0;
        EXPECT_EQ(OpenPsdFile(p, path, s, nullptr, FakeComposite, nullptr),
                  PsdOpenResult::Composite);
        EXPECT_EQ(compositeCalls, 1);
        EXPECT_EQ(p.objects.Count(), 1u);
        // Without a merged image the layers' reason is what the open reports.
        CPicture q;
        Failure openFailure;
        EXPECT_EQ(OpenPsdFile(q, path, s, nullptr, NoComposite, nullptr, &openFailure),
                  PsdOpenResult::Failed);
        EXPECT_EQ(openFailure.Reason(), "PSD: layer 1: channel data that cannot be decoded");
    }
}

TEST(PsdReader, HostileFilesFailOrStopCleanly) {
    Layer ok, huge, empty;
    huge.width = 60000;
    huge.height = 60000;
    huge.rle = true;
    empty.width = 0;
    auto truncated = BuildPsd(4, 4, {ok, ok});
    // Of the 78 bytes removed, 48 are merged pixels, 2 their compression field and 4 the global
    // mask length. The other 24 take the second layer's blue channel (14) and 10 bytes of its
    // green one.
    truncated.resize(truncated.size() - 3 * 16 - 30);  // into the second layer's channels
    auto badSignature = BuildPsd(4, 4, {ok, ok});
    // Offset of the first record's "8BIM", right after the layer count, the rectangle and the four
    // channel entries.
    const std::size_t sigAt = 26 + 4 + 8 + 8 + 2 + 18 + 6 * 4;
    ASSERT_EQ(badSignature[sigAt], '8');
    badSignature[sigAt] = 'X';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool loads;
        std::size_t objects;
    };
    std::vector<Case> cases;
    cases.push_back({"empty rectangle", BuildPsd(4, 4, {empty, ok}), true, 1});
    cases.push_back({"bad blend signature", badSignature, false, 0});
    cases.push_back({"truncated channel data keeps what was read", truncated, true, 2});
    cases.push_back({"grayscale", BuildPsd(4, 4, {ok, ok}, 1), false, 0});
    // The magnitude of -32768 does not fit into 16 bits, and the file has only two records, so the
    // reader must fail without adding an object.
    cases.push_back({"count without records", BuildPsd(4, 4, {ok, ok}, 3, 1, 3, -32768), false, 0});
    {
        // 60000 x 60000 layer whose channels hold a few bytes.
        Bytes f;
        f.str("8BPS")
            .u16be(1)
            .zeros(6)
            .u16be(3)
            .u32be(100)
            .u32be(100)
            .u16be(8)
            .u16be(3)
            .u32be(0)
            .u32be(0);
        f.u32be(200).u32be(190).u16be(2);
        for (int i = 0; i < 2; ++i) {
            // Such a layer would need 60000 * 60000 * 4 bytes, about 14.4 GB, while each channel
            // claims 4 bytes. The reader has to compare the size with the data before it
            // allocates.
            f.u32be(0).u32be(0).u32be(60000).u32be(60000).u16be(3);
            for (int id = 0; id < 3; ++id) f.u16be(id).u32be(4);
            f.str("8BIMnorm").u8(255).u8(0).u8(0).u8(0).u32be(0);
        }
        f.zeros(24);
        cases.push_back({"60000 x 60000 layer", f.b, false, 0});
    }
    // Rectangles at the ends of the 32-bit range: their sizes and areas overflow unless they
    // are computed with checks (the sanitizer build reports any overflow).
    const std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // Each rectangle is top, left, bottom, right, in the order of the file. The last one is only 5
    // wide, but its height is 2^32 - 1.
    const std::int32_t rects[][4] = {
        {0, 0, kMax, kMax}, {kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin}, {kMin, 0, kMax, 5}};
    for (const auto& rect : rects) {
        Bytes f;
        f.str("8BPS").u16be(1).zeros(6).u16be(3).u32be(100).u32be(100).u16be(8).u16be(3);
        f.u32be(0).u32be(0).u32be(200).u32be(190).u16be(2);
        for (int i = 0; i < 2; ++i) {
            f.u32be(static_cast<std::uint32_t>(rect[0])).u32be(static_cast<std::uint32_t>(rect[1]));
            f.u32be(static_cast<std::uint32_t>(rect[2])).u32be(static_cast<std::uint32_t>(rect[3]));
            f.u16be(4);
            for (int id = -1; id < 3; ++id)
                f.u16be(static_cast<std::uint16_t>(id)).u32be(0xFFFFFFFFu);
            f.str("8BIMnorm").u8(255).u8(0).u8(0).u8(0).u32be(0);
        }
        f.zeros(24);
        // Only the third rectangle has its bottom above its top. It counts as empty, so the read
        // succeeds with no objects, although the channel lengths reach far past the end of the
        // file; the other three must fail.
        const bool empty = rect[2] <= rect[0];
        cases.push_back({"rectangle at the ends of the range", f.b, empty, 0});
    }
    for (const Case& c : cases) {
        CPicture p;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadPsd(c.file, p), c.loads) << c.what;
        EXPECT_EQ(p.objects.Count(), c.objects) << c.what;
        // The time limit catches a reader that gets the right answer only after allocating or
        // looping over the sizes a file claims.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << c.what;
    }
}

TEST(PsdWriter, RecordsNamesLengthsAndSections) {
    CPicture p;
    p.canvasWidth = 12;
    p.canvasHeight = 9;
    // The length byte and the name are padded together to a multiple of 4: 1 + 8 needs 3 zero
    // bytes, while the 1 + 7 of the next object needs none.
    AddObject(p, Noise(5, 4, 1, 3), 2, -3, true, 0, "Obj - 10");    // 8 characters
    AddObject(p, Noise(7, 2, 2, 256), 6, 5, false, 55, "Obj - 1");  // 7 characters
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(EncodeLayeredPsd(p, 0xFFFFFF, f, nullptr));
    formats::ByteReader r(f.data(), f.size());
    // Skips the 26-byte header and two length fields, for colour mode data and image resources,
    // which the writer leaves empty.
    r.Seek(26 + 8);
    std::uint32_t section = 0, info = 0;
    std::int16_t count = 0;
    r.U32BE(section);
    r.U32BE(info);
    r.I16BE(count);
    // The section also holds the info length field and the global mask length, 4 bytes each.
    EXPECT_EQ(info, section - 8);
    EXPECT_EQ(count, 2);
    const std::size_t sectionEnd = 26 + 8 + 4 + section;
    struct Rec {
        std::int32_t t, l, b, rt;
        std::uint32_t lens[4];
        std::uint8_t opacity, flags;
        std::string name;
        std::vector<std::uint8_t> pad;
    };
    std::vector<Rec> recs(2);
    for (Rec& rec : recs) {
        r.I32BE(rec.t);
        r.I32BE(rec.l);
        r.I32BE(rec.b);
        r.I32BE(rec.rt);
        std::uint16_t channels = 0;
        r.U16BE(channels);
        ASSERT_EQ(channels, 4);
        for (int c = 0; c < 4; ++c) {
            std::int16_t id = 0;
            r.I16BE(id);
            EXPECT_EQ(id, c - 1);
            r.U32BE(rec.lens[c]);
        }
        ASSERT_TRUE(r.SkipTag("8BIM"));
        ASSERT_TRUE(r.SkipTag("norm"));
        std::uint8_t clip = 0, filler = 0, len = 0;
        r.U8(rec.opacity);
        r.U8(clip);
        r.U8(rec.flags);
        r.U8(filler);
        std::uint32_t extra = 0, mask = 0, ranges = 0;
        r.U32BE(extra);
        r.U32BE(mask);
        r.U32BE(ranges);
        EXPECT_EQ(mask, 0u);
        EXPECT_EQ(ranges, 0u);
        r.U8(len);
        rec.name.assign(reinterpret_cast<const char*>(r.Here()), len);
        r.Skip(len);
        // What is left of the extra data after the two empty lengths (8), the length byte and the
        // name is padding. For "Obj - 10" that is 20 - 8 - 1 - 8 = 3 bytes.
        rec.pad.assign(r.Here(), r.Here() + (extra - 8 - 1 - len));
        r.Skip(extra - 8 - 1 - len);
    }
    EXPECT_EQ(recs[0].name, "Obj - 10");
    EXPECT_EQ(recs[0].pad, std::vector<std::uint8_t>(3, 0));
    EXPECT_EQ(recs[1].name, "Obj - 1");
    EXPECT_TRUE(recs[1].pad.empty());
    // The object at (2, -3) is 5 x 4, so the rectangle runs from top -3 to bottom 1 and from left
    // 2 to right 7; bottom and right are exclusive.
    EXPECT_EQ(recs[0].t, -3);
    EXPECT_EQ(recs[0].l, 2);
    EXPECT_EQ(recs[0].b, 1);
    EXPECT_EQ(recs[0].rt, 7);
    EXPECT_EQ(recs[0].flags, 0);
    EXPECT_EQ(recs[0].opacity, 255);
    EXPECT_EQ(recs[1].flags, 2);
    EXPECT_EQ(recs[1].opacity, 200);
    // Each channel: compression 1, one count per row, rows adding up to its length.
    const int heights[2] = {4, 2};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 4; ++c) {
            // The channel data follows the last record directly, so the reader already stands at
            // the first channel of the first layer.
            const std::size_t start = r.Pos();
            std::uint16_t compression = 0;
            r.U16BE(compression);
            EXPECT_EQ(compression, 1);
            std::uint32_t sum = 0;
            for (int y = 0; y < heights[i]; ++y) {
                std::uint16_t n = 0;
                r.U16BE(n);
                sum += n;
            }
            // The length covers the compression field, a 2-byte count for each row and the packed
            // rows. The seek below uses it to reach the next channel, so a wrong length would also
            // spoil the later checks.
            EXPECT_EQ(recs[static_cast<std::size_t>(i)].lens[c], 2 + 2u * heights[i] + sum);
            r.Seek(start + recs[static_cast<std::size_t>(i)].lens[c]);
        }
    // Starts at 1 so that a read that stores nothing is not taken for the expected 0.
    std::uint32_t globalMask = 1;
    r.U32BE(globalMask);
    EXPECT_EQ(globalMask, 0u);
    EXPECT_EQ(r.Pos(), sectionEnd);
    std::uint16_t compression = 0;
    r.U16BE(compression);
    EXPECT_EQ(compression, 1);
}

TEST(PsdWriter, ReadsBackWithTheSameObjects) {
    CPicture p;
    p.canvasWidth = 40;
    p.canvasHeight = 30;
    AddObject(p, Noise(40, 30, 3, 4), 0, 0, true, 0, "back");
    AddObject(p, Noise(17, 9, 4, 256), -5, 12, false, 55, "hidden");
    // The object hangs over the right and bottom edges but starts inside the canvas, so its
    // position survives the reader's rule for far positions. Its rows are longer than one packet
    // can cover.
    AddObject(p, Noise(300, 2, 5, 2), 3, 29, true, 200, "wide");
    TempDir dir;
    ASSERT_TRUE(WriteLayeredPsd(p, dir.File("a.psd"), 0xFFFFFF, nullptr));
    EXPECT_EQ(ProbePsd(dir.File("a.psd")), 2);
    CPicture q;
    ASSERT_TRUE(ReadLayeredPsd(q, dir.File("a.psd"), nullptr));
    ASSERT_EQ(q.objects.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CImageObject* a = p.objects.At(i);
        const CImageObject* b = q.objects.At(i);
        EXPECT_EQ(a->Position(), b->Position()) << i;
        EXPECT_EQ(a->Visible(), b->Visible()) << i;
        EXPECT_EQ(a->Transparency(), b->Transparency()) << i;
        const std::uint8_t* da = a->Buffer()->Dib();
        const std::uint8_t* db = b->Buffer()->Dib();
        ASSERT_EQ(DibSize(da), DibSize(db));
        // The comparison covers the whole bitmap, header and alpha included, so hidden and partly
        // transparent objects must keep their pixels unchanged too.
        EXPECT_EQ(0, std::memcmp(da, db, DibSize(da))) << i;
    }
}

namespace {

// Stands in for the user's answer. When ok is false it returns false and leaves the settings
// untouched, like a dismissed dialog; asked tells whether the question was put at all.
struct ScriptedChoice : PsdOpenChoice {
    int asked = 0;
    PsdOpenSettings answer;
    bool ok = true;
    bool Ask(PsdOpenSettings& s) override {
        ++asked;
        if (ok) s = answer;
        return ok;
    }
};

// Returns a 24-bit image whose size, 6 x 5, differs from the 8 x 8 test files. The test can
// therefore tell that the canvas size came from the merged image and that the open turned it into
// 32 bits.
DibPtr FakeComposite(const std::string&, ProgressSink*, Failure*) {
    ++compositeCalls;
    return CreateDib(6, 5, 24, 0);
}

}  // namespace

TEST(PsdOpen, SettingsAndTheQuestionChooseLayersOrComposite) {
    TempDir dir;
    const Layer l;
    WriteBytes(dir.File("two.psd"), BuildPsd(8, 8, {l, l}));
    WriteBytes(dir.File("one.psd"), BuildPsd(8, 8, {l}));
    struct Case {
        const char* what;
        const char* file;
        PsdOpenSettings settings;
        bool withChoice;
        bool answerOk;
        PsdOpenSettings answer;
        PsdOpenResult want;
        int asks;
        PsdOpenSettings after;
    };
    // Settings are {psdOpenFashion, showPsdOpenFashionTip}: fashion 0 loads layers and 1 the
    // merged image, and tip 1 asks first. An answer replaces both values for the caller, while a
    // dismissed question keeps them and opens by the old fashion. Without a choice object nothing
    // is asked even with the tip on, and a single layer always gives the merged image.
    const Case cases[] = {
        {"tip off, layers", "two.psd", {0, 0}, true, true, {}, PsdOpenResult::Layers, 0, {0, 0}},
        {"tip off, composite",
         "two.psd",
         {1, 0},
         true,
         true,
         {},
         PsdOpenResult::Composite,
         0,
         {1, 0}},
        {"asked, answer composite",
         "two.psd",
         {0, 1},
         true,
         true,
         {1, 0},
         PsdOpenResult::Composite,
         1,
         {1, 0}},
        {"asked, dismissed",
         "two.psd",
         {0, 1},
         true,
         false,
         {1, 0},
         PsdOpenResult::Layers,
         1,
         {0, 1}},
        {"command line never asks",
         "two.psd",
         {1, 1},
         false,
         true,
         {0, 0},
         PsdOpenResult::Composite,
         0,
         {1, 1}},
        {"one layer is flat",
         "one.psd",
         {0, 1},
         true,
         true,
         {0, 0},
         PsdOpenResult::Composite,
         0,
         {0, 1}},
    };
    for (const Case& c : cases) {
        ScriptedChoice choice;
        choice.answer = c.answer;
        choice.ok = c.answerOk;
        PsdOpenSettings s = c.settings;
        CPicture p;
        compositeCalls = 0;
        const PsdOpenResult r = OpenPsdFile(
            p, dir.File(c.file), s, c.withChoice ? &choice : nullptr, FakeComposite, nullptr);
        EXPECT_EQ(r, c.want) << c.what;
        EXPECT_EQ(choice.asked, c.asks) << c.what;
        EXPECT_EQ(s.psdOpenFashion, c.after.psdOpenFashion) << c.what;
        EXPECT_EQ(s.showPsdOpenFashionTip, c.after.showPsdOpenFashionTip) << c.what;
        if (r == PsdOpenResult::Composite) {
            EXPECT_EQ(compositeCalls, 1);
            ASSERT_EQ(p.objects.Count(), 1u);
            EXPECT_EQ(DibBitCount(ObjectDib(p, 0)), 32);
            EXPECT_EQ(p.canvasWidth, 6);
        } else {
            EXPECT_EQ(p.objects.Count(), 2u) << c.what;
        }
    }
    CPicture p;
    PsdOpenSettings s;
    WriteBytes(dir.File("bad.psd"), {'n', 'o'});
    // A file that is not a PSD must fail even though FakeComposite would deliver an image for it.
    EXPECT_EQ(OpenPsdFile(p, dir.File("bad.psd"), s, nullptr, FakeComposite, nullptr),
              PsdOpenResult::Failed);
}

TEST(PsdInterop, ImageMagickSeesOurLayersAndPixels) {
    ASSERT_TRUE(HaveTool("convert-im6.q16"));
    CPicture p;
    p.canvasWidth = 40;
    p.canvasHeight = 30;
    AddObject(p, Noise(10, 8, 11, 256), 0, 0, true, 0, "L0");
    AddObject(p, Noise(15, 9, 12, 3), 3, 2, false, 0, "L1");
    AddObject(p, Noise(20, 10, 13, 7), 6, 4, true, 55, "L2");
    TempDir dir;
    const std::string path = dir.File("layers.psd");
    ASSERT_TRUE(WriteLayeredPsd(p, path, 0x00FF00, nullptr));
    std::string out;
    ASSERT_TRUE(RunCommand(
        "identify-im6.q16 -format '%w %h %X %Y [%l]\\n' '" + path + "' 2>/dev/null", &out));
    // ImageMagick lists the merged image first, without a label, and then the layers from bottom
    // to top with their offsets. This is why layer i is read as image i + 1 below.
    EXPECT_EQ(out, "40 30 +0 +0 []\n10 8 +0 +0 [L0]\n15 9 +3 +2 [L1]\n20 10 +6 +4 [L2]\n");
    ASSERT_TRUE(RunCommand("identify-im6.q16 -verbose '" + path + "' 2>/dev/null", &out));
    EXPECT_NE(out.find("psd:layer.invisible: true"), std::string::npos);
    // ImageMagick reports opacity on a 16-bit scale: 200 * 257 = 51400.
    EXPECT_NE(out.find("psd:layer.opacity: 51400"), std::string::npos);  // 200 of 255
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string raw = dir.File("layer" + std::to_string(i));
        ASSERT_TRUE(RunCommand("convert-im6.q16 '" + path + "[" + std::to_string(i + 1) +
                               "]' -depth 8 'rgba:" + raw + "'"));
        const auto rgba = ReadBytes(raw);
        const std::uint8_t* d = ObjectDib(p, i);
        const int w = DibWidth(d), h = DibHeight(d);
        ASSERT_EQ(rgba.size(), std::size_t{4} * w * h);
        for (int k = 0; k < w * h; ++k) {
            const std::uint8_t* q = &rgba[static_cast<std::size_t>(4 * k)];
            const std::uint32_t want = Px(d, k % w, k / w);
            const std::uint32_t rgb = (std::uint32_t{q[0]} << 16) | (q[1] << 8) | q[2];
            ASSERT_EQ(rgb, want & 0xFFFFFF) << "layer " << i << " pixel " << k;
            // ImageMagick folds the layer's opacity into its alpha.
            const int opacity = 255 - p.objects.At(i)->Transparency();
            // With opacity 200, an alpha of 100 is expected as about 78.4. The tolerance of 1
            // allows for rounding on ImageMagick's side.
            EXPECT_NEAR(q[3], AlphaOf(want) * opacity / 255.0, 1.0)
                << "layer " << i << " pixel " << k;
        }
    }
    // The merged image: the visible objects drawn over the background colour.
    const std::string merged = dir.File("merged");
    ASSERT_TRUE(RunCommand("convert-im6.q16 '" + path + "[0]' -depth 8 'rgb:" + merged + "'"));
    const auto rgb = ReadBytes(merged);
    ASSERT_EQ(rgb.size(), 40u * 30 * 3);
    // Pixel (39, 29) lies outside all three objects, the largest of which ends at x = 25 and y =
    // 13. The + 1 picks the green byte of the RGB triple.
    EXPECT_EQ(rgb[3 * (29 * 40 + 39) + 1], 255);  // uncovered corner: green background
    EXPECT_EQ(rgb[3 * (29 * 40 + 39)], 0);
}

// ImageMagick compresses layer channels with deflate: its layered files open layer by layer
// with the pixels it sees in them.
TEST(PsdInterop, ImageMagicksDeflateLayersOpen) {
    ASSERT_TRUE(HaveTool("convert-im6.q16"));
    TempDir dir;
    const std::string path = dir.File("im.psd");
    // The first image becomes the merged one and the other two become layers, so two objects are
    // expected. The half-transparent one is moved to (5, 4) to check offsets as well.
    ASSERT_TRUE(RunCommand(
        "convert-im6.q16 -size 30x20 xc:'rgb(250,240,230)' \\( -size 20x10 gradient:red-blue "
        "\\) \\( -size 12x7 xc:'rgba(0,128,255,0.5)' -repage +5+4 \\) "
        "-depth 8 -compress zip '" +
        path + "'"));
    CPicture p;
    Failure failure;
    ASSERT_TRUE(ReadLayeredPsd(p, path, nullptr, &failure)) << failure.Reason();
    ASSERT_EQ(p.objects.Count(), 2u);
    EXPECT_EQ(p.objects.At(1)->X(), 5);
    EXPECT_EQ(p.objects.At(1)->Y(), 4);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string raw = dir.File("layer" + std::to_string(i));
        ASSERT_TRUE(RunCommand("convert-im6.q16 '" + path + "[" + std::to_string(i + 1) +
                               "]' -depth 8 'rgba:" + raw + "'"));
        const auto rgba = ReadBytes(raw);
        const std::uint8_t* d = ObjectDib(p, i);
        const int w = DibWidth(d), h = DibHeight(d);
        ASSERT_EQ(rgba.size(), std::size_t{4} * w * h);
        for (int k = 0; k < w * h; ++k) {
            const std::uint8_t* q = &rgba[static_cast<std::size_t>(4 * k)];
            const std::uint32_t want = std::uint32_t{q[3]} << 24 | std::uint32_t{q[0]} << 16 |
                                       std::uint32_t{q[1]} << 8 | q[2];
            // Alpha is compared exactly here, unlike in the test above, as the command sets no
            // layer opacity that could be folded into it.
            ASSERT_EQ(Px(d, k % w, k / w), want) << "layer " << i << " pixel " << k;
        }
    }
}

TEST(PackBits, PsdRowsPackExactlyLikeNativeRows) {
    // Both writers share one packing rule; the two implementations must give the same bytes.
    std::mt19937 rng(9);
    for (int trial = 0; trial < 300; ++trial) {
        const int count = 1 + static_cast<int>(rng() % 400);
        std::vector<std::uint8_t> src(static_cast<std::size_t>(count) * 4);
        // The trials cycle through 1 to 4 different values. With a single value the whole row is
        // one run, which has to be split when it is longer than 128 bytes.
        for (auto& v : src) v = static_cast<std::uint8_t>(rng() % (1 + trial % 4));
        std::vector<std::uint8_t> a(2 * static_cast<std::size_t>(count)), b(a.size());
        // Starts at the second byte of each pixel to cover a channel that is not the first. The
        // last byte read is at 4 * count - 3, still inside the buffer. This encoder takes the
        // pixel size in bits (32), the other one in bytes (4).
        const int na = EncodePackBits(src.data() + 1, 32, count, a.data());
        const std::size_t nb =
            PackBitsEncodeRow(src.data() + 1, 4, static_cast<std::size_t>(count), b.data());
        ASSERT_EQ(static_cast<std::size_t>(na), nb) << trial;
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin())) << trial;
    }
}
