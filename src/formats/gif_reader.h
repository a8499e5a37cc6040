// GIF87a and GIF89a reading: the block parser and an LZW decoder with a fixed 4096-entry string
// table. Each image of the file becomes one object placed where the file places it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/image_object.h"
#include "model/picture.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/load_limits.h"
#include "platform/io/file_io.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

class CGifReader {
public:
    // Reads the whole file; true when it starts with a valid header and any announced global
    // colour table is complete. failure, when given, receives the reason of a failed open and
    // of an image that exceeds the limits; it must outlive the reader's use.
    bool Open(const std::string& path, Failure* failure = nullptr);
    // The same on bytes in memory (copied).
    bool OpenMemory(const std::uint8_t* data, std::size_t size, Failure* failure = nullptr);

    // Parses blocks until an image has been decoded (true) or the input ends or is invalid
    // (false). A corrupt image also returns true, with no object. preview false gives a 32-bit
    // object with the transparent index honoured; preview true an 8-bit block with the table.
    bool ReadNextImage(RefPtr<CImageObject>& object, std::uint8_t& controlFlags,
                       std::uint8_t& imageFlags, std::uint16_t& delay, int& transparentIndex,
                       bool preview, ProgressSink* progress);

    // With true, the images after the first that decodes are checked against the limits and
    // skipped without decoding: ReadNextImage gives them no object. For loads whose result is
    // only drawn, where the later images stay hidden.
    void SetDecodeFirstImageOnly(bool only) { firstOnly_ = only; }

    int Version() const { return version_; }  // 1: GIF87a, 2: GIF89a
    std::uint16_t ScreenWidth() const { return screenWidth_; }
    std::uint16_t ScreenHeight() const { return screenHeight_; }
    std::uint8_t BackgroundIndex() const { return background_; }
    int GlobalTableEntries() const { return globalEntries_; }
    // True once an image asked for more pixels than the limits or the data allow; the load
    // then fails as a whole.
    bool LimitExceeded() const { return limitExceeded_; }

private:
    struct ImageDescriptor;

    bool ParseHeader();
    bool SkipSubBlocks();
    bool ReadExtension(std::uint8_t& controlFlags, std::uint16_t& delay, int& transparentIndex);
    bool ReadDescriptor(ImageDescriptor& d);
    bool ClaimPixels(const ImageDescriptor& d);
    bool DecodeImage(RefPtr<CImageObject>& object, std::uint8_t controlFlags, int transparentIndex,
                     bool preview, std::uint8_t& imageFlags);
    bool Refuse(const std::string& reason);

    FileBytes file_;
    bytes::ByteReader in_;
    Failure* failure_ = nullptr;
    int images_ = 0;  // image descriptors met so far
    int version_ = 0;
    std::uint16_t screenWidth_ = 0, screenHeight_ = 0;
    std::uint8_t background_ = 0;
    int globalEntries_ = 0;
    std::uint8_t globalTable_[256 * 3] = {};
    bytes::PixelBudget budget_;
    std::int64_t describablePool_ = 0;  // pixels the file's size can still account for
    bool limitExceeded_ = false;
    bool firstOnly_ = false;
    bool decodedOne_ = false;
};

// Fills an emptied picture from a GIF: canvas from the logical screen, the background index,
// one hidden object per image that decodes, and the first image's control settings. With
// firstImageOnly the later images are not decoded (see SetDecodeFirstImageOnly): the picture
// draws the same, for exports to single-image formats.
bool ReadGifFile(const std::string& path, CPicture& picture, ProgressSink* progress,
                 Failure* failure = nullptr, bool firstImageOnly = false);
bool ReadGifMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                   ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel
