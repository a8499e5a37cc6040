// A canvas of fixed size with its stack of objects, the GIF settings the picture carries, the
// queries the tools use, and drawing and merging of the stack.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "model/naming.h"
#include "model/object_list.h"
#include "model/ref_object.h"

namespace mirabel {

// Told when part of the canvas must be repainted (in canvas coordinates).
class PictureObserver {
public:
    virtual ~PictureObserver() = default;
    virtual void InvalidateCanvasRect(const Rect& canvasRect) = 0;
};

struct MergedRgb24 {
    DibPtr color;  // palettised (1, 4 or 8 bits) when at most 256 colours, else 24-bit
    DibPtr mask;   // 1-bit, set where the picture is fully transparent; null when nowhere
};

class CPicture : public CRefObject {
public:
    CPicture() { Reset(); }

    void Reset();

    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
    std::uint8_t gifControlFlags = 0x08;
    std::uint8_t gifTransparentIndex = 0;
    std::uint8_t gifImageFlags = 0x80;
    CObjectList objects;
    std::uint32_t transparentColor = 0;
    std::int32_t gifBackgroundIndex = 0;
    std::uint32_t frameDelay = 20;

    void SetObserver(PictureObserver* observer) { observer_ = observer; }
    PictureObserver* Observer() const { return observer_; }
    // The application's naming counter; NameAllObjects needs one.
    void SetNamer(ObjectNamer* namer) { namer_ = namer; }
    ObjectNamer* Namer() const { return namer_; }

    CImageObject* HitTestVisible(Point p) const;
    CImageObject* HitTestSelected(Point p) const;
    CImageObject* FrontmostVisible() const;
    void ClearSelection();
    int CountSelectedVisible() const;
    int CountVisible() const;
    bool AnySelectedLocked() const;
    void MoveSelected(std::int32_t dx, std::int32_t dy);
    void NameAllObjects();
    void ShowFirstObject();

    // Composites every visible object, back to front, onto a 32-bit target whose top-left pixel
    // lies at targetOrigin in zoomed canvas pixels.
    void Draw(std::uint8_t* target, Point targetOrigin, int zoom) const;
    // As Draw, with a tool's floating image directly above afterObject (on top when null); the
    // floating image shows only when afterObject is drawn.
    void DrawWithFloating(std::uint8_t* target, Point targetOrigin, int zoom,
                          const CImageObject* afterObject, const std::uint8_t* floatingImage,
                          Point floatingPosition, std::uint8_t floatingTransparency) const;
    // Dashed frames around every selected visible object.
    void DrawSelectionFrames(std::uint8_t* target, Point targetOrigin, int zoom) const;
    // The same two onto rows anywhere in memory (a band of a target, a window's image).
    void DrawWithFloating(const PixelRows& target, Point targetOrigin, int zoom,
                          const CImageObject* afterObject, const std::uint8_t* floatingImage,
                          Point floatingPosition, std::uint8_t floatingTransparency) const;
    void DrawSelectionFrames(const PixelRows& target, Point targetOrigin, int zoom) const;
    // The visible objects merged with exact "over" into a new image of the given size.
    DibPtr Flatten(std::int32_t width, std::int32_t height) const;
    // Row y (top row 0) of that merged image, width pixels into out: the same pixels as
    // Flatten without holding the whole image, for work that reads the merge once.
    void FlattenRow(std::int32_t y, std::int32_t width, std::uint32_t* out) const;
    // Merged colour image and transparency mask for the GIF and icon writers; false on failure.
    bool MergeToRgb24(std::int32_t width, std::int32_t height, std::uint32_t backgroundColor,
                      std::uint32_t transparentColorValue, MergedRgb24& out) const;

private:
    PictureObserver* observer_ = nullptr;
    ObjectNamer* namer_ = nullptr;
};

}  // namespace mirabel
