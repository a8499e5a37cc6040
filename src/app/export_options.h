// The export options the writers take, with the defaults of the application settings. The
// command line starts from these and applies its own options; the settings record fills the same
// structure when the editor exports.
#pragma once

#include <cstdint>

#include "dib/geometry.h"
#include "dispatch/dispatch.h"
#include "platform/settings/settings.h"

namespace mirabel {

struct ExportOptions {
    std::uint32_t backgroundColor = 0xFFFFFF;      // DefaultBackgroundColor, 0x00BBGGRR
    int jpgQuality = 85;                           // JPGQuality
    std::uint32_t tiffEncodeMode = 1;              // TIFFEncodeMode
    bool tgaEncodingRle = true;                    // TGAEncodingRLE
    bool bottomUpOrientation = false;              // BottomUpOrientation
    bool interlace = false;                        // Interlace
    BmpColors bmpColors = BmpColors::kTrueColors;  // the BMP dialog opens at true colours
    bool hotSpotGiven = false;
    Point hotSpot{1, 8};
};

// The options as the settings hold them (the BMP colour mode and the hot spot are not settings).
ExportOptions ExportOptionsFromSettings(const AppSettings& settings);

// The flags word the writer of the path's extension receives: JPG quality, TIFF compression, TGA
// RLE (bit 0) and bottom-up (bit 1), GIF interlace, 85 for every other format.
std::uint32_t ExportFlagsFor(const std::string& path, const ExportOptions& options);

// The cursor hot spot for a picture: the given one, or (1, 8) lowered to fit the picture.
Point HotSpotFor(const CPicture& picture, const ExportOptions& options);

// Writes the picture through the writer the matching command uses: the native writer for MRB,
// SaveBmp for BMP and DIB, SaveWithCodec (and its rows) for everything else.
bool ExportPicture(const CPicture& picture, const std::string& path, const ExportOptions& options,
                   ProgressSink* progress, Failure* failure = nullptr);
// The same for a picture that is not used afterwards: its pixels may become the written image
// instead of being copied (the command line's export).
bool ExportPicture(CPicture&& picture, const std::string& path, const ExportOptions& options,
                   ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel
