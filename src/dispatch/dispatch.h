// Import and export dispatch: which reader fills a picture and which writer produces a file,
// chosen by the file name's extension (the text after the last ".", upper-cased). The tables are
// lists of rows; format libraries add theirs with the Register calls from their own registration
// function, which the application calls at start. A later row for an extension takes precedence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "model/picture.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

// A reader or writer function of a row, taken with or without the Failure* that receives the
// reason of a failure as its last parameter; called with one, it passes it on when it can.
template <typename... Args>
class RowFunction {
public:
    using Plain = bool (*)(Args...);
    using WithReason = bool (*)(Args..., Failure*);

    RowFunction() = default;
    RowFunction(std::nullptr_t) {}
    // A function or a captureless lambda of either form.
    template <typename F>
    requires(std::is_convertible_v<F, WithReason> || std::is_convertible_v<F, Plain>)
        RowFunction(F f) {
        if constexpr (std::is_convertible_v<F, WithReason>)
            withReason_ = f;
        else
            plain_ = f;
    }

    explicit operator bool() const { return withReason_ || plain_; }
    bool operator()(Args... args, Failure* failure = nullptr) const {
        return withReason_ ? withReason_(args..., failure) : plain_(args...);
    }

private:
    WithReason withReason_ = nullptr;
    Plain plain_ = nullptr;
};

// Appends the file's images as objects and sets the canvas; false on failure (objects already
// appended stay).
using PictureReader = RowFunction<const std::string&, CPicture&, ProgressSink*>;

struct PictureReaderRow {
    std::vector<std::string> extensions;  // upper-case, without the dot
    PictureReader read = nullptr;
    // Opening a document renames the loaded objects and shows the first one unless the format
    // records names (native files) or visibility (native files, layered PSD).
    bool renameObjects = true;
    bool showFirstObject = true;
};

// Writes the picture; flags and hot spot as the export options give them.
using PictureWriter =
    RowFunction<const CPicture&, const std::string&, std::uint32_t, Point, ProgressSink*>;

struct PictureWriterRow {
    std::vector<std::string> extensions;
    PictureWriter write = nullptr;
};

// Loads one image for the browse dialog's preview: no progress, the file's own depth.
using PreviewReader = bool (*)(const std::string& path, CPicture& picture);

struct PreviewReaderRow {
    std::vector<std::string> extensions;
    PreviewReader read = nullptr;
};

void RegisterPictureReader(PictureReaderRow row);
void RegisterPictureWriter(PictureWriterRow row);
void RegisterPreviewReader(PreviewReaderRow row);

// The row for a path's extension, or null when no row names it.
const PictureReaderRow* FindPictureReader(const std::string& path);
const PictureWriterRow* FindPictureWriter(const std::string& path);

// What the reader's row says about the objects it loaded.
struct LoadOutcome {
    bool renameObjects = true;
    bool showFirstObject = true;
};

// Fills a reset picture from a file by the reader of its extension; an unknown extension fails.
// failure, when given, receives the reader's reason (empty when the reader gives none).
bool LoadImageFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                   LoadOutcome* outcome = nullptr, Failure* failure = nullptr);

// LoadImageFile as opening a document does it: afterwards every object is renamed with the
// picture's naming counter and the first one is made visible, unless the row keeps them.
bool OpenImageFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                   Failure* failure = nullptr);

// The single-image path of the codec formats: the block becomes one hidden object at (0, 0),
// converted to 32 bits when it has another depth, named by the naming counter; the canvas takes
// its size and the GIF indices become 0. False for a null block, or for a failed conversion
// with its reason in failure when given.
bool AppendSingleImage(CPicture& picture, DibPtr dib, Failure* failure = nullptr);
DibPtr Rgb24ToRgba32(const std::uint8_t* dib24);

// Empties the picture and loads one image for a preview; false when nothing was loaded.
bool LoadPreviewImage(CPicture& picture, const std::string& path);

// The opaque export canvas: the picture drawn at zoom 1 onto its canvas filled with the
// background colour (0x00BBGGRR). Null when the canvas is empty or too large.
DibPtr ExportCanvas(const CPicture& picture, std::uint32_t backgroundColor);

// Writes through the writer row of the extension, or else through the codec library: the export
// canvas converted to 24 bits, palettised when it has at most 256 colours, with the flags.
bool SaveWithCodec(const CPicture& picture, const std::string& path, std::uint32_t flags,
                   Point hotSpot, ProgressSink* progress, std::uint32_t backgroundColor,
                   Failure* failure = nullptr);

// The same for a picture that is not used afterwards (the command line's last step): the pixels
// of a sole opaque object covering the canvas are taken out of it and brought to 24 bits where
// they lie instead of being copied, and a drawn canvas is narrowed where it lies. The bytes
// written are the same; the picture's pixels are gone.
bool SaveWithCodec(CPicture&& picture, const std::string& path, std::uint32_t flags, Point hotSpot,
                   ProgressSink* progress, std::uint32_t backgroundColor,
                   Failure* failure = nullptr);

// BMP colour modes of the export options.
enum class BmpColors : int {
    k256Colors = 0,
    k16Colors = 1,
    kBlackWhite = 2,
    kHighColors = 3,
    kTrueColors = 4,
    k16Grays = 5,
    k256Grays = 6,
};
// The export canvas reduced as the mode says (the same reduction the options preview shows).
DibPtr ReduceForBmp(const std::uint8_t* canvas, BmpColors mode);
bool SaveBmp(const CPicture& picture, const std::string& path, BmpColors mode,
             ProgressSink* progress, std::uint32_t backgroundColor, Failure* failure = nullptr);
// SaveBmp for a picture that is not used afterwards, as the SaveWithCodec above.
bool SaveBmp(CPicture&& picture, const std::string& path, BmpColors mode, ProgressSink* progress,
             std::uint32_t backgroundColor, Failure* failure = nullptr);

}  // namespace mirabel
