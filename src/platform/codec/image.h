// The image codec library's one class: construct, make one call, destroy. Loaders return a new
// PackedDib of the file's depth (null on failure); SaveImageFile writes the format named by the
// path's extension and returns non-zero on success. Each call also comes with a last Failure*
// that receives the reason when it fails ("cannot open: No such file or directory",
// "BMP: width 0"); the forms without it stay, so that pointers to them keep their type.
#pragma once

#include <cstdint>
#include <string>

#include "dib/dib.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

class CImage {
public:
    DibPtr LoadBmpFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadBmpFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadJPGFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadJPGFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadPNGFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadPNGFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadPCXFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadPCXFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadTGAFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadTGAFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadTIFFFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadTIFFFile(const std::string& path, ProgressSink* progress, Failure* failure);
    DibPtr LoadPSDFile(const std::string& path, ProgressSink* progress);
    DibPtr LoadPSDFile(const std::string& path, ProgressSink* progress, Failure* failure);

    // flags: JPG quality, TIFF compression code, TGA bits (RLE 1, bottom-up 2), 85 otherwise.
    // The file is written beside the target under a temporary name and renamed over it only
    // after a complete write, so a failure leaves any existing file untouched.
    int SaveImageFile(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
                      ProgressSink* progress);
    int SaveImageFile(const std::string& path, const std::uint8_t* dib, std::uint32_t flags,
                      ProgressSink* progress, Failure* failure);
};

// A 32-bit block saved as a 24-bit BMP whatever the path's extension, converted a row at a time
// on its way into the file: the bytes of converting it to 24 bits and saving that, without the
// converted copy in memory.
bool SaveTrueColourBmp(const std::string& path, const std::uint8_t* dib32, ProgressSink* progress,
                       Failure* failure = nullptr);

// The text after the last "." of the file name, upper-cased; empty when there is none.
std::string UpperExtension(const std::string& path);

}  // namespace mirabel
