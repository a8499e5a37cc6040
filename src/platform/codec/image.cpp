// CImage: the loader chosen by the caller, the writer chosen by the target's extension, and the
// replace-only-after-success file handling every writer shares.
#include "platform/codec/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/codec/codec.h"

namespace mirabel {

namespace {

using Decoder = DibPtr (*)(const std::uint8_t*, std::size_t, ProgressSink*);

DibPtr LoadWith(Decoder decode, const std::string& path, ProgressSink* progress) {
    std::vector<std::uint8_t> bytes;
    if (!codec::ReadWholeFile(path, bytes)) return nullptr;
    ReportProgress(progress, 0);
    DibPtr dib = decode(bytes.data(), bytes.size(), progress);
    if (dib) ReportProgress(progress, 100);
    return dib;
}

// A new file beside `path` that only this process knows; -1 when none can be made.
int CreateTempBeside(const std::string& path, std::string& tempPath) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<char> templ;
    // The template ends in the six placeholder characters mkstemp replaces.
    const std::string pattern = dir + "." + name + "." + std::string(6, 'X');
    templ.assign(pattern.begin(), pattern.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) return -1;
    tempPath = templ.data();
    // A replaced file keeps its permissions; a new one gets the usual ones rather than
    // mkstemp's owner-only mode.
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

bool FinishReplacing(bool ok, const std::string& tempPath, const std::string& path) {
    if (ok && std::rename(tempPath.c_str(), path.c_str()) == 0) return true;
    std::remove(tempPath.c_str());
    return false;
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

bool WriteFileReplacing(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    std::string temp;
    const int fd = CreateTempBeside(path, temp);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (::close(fd) != 0) ok = false;
    return FinishReplacing(ok, temp, path);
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
        std::string temp;
        const int fd = CreateTempBeside(path, temp);
        if (fd < 0) return 0;
        const bool ok = WriteTiffToFd(fd, dib, flags, progress);
        if (!FinishReplacing(ok, temp, path)) return 0;
        ReportProgress(progress, 100);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    bool ok = false;
    if (ext == "BMP" || ext == "DIB") ok = EncodeBmp(dib, bytes, progress);
    else if (ext == "JPG" || ext == "JPEG") ok = EncodeJpeg(dib, static_cast<int>(flags), bytes, progress);
    else if (ext == "PNG") ok = EncodePng(dib, bytes, progress);
    else if (ext == "PCX") ok = EncodePcx(dib, bytes, progress);
    else if (ext == "TGA") ok = EncodeTga(dib, flags, bytes, progress);
    if (!ok) return 0;
    if (!WriteFileReplacing(path, bytes.data(), bytes.size())) return 0;
    ReportProgress(progress, 100);
    return 1;
}

}  // namespace mirabel
