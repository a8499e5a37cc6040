// Actions that replace pixels. Recording hands the previous block to the action, which owns
// whatever block it currently holds; the command then installs the new block in the buffer:
//     action->RecordImage(buffer, buffer->SetDib(std::move(newDib)));
#pragma once

#include <cstdint>
#include <vector>

#include "dib/dib.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "model/ref_object.h"
#include "undo/undo_action.h"

namespace mirabel {

// A buffer with the block the action holds for it.
struct RecordedImage {
    RefPtr<CPixelBuffer> buffer;
    DibPtr dib;
};

enum class ImageReplaceKind : std::uint32_t {
    TrimObjects = 0,
    Delete = 1,
    Cut = 2,
    PaintLine = 3,
    Flood = 4,
    Rotate = 5,
};

// New pixels and possibly new positions for several objects (trim, clearing the selected area,
// pencil, flood fill, rotation).
class CImageReplaceAction : public CExchangeAction {
public:
    explicit CImageReplaceAction(ImageReplaceKind kind) : kind_(kind) { InitLabel(); }
    void RecordImage(CPixelBuffer* buffer, DibPtr previous);
    void RecordPosition(CImageObject* object, Point previous);
    std::string_view Text() const override;

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Position {
        RefPtr<CImageObject> object;
        Point position;
    };
    std::vector<RecordedImage> images_;
    std::vector<Position> positions_;
    ImageReplaceKind kind_;
};

enum class ImageKind : std::uint32_t { Erase = 0, Flood = 1 };

// One buffer's pixels (eraser, flood fill).
class CImageAction : public CExchangeAction {
public:
    explicit CImageAction(ImageKind kind) : kind_(kind) { InitLabel(); }
    // Records once: a later call keeps the first, oldest block and frees the one it is given.
    void RecordImage(CPixelBuffer* buffer, DibPtr previous);
    std::string_view Text() const override;

protected:
    void Exchange(DocumentObserver& document) override;

private:
    RecordedImage image_;
    ImageKind kind_;
};

enum class PixelKind : std::uint32_t {
    Negative = 0,
    Gray = 1,
    MirrorHorizontally = 2,
    MirrorVertically = 3,
    AdjustRgb = 4,
    AdjustHsl = 5,
    AdjustBrightnessContrast = 6,
    Blur = 7,
    GaussianBlur = 8,
    Sharpness = 9,
    Emboss = 10,
    Sunspot = 11,
};

// The effects applied to the selected objects' pixels.
class CPixelAction : public CExchangeAction {
public:
    explicit CPixelAction(PixelKind kind) : kind_(kind) { InitLabel(); }
    void RecordImage(CPixelBuffer* buffer, DibPtr previous);
    std::string_view Text() const override;
    std::size_t Count() const { return images_.size(); }

protected:
    void Exchange(DocumentObserver& document) override;

private:
    std::vector<RecordedImage> images_;
    PixelKind kind_;
};

}  // namespace mirabel
