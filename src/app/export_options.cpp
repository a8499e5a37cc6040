/*
 * Turns settings into export options and sends a picture to the writer chosen by its path's
 * extension. Both ExportPicture overloads end in one template, which keeps track of whether the
 * picture may be consumed. Extensions are compared in upper case, so the case of the file name
 * does not matter.
 */
#include "app/export_options.h"

#include <algorithm>
#include <utility>

#include "formats/native_format.h"
#include "platform/codec/image.h"

namespace mirabel {

ExportOptions ExportOptionsFromSettings(const AppSettings& settings) {
    ExportOptions o;
    // Keeps the three colour bytes and clears the top one: 0xFF123456 becomes 0x00123456.
    o.backgroundColor = static_cast<std::uint32_t>(settings.DefaultBackgroundColor) & 0x00FFFFFFu;
    o.jpgQuality = settings.JPGQuality;
    o.tiffEncodeMode = static_cast<std::uint32_t>(settings.TIFFEncodeMode);
    o.tgaEncodingRle = settings.TGAEncodingRLE != 0;
    o.bottomUpOrientation = settings.BottomUpOrientation != 0;
    o.interlace = settings.Interlace != 0;
    return o;
}

// The meaning of the result depends on the extension: for TGA, RLE together with bottom-up gives 1
// | 2 = 3, while for JPG a 3 would be the quality.
std::uint32_t ExportFlagsFor(const std::string& path, const ExportOptions& options) {
    const std::string ext = UpperExtension(path);
    if (ext == "JPG" || ext == "JPEG") return static_cast<std::uint32_t>(options.jpgQuality);
    if (ext == "TIF" || ext == "TIFF") return options.tiffEncodeMode;
    if (ext == "TGA")
        return (options.tgaEncodingRle ? 1u : 0u) | (options.bottomUpOrientation ? 2u : 0u);
    if (ext == "GIF") return options.interlace ? 1u : 0u;
    return 85;
}

// A given hot spot is returned as it is, without fitting. Otherwise a 32x32 canvas gives (1, 8), a
// 5x4 one (1, 3) and a 1x1 one (0, 0); the inner max keeps an empty canvas from giving -1.
Point HotSpotFor(const CPicture& picture, const ExportOptions& options) {
    if (options.hotSpotGiven) return options.hotSpot;
    return {std::min(1, std::max(0, picture.canvasWidth - 1)),
            std::min(8, std::max(0, picture.canvasHeight - 1))};
}

namespace {

// Both kinds of picture go the same way; only the BMP and codec writers use a picture up.
template <typename Picture>
bool Export(Picture&& picture, const std::string& path, const ExportOptions& options,
            ProgressSink* progress, Failure* failure) {
    const std::string ext = UpperExtension(path);
    if (ext == "MRB") return WritePictureFile(path, picture, progress, failure);
    if (ext == "BMP" || ext == "DIB")
        return SaveBmp(std::forward<Picture>(picture), path, options.bmpColors, progress,
                       options.backgroundColor, failure);
    // Worked out before the call below, because forwarding may move the picture away while the
    // other arguments are still being evaluated.
    const Point hotSpot = HotSpotFor(picture, options);
    return SaveWithCodec(std::forward<Picture>(picture), path, ExportFlagsFor(path, options),
                         hotSpot, progress, options.backgroundColor, failure);
}

}  // namespace

bool ExportPicture(const CPicture& picture, const std::string& path, const ExportOptions& options,
                   ProgressSink* progress, Failure* failure) {
    return Export(picture, path, options, progress, failure);
}

bool ExportPicture(CPicture&& picture, const std::string& path, const ExportOptions& options,
                   ProgressSink* progress, Failure* failure) {
    // std::move makes the template deduce a plain CPicture, so its std::forward passes on an
    // rvalue; the overload above deduces a const reference and leaves the caller's picture intact.
    return Export(std::move(picture), path, options, progress, failure);
}

}  // namespace mirabel
