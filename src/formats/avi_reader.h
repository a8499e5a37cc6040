// AVI frame import: our own probe of the RIFF header gives the canvas size and the frame count;
// FFmpeg supplies the frames, stream by stream in file order, every frame of every video stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/picture.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

struct AviHeaderInfo {
    std::uint32_t width = 0, height = 0, totalFrames = 0;
};

// The probe: "RIFF", length, "AVI ", "LIST", length, "hdrl", "avih", length, then the 56-byte
// main header of which total frames, width and height are kept.
bool ProbeAviHeader(const std::uint8_t* data, std::size_t size, AviHeaderInfo& info,
                    Failure* failure = nullptr);

class CAviReader {
public:
    CAviReader();
    ~CAviReader();
    CAviReader(const CAviReader&) = delete;
    CAviReader& operator=(const CAviReader&) = delete;

    bool ReadHeader(const std::string& path, Failure* failure = nullptr);
    // Opens the file for frame decoding; OpenMemory decodes from bytes kept by the reader.
    bool Open(const std::string& path);
    bool OpenMemory(const std::uint8_t* data, std::size_t size, Failure* failure = nullptr);
    // Starts on the first video stream (rate and scale from it); false without one.
    bool OpenFirstStream();
    // The next frame as a new 32-bit block with alpha 255 (top-down coordinates over bottom-up
    // rows), moving on to the next video stream when one ends; null at the end of the last.
    DibPtr GetNextFrame();
    void Close();

    std::uint32_t Width() const { return header_.width; }
    std::uint32_t Height() const { return header_.height; }
    std::uint32_t TotalFrames() const { return header_.totalFrames; }
    std::uint32_t Rate() const { return rate_; }
    std::uint32_t Scale() const { return scale_; }
    std::int32_t StreamIndex() const { return streamIndex_; }
    std::int32_t FrameIndex() const { return frameIndex_; }
    // scale x 100 / rate rounded half up, a rate of 0 taken as 1, clamped to 0..65535.
    std::uint32_t FrameDelay() const;

    struct Impl;

private:
    bool OpenStream(int videoIndex);

    AviHeaderInfo header_;
    std::uint32_t rate_ = 0, scale_ = 0;
    std::int32_t frameIndex_ = -1, streamIndex_ = -1;
    std::unique_ptr<Impl> impl_;
};

// Fills the picture: canvas from the header, one hidden object at (0, 0) per frame of every
// video stream, frameDelay from the stream read last. False when the probe or opening fails.
bool ReadAviFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                 Failure* failure = nullptr);
bool ReadAviMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                   ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel
