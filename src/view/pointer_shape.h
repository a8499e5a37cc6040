// Which pointer the view shows, by tool mode and gesture state. The images are the view's own;
// the hot spots are part of each shape.
#pragma once

#include <cstdint>

#include "dib/geometry.h"

namespace mirabel {

enum class ToolMode : int {
    Default = 0,
    RectSelect = 1,
    EllipseSelect = 2,
    LassoSelect = 3,
    MagicWand = 4,
    Text = 5,
    Pencil = 6,
    Erase = 7,
    FloodFill = 8,
    PickColor = 9,
    RectangleShape = 10,
    EllipseShape = 11,
    PolygonShape = 12,
};

namespace view_flags {
inline constexpr std::uint32_t kRubberBandShown = 0x01;
inline constexpr std::uint32_t kDragging = 0x02;
inline constexpr std::uint32_t kDragPending = 0x04;
inline constexpr std::uint32_t kFigureClosed = 0x08;
inline constexpr std::uint32_t kRubberBandActive = 0x20;
}  // namespace view_flags

enum class PointerShape {
    Arrow,
    MoveSelection,  // arrow with a dotted outline below it
    DragObjects,    // arrow with a dotted rectangle
    RectSelect,
    EllipseSelect,
    LassoSelect,
    MagicWand,
    Eraser,
    Bucket,
    Dropper,
    CrossHair,
    Pencil,
};

struct PointerState {
    ToolMode mode = ToolMode::Default;
    std::uint32_t flags = 0;
    bool overSelectedArea = false;
    bool overPicture = false;
};

PointerShape ChoosePointer(const PointerState& state);
Point PointerHotSpot(PointerShape shape);

// Whether a pointer move runs auto-scroll in this mode (the default mode only while dragging).
bool AutoScrollsInMode(ToolMode mode, std::uint32_t flags);

}  // namespace mirabel
