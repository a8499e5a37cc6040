// JPEG through libjpeg-turbo. Colour files read as 24 bits, greyscale files as 8-bit grey, CMYK
// files are converted to 24 bits. Writing takes any depth and encodes 24-bit colour.
//
// libjpeg reports errors by jumping back to a setjmp point. The library's structs and everything
// with a destructor live in owner objects made by the caller of the function that holds the
// setjmp point, so the jump never passes over a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "platform/codec/codec.h"

namespace mirabel {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Keeps the first message (ours or the library's) and jumps back to the setjmp point.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->message[0] == '\0') (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
[[noreturn]] void FailWith(j_common_ptr cinfo, const char* message) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", message);
    OnError(cinfo);
}
void OnMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = OnMessage;
    err.message[0] = '\0';
}

// Progressive files may hold any number of scans, each a full pass over the coefficients; real
// encoders write about a dozen. A file with more is refused rather than decoded for minutes.
constexpr int kMaxScans = 500;
void LimitScans(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) FailWith(cinfo, "more than 500 scans");
}

// A decompressor and what decoding allocates, released together.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr scanLimit{};
    DibPtr block;
    std::unique_ptr<std::uint8_t[]> cmykRow;

    Decompressor() {
        cinfo.err = &err.base;
        InitErrors(err);
        scanLimit.progress_monitor = LimitScans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The output block (and the CMYK row buffer) for the started decompressor; false when they
// cannot be allocated.
bool AllocateOutput(Decompressor& d, bool grey, bool cmyk) {
    const auto w = static_cast<std::int32_t>(d.cinfo.output_width);
    const auto h = static_cast<std::int32_t>(d.cinfo.output_height);
    d.block = grey ? codec::CreatePalettised(w, h, 8) : CreateDib(w, h, 24, 0);
    if (!d.block) return false;
    if (grey) codec::FillGreyTable(DibColorTable(d.block.get()), 256);
    if (cmyk) d.cmykRow.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(w) * 4]);
    return !cmyk || d.cmykRow;
}

// One CMYK row to blue, green, red. Adobe files store CMYK inverted (`inverted`).
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* row, std::int32_t w, bool inverted) {
    for (std::int32_t x = 0; x < w; ++x) {
        unsigned c = cmyk[4 * x], m = cmyk[4 * x + 1], yy = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            yy = 255 - yy;
            k = 255 - k;
        }
        row[3 * x] = static_cast<std::uint8_t>((yy * k + 127) / 255);
        row[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        row[3 * x + 2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// The decoding itself; holds the setjmp point, so nothing here has a destructor. On success the
// image is in d.block; on failure the reason is in failure or d.err.message.
bool Decode(Decompressor& d, const std::uint8_t* data, std::size_t size, ProgressSink* progress,
            Failure* failure) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &d.scanLimit;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Refused before the decoder allocates its buffers for the image.
    if (!codec::CheckImageSize("JPEG: ", cinfo.image_width, cinfo.image_height, failure))
        return false;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (!AllocateOutput(d, grey, cmyk))
        FailWith(reinterpret_cast<j_common_ptr>(&cinfo), "cannot allocate the image");
    const auto w = static_cast<std::int32_t>(cinfo.output_width);
    const auto h = static_cast<std::int32_t>(cinfo.output_height);
    const auto stride = static_cast<std::size_t>(DibStride(w, grey ? 8 : 24));
    std::uint8_t* bits0 = DibBits(d.block.get());
    std::uint8_t* cmykRow = d.cmykRow.get();
    // The APP14 marker says which CMYK convention is used.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        std::uint8_t* row = bits0 + stride * (h - 1 - static_cast<std::int32_t>(y));
        JSAMPROW target = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) CmykToBgr(cmykRow, row, w, inverted);
        if ((y & 255) == 0)
            ReportProgress(progress, static_cast<int>(100 * y / cinfo.output_height));
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Compressed bytes appended to a vector in chunks of the destination's own buffer.
struct VectorDestination {
    jpeg_destination_mgr base{};
    std::vector<std::uint8_t>* out = nullptr;
    bool outOfMemory = false;
    std::uint8_t buffer[65536];
};

VectorDestination* Destination(j_compress_ptr cinfo) {
    return reinterpret_cast<VectorDestination*>(cinfo->dest);
}
void Append(VectorDestination* d, std::size_t n) {
    // An exception must not pass through libjpeg's frames: the failure is noted instead.
    try {
        if (!d->outOfMemory) d->out->insert(d->out->end(), d->buffer, d->buffer + n);
    } catch (const std::bad_alloc&) {
        d->outOfMemory = true;
    }
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = sizeof d->buffer;
}
void InitDestination(j_compress_ptr cinfo) { Append(Destination(cinfo), 0); }
boolean EmptyDestination(j_compress_ptr cinfo) {
    Append(Destination(cinfo), sizeof Destination(cinfo)->buffer);
    return TRUE;
}
void TermDestination(j_compress_ptr cinfo) {
    VectorDestination* d = Destination(cinfo);
    Append(d, sizeof d->buffer - d->base.free_in_buffer);
}

// A compressor writing to `out`, released with its destination.
struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    VectorDestination dest;

    explicit Compressor(std::vector<std::uint8_t>& out) {
        cinfo.err = &err.base;
        InitErrors(err);
        dest.out = &out;
        dest.base.init_destination = InitDestination;
        dest.base.empty_output_buffer = EmptyDestination;
        dest.base.term_destination = TermDestination;
    }
    ~Compressor() { jpeg_destroy_compress(&cinfo); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// The encoding itself; holds the setjmp point, so nothing here has a destructor.
bool Encode(Compressor& c, const std::uint8_t* dib24, int quality, ProgressSink* progress) {
    jpeg_compress_struct& cinfo = c.cinfo;
    if (setjmp(c.err.jump)) return false;
    jpeg_create_compress(&cinfo);
    cinfo.dest = &c.dest.base;
    const std::int32_t w = DibWidth(dib24), h = DibHeight(dib24);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    const std::uint8_t* bits = DibBits(dib24);
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION y = cinfo.next_scanline;
        JSAMPROW row =
            const_cast<std::uint8_t*>(bits + stride * (h - 1 - static_cast<std::int32_t>(y)));
        jpeg_write_scanlines(&cinfo, &row, 1);
        if ((y & 255) == 0)
            ReportProgress(progress, static_cast<int>(100 * y / cinfo.image_height));
    }
    jpeg_finish_compress(&cinfo);
    if (c.dest.outOfMemory) FailWith(reinterpret_cast<j_common_ptr>(&cinfo), "out of memory");
    return true;
}

}  // namespace

DibPtr LoadJpegMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                      Failure* failure) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return codec::Refuse(failure, "JPEG: no start-of-image marker");
    Decompressor d;
    if (!Decode(d, data, size, progress, failure))
        return codec::Refuse(failure, std::string("JPEG: ") + d.err.message);
    return std::move(d.block);
}

bool EncodeJpeg(const std::uint8_t* dib, int quality, std::vector<std::uint8_t>& out,
                ProgressSink* progress, Failure* failure) {
    if (!dib) return Fail(failure, "JPEG: no image");
    DibPtr converted;
    if (DibBitCount(dib) != 24 || DibHeader(dib).biHeight < 0) {
        converted = codec::To24Bit(dib);
        if (!converted) return Fail(failure, "JPEG: cannot convert the image to 24 bits");
    }
    const std::uint8_t* src = converted ? converted.get() : dib;
    if (DibWidth(src) > JPEG_MAX_DIMENSION || DibHeight(src) > JPEG_MAX_DIMENSION)
        return Fail(failure, "JPEG: " + std::to_string(DibWidth(src)) + " x " +
                                 std::to_string(DibHeight(src)) + " pixels cannot be written");
    quality = quality < 0 ? 0 : quality > 100 ? 100 : quality;
    const std::size_t base = out.size();
    auto compressor = std::make_unique<Compressor>(out);  // its buffer is too big for the stack
    if (!Encode(*compressor, src, quality, progress)) {
        out.resize(base);
        return Fail(failure, std::string("JPEG: ") + compressor->err.message);
    }
    return true;
}

}  // namespace mirabel
