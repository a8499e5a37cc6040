// Layered PSD files: the probe that classifies a file, the reader that turns the layers of an
// 8-bit RGB file into objects, the writer with one layer per object plus the merged image, and
// the open choice between layers and the composite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/picture.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

namespace formats {
// The readers and writers of this folder go through the shared byte layer.
using bytes::ByteReader;
using bytes::ByteWriter;
}  // namespace formats

// What the probe makes of a file; the numbers are the probe's results as they have always been
// given (0, 1, 2), and compare with them.
enum class PsdKind : int {
    NotReadable = 0,  // not a PSD file we read
    Flat = 1,         // read as one flat image
    Layered = 2,      // RGB with two or more layers
};
constexpr bool operator==(PsdKind kind, int number) { return static_cast<int>(kind) == number; }

// failure, when given, says why a file is NotReadable.
PsdKind ProbePsd(const std::string& path, Failure* failure = nullptr);
PsdKind ProbePsdMemory(const std::uint8_t* data, std::size_t size, Failure* failure = nullptr);

// Appends one object per layer that has red, green and blue channels (the first record at the
// back), with the layer's position, visibility and opacity. The picture has been emptied.
bool ReadLayeredPsd(CPicture& picture, const std::string& path, ProgressSink* progress,
                    Failure* failure = nullptr);
bool ReadLayeredPsdMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                          ProgressSink* progress, Failure* failure = nullptr);

// One layer per object (bottom first) with its name, position, visibility and transparency,
// and the merged image of the visible objects over backgroundColor (0x00BBGGRR).
bool WriteLayeredPsd(const CPicture& picture, const std::string& path,
                     std::uint32_t backgroundColor, ProgressSink* progress,
                     Failure* failure = nullptr);
bool EncodeLayeredPsd(const CPicture& picture, std::uint32_t backgroundColor,
                      std::vector<std::uint8_t>& out, ProgressSink* progress,
                      Failure* failure = nullptr);

// The two settings that govern how a layered file opens.
struct PsdOpenSettings {
    std::int32_t psdOpenFashion = 0;         // 0 layers as objects, 1 the composite image
    std::int32_t showPsdOpenFashionTip = 1;  // ask before opening
};

// Asks how to open a layered file, showing the current settings; true on OK with the
// settings changed to the user's answers.
class PsdOpenChoice {
public:
    virtual ~PsdOpenChoice() = default;
    virtual bool Ask(PsdOpenSettings& settings) = 0;
};

// The codec library's reader of a PSD file's merged image (a block of any depth, or null with
// the reason in failure when it is given).
using PsdCompositeLoader = DibPtr (*)(const std::string& path, ProgressSink* progress,
                                      Failure* failure);

enum class PsdOpenResult { Failed, Layers, Composite };

// Opens a PSD file as the import does: the probe, then the question when the tip is on and a
// choice is given (the command line passes none and uses the settings as they are), then
// either the layers or the composite as one hidden object on a canvas of its size.
PsdOpenResult OpenPsdFile(CPicture& picture, const std::string& path, PsdOpenSettings& settings,
                          PsdOpenChoice* choice, PsdCompositeLoader composite,
                          ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel
