// JPEG through libjpeg-turbo. Colour files read as 24 bits, greyscale files as 8-bit grey, CMYK
// files are converted to 24 bits. Writing takes any depth and encodes 24-bit colour.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/codec/codec.h"

namespace mirabel {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void OnMessage(j_common_ptr) {}

// Progressive files may hold any number of scans, each a full pass over the coefficients; real
// encoders write about a dozen. A file with more is refused rather than decoded for minutes.
constexpr int kMaxScans = 500;
void LimitScans(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) OnError(cinfo);
}

// The decoding itself, free of objects with destructors so that the error jump is safe.
// Returns a malloc'd block or null.
std::uint8_t* Decode(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::uint8_t* volatile block = nullptr;
    std::uint8_t* volatile cmykRow = nullptr;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(block);
        std::free(cmykRow);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr scanLimit{};
    scanLimit.progress_monitor = LimitScans;
    cinfo.progress = &scanLimit;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Refused before the decoder allocates its buffers for the image.
    if (std::uint64_t{cinfo.image_width} * cinfo.image_height >
        static_cast<std::uint64_t>(kMaxImagePixels)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const auto w = static_cast<std::int32_t>(cinfo.output_width);
    const auto h = static_cast<std::int32_t>(cinfo.output_height);
    const int bits = grey ? 8 : 24;
    block = (grey ? codec::CreatePalettised(w, h, 8) : CreateDib(w, h, 24, 0)).release();
    if (!block) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    if (grey) codec::FillGreyTable(DibColorTable(block), 256);
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    std::uint8_t* bits0 = DibBits(block);
    if (cmyk) cmykRow = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(w) * 4));
    if (cmyk && !cmykRow) OnError(reinterpret_cast<j_common_ptr>(&cinfo));
    // Adobe files store CMYK inverted; the APP14 marker says which convention is used.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        std::uint8_t* row = bits0 + stride * (h - 1 - static_cast<std::int32_t>(y));
        JSAMPROW target = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) {
            for (std::int32_t x = 0; x < w; ++x) {
                unsigned c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2],
                         k = cmykRow[4 * x + 3];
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
        if ((y & 255) == 0)
            ReportProgress(progress, static_cast<int>(100 * y / cinfo.output_height));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(cmykRow);
    return block;
}

bool Encode(const std::uint8_t* dib24, int quality, unsigned char** outBuffer,
            unsigned long* outSize, ProgressSink* progress) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, outBuffer, outSize);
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
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

DibPtr LoadJpegMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    return DibPtr(Decode(data, size, progress));
}

bool EncodeJpeg(const std::uint8_t* dib, int quality, std::vector<std::uint8_t>& out,
                ProgressSink* progress) {
    if (!dib) return false;
    DibPtr converted;
    if (DibBitCount(dib) != 24 || DibHeader(dib).biHeight < 0) {
        converted = codec::To24Bit(dib);
        if (!converted) return false;
    }
    const std::uint8_t* src = converted ? converted.get() : dib;
    if (DibWidth(src) > JPEG_MAX_DIMENSION || DibHeight(src) > JPEG_MAX_DIMENSION) return false;
    quality = quality < 0 ? 0 : quality > 100 ? 100 : quality;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(src, quality, &buffer, &size, progress);
    if (ok) out.insert(out.end(), buffer, buffer + size);
    std::free(buffer);
    return ok;
}

}  // namespace mirabel
