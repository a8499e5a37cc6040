// CImage: the loader chosen by the caller, the writer chosen by the target's extension, and the
// replace-only-after-success file handling every writer shares.
#include "platform/codec/image.h"

#include <unistd.h>

#include <cctype>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

using Decoder = DibPtr (*)(const std::uint8_t*, std::size_t, ProgressSink*);

DibPtr LoadWith(Decoder decode, const std::string& path, ProgressSink* progress) {
    const auto read = [&](const std::uint8_t* data, std::size_t size) {
        ReportProgress(progress, 0);
        DibPtr dib = decode(data, size, progress);
        if (dib) ReportProgress(progress, 100);
        return dib;
    };
    // No supported file of an image within the pixel limit needs more than 2 GiB.
    return ReadFileWith(path, read, nullptr, std::uint64_t{2} << 30);
}

}  // namespace

std::string UpperExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

DibPtr CImage::LoadBmpFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadBmpMemory, path, progress);
}
DibPtr CImage::LoadJPGFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadJpegMemory, path, progress);
}
DibPtr CImage::LoadPNGFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPngMemory, path, progress);
}
DibPtr CImage::LoadPCXFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPcxMemory, path, progress);
}
DibPtr CImage::LoadTGAFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadTgaMemory, path, progress);
}
DibPtr CImage::LoadTIFFFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadTiffMemory, path, progress);
}
DibPtr CImage::LoadPSDFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPsdCompositeMemory, path, progress);
}

int CImage::SaveImageFile(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
                          ProgressSink* progress) {
    if (!dib) return 0;
    const std::string ext = UpperExtension(path);
    ReportProgress(progress, 0);
    if (ext == "TIF" || ext == "TIFF") {
        ReplacingFile file(path);
        if (!file.IsOpen()) return 0;
        // The TIFF writer closes the descriptor it is given; the file keeps its own for the
        // sync and rename.
        const int fd = ::dup(file.Descriptor());
        if (fd < 0) return 0;
        if (!WriteTiffToFd(fd, dib, flags, progress) || !file.Commit()) return 0;
        ReportProgress(progress, 100);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    bool ok = false;
    if (ext == "BMP" || ext == "DIB")
        ok = EncodeBmp(dib, bytes, progress);
    else if (ext == "JPG" || ext == "JPEG")
        ok = EncodeJpeg(dib, static_cast<int>(flags), bytes, progress);
    else if (ext == "PNG")
        ok = EncodePng(dib, bytes, progress);
    else if (ext == "PCX")
        ok = EncodePcx(dib, bytes, progress);
    else if (ext == "TGA")
        ok = EncodeTga(dib, flags, bytes, progress);
    if (!ok) return 0;
    if (!WriteFileReplacing(path, bytes.data(), bytes.size())) return 0;
    ReportProgress(progress, 100);
    return 1;
}

}  // namespace mirabel
