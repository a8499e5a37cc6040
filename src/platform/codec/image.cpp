// CImage: the loader chosen by the caller, the writer chosen by the target's extension, and the
// replace-only-after-success file handling every writer shares.
#include "platform/codec/image.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/io/file_io.h"
#include "platform/services/out_of_memory.h"

namespace mirabel {

namespace {

using Decoder = DibPtr (*)(const std::uint8_t*, std::size_t, ProgressSink*, Failure*);

// "cannot open: " + what errno says, or a general word when the call set none (a folder, a file
// too large to hold).
std::string SystemReason(const char* what) {
    // errno is read here, so call this straight after the failing call, before anything else can
    // change it.
    return std::string(what) + (errno ? std::strerror(errno) : "not a readable regular file");
}

// The decoder runs inside the read callback, while the file's bytes are at hand, and the block it
// returns is passed back out as the result. The caller picks the decoder and the path's extension
// is not looked at, so a PNG file given to LoadJPGFile fails on its missing start-of-image marker.
DibPtr LoadWith(Decoder decode, const std::string& path, ProgressSink* progress, Failure* failure) {
    const auto read = [&](const std::uint8_t* data, std::size_t size) {
        ReportProgress(progress, 0);
        DibPtr dib = decode(data, size, progress, failure);
        // A failed decode leaves the progress where it stopped, so 100 is reported only when there
        // is an image.
        if (dib) ReportProgress(progress, 100);
        return dib;
    };
    // No supported file of an image within the pixel limit needs more than 2 GiB.
    return FailOnAllocation(
        failure, [&] { return ReadFileWith(path, read, failure, std::uint64_t{2} << 30); });
}

// Writes the encoded bytes over path through a temporary file.
bool WriteReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    Failure* failure) {
    ReplacingFile file(path);
    if (!file.IsOpen()) return Fail(failure, file.Reason());
    // Cleared so that a write that fails without setting errno gets the general words, not the
    // reason of some earlier call.
    errno = 0;
    if (!file.Write(bytes.data(), bytes.size()))
        return Fail(failure, SystemReason("cannot write: "));
    // The target is replaced only by Commit. Each earlier return leaves the existing file as it
    // was.
    return file.Commit() || Fail(failure, file.Reason());
}

bool SaveTiff(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
              ProgressSink* progress, Failure* failure) {
    ReplacingFile file(path);
    if (!file.IsOpen()) return Fail(failure, file.Reason());
    // The TIFF writer closes the descriptor it is given; the file keeps its own for the sync and
    // rename.
    const int fd = ::dup(file.Descriptor());
    // No descriptor was made in this case, so there is nothing to close.
    if (fd < 0) return Fail(failure, SystemReason("cannot create: "));
    // The writer has closed fd even when it fails, so it must not be closed again here. The reason
    // was already handed to the writer's `failure`.
    if (!WriteTiffToFd(fd, dib, flags, progress, failure)) return false;
    return file.Commit() || Fail(failure, file.Reason());
}

// BMP goes into the file a row at a time, without a copy of the image in memory.
bool SaveBmpFile(const std::string& path, const std::uint8_t* dib, ProgressSink* progress,
                 Failure* failure, bool trueColour = false) {
    ReplacingFile file(path);
    if (!file.IsOpen()) return Fail(failure, file.Reason());
    if (!file.Stream()) return Fail(failure, SystemReason("cannot write: "));
    errno = 0;
    // The sink records the reason itself, while errno still belongs to the failed write, and its
    // false result stops the writer. It refers to `file` and `failure` by reference, so it must
    // not outlive this call.
    const ByteSink sink = [&](const std::uint8_t* data, std::size_t size) {
        return file.Write(data, size) || Fail(failure, SystemReason("cannot write: "));
    };
    // With trueColour set the block must be 32-bit, because its rows are converted on the way out.
    // Otherwise the block is written at its own depth.
    if (!(trueColour ? WriteTrueColourBmp(dib, sink, progress, failure)
                     : WriteBmp(dib, sink, progress, failure)))
        return false;
    return file.Commit() || Fail(failure, file.Reason());
}

// The comparisons are case-sensitive, so `ext` must already be upper case, as UpperExtension
// returns it. "png" would fall through to the refusal at the end.
bool Encode(const std::string& ext, const std::uint8_t* dib, std::uint32_t flags,
            std::vector<std::uint8_t>& bytes, ProgressSink* progress, Failure* failure) {
    if (ext == "BMP" || ext == "DIB") return EncodeBmp(dib, bytes, progress, failure);
    // Here flags is the JPEG quality. A huge value such as 0xFFFFFFFF turns into -1 in the cast,
    // and EncodeJpeg clamps that to 0.
    if (ext == "JPG" || ext == "JPEG")
        return EncodeJpeg(dib, static_cast<int>(flags), bytes, progress, failure);
    if (ext == "PNG") return EncodePng(dib, bytes, progress, failure);
    if (ext == "PCX") return EncodePcx(dib, bytes, progress, failure);
    if (ext == "TGA") return EncodeTga(dib, flags, bytes, progress, failure);
    // A path without an extension also ends here, with an empty name between the quotes.
    return Fail(failure, "no writer for the extension \"" + ext + "\"");
}

}  // namespace

bool SaveTrueColourBmp(const std::string& path, const std::uint8_t* dib32, ProgressSink* progress,
                       Failure* failure) {
    return FailOnAllocation(failure, [&] {
        ReportProgress(progress, 0);
        // SaveBmpFile has already recorded why it failed, so only the result is passed on.
        if (!SaveBmpFile(path, dib32, progress, failure, true)) return false;
        ReportProgress(progress, 100);
        return true;
    });
}

std::string UpperExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "/scans.d/page" has no extension,
    // while "/scans.d/page.tif" gives "TIF".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

DibPtr CImage::LoadBmpFile(const std::string& path, ProgressSink* progress) {
    // With a null `failure` the reason is dropped, and the null block is the only sign that
    // loading failed. The other short forms work the same way.
    return LoadWith(LoadBmpMemory, path, progress, nullptr);
}
DibPtr CImage::LoadBmpFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadBmpMemory, path, progress, failure);
}
DibPtr CImage::LoadJPGFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadJpegMemory, path, progress, nullptr);
}
DibPtr CImage::LoadJPGFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadJpegMemory, path, progress, failure);
}
DibPtr CImage::LoadPNGFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPngMemory, path, progress, nullptr);
}
DibPtr CImage::LoadPNGFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadPngMemory, path, progress, failure);
}
DibPtr CImage::LoadPCXFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPcxMemory, path, progress, nullptr);
}
DibPtr CImage::LoadPCXFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadPcxMemory, path, progress, failure);
}
DibPtr CImage::LoadTGAFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadTgaMemory, path, progress, nullptr);
}
DibPtr CImage::LoadTGAFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadTgaMemory, path, progress, failure);
}
DibPtr CImage::LoadTIFFFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadTiffMemory, path, progress, nullptr);
}
DibPtr CImage::LoadTIFFFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadTiffMemory, path, progress, failure);
}
DibPtr CImage::LoadPSDFile(const std::string& path, ProgressSink* progress) {
    return LoadWith(LoadPsdCompositeMemory, path, progress, nullptr);
}
DibPtr CImage::LoadPSDFile(const std::string& path, ProgressSink* progress, Failure* failure) {
    return LoadWith(LoadPsdCompositeMemory, path, progress, failure);
}

int CImage::SaveImageFile(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
                          ProgressSink* progress) {
    return SaveImageFile(path, dib, flags, progress, nullptr);
}

int CImage::SaveImageFile(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
                          ProgressSink* progress, Failure* failure) {
    // Checked before any file is opened, so a null block cannot disturb an existing target. The
    // comma expression records the reason and then yields the int 0.
    if (!dib) return Fail(failure, "no image to save"), 0;
    return FailOnAllocation(failure, [&] {
        const std::string ext = UpperExtension(path);
        ReportProgress(progress, 0);
        // TIFF and BMP are written straight into the temporary file, so they branch off before the
        // formats that are encoded in memory.
        if (ext == "TIF" || ext == "TIFF") {
            if (!SaveTiff(path, dib, flags, progress, failure)) return 0;
            ReportProgress(progress, 100);
            return 1;
        }
        if (ext == "BMP" || ext == "DIB") {
            if (!SaveBmpFile(path, dib, progress, failure)) return 0;
            ReportProgress(progress, 100);
            return 1;
        }
        // The remaining formats are encoded completely before WriteReplacing opens a file. An
        // unknown extension or an encoder failure therefore returns without creating a temporary
        // file.
        std::vector<std::uint8_t> bytes;
        if (!Encode(ext, dib, flags, bytes, progress, failure)) return 0;
        if (!WriteReplacing(path, bytes, failure)) return 0;
        // Reported after the commit, so 100 means that the target has been replaced, not just that
        // encoding is done.
        ReportProgress(progress, 100);
        return 1;
    });
}

}  // namespace mirabel
