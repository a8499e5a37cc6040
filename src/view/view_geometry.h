// The picture view's arithmetic, free of any window: zoom steps, the three coordinate spaces
// (client, view = client + scroll position, picture = canvas pixels), the scroll extent and the
// centred picture rectangle, and auto-scroll during a gesture. Divisions truncate toward zero.
#pragma once

#include <cstdint>

#include "dib/geometry.h"

namespace mirabel {

// Zoom values: 1..8 magnify, -2..-8 reduce; the steps run -8 .. -2, 1 .. 8.
inline constexpr int kMaxZoom = 8;
inline constexpr int kMinZoom = -8;
int ZoomInStep(int zoom);
int ZoomOutStep(int zoom);

// W x z, or W / n for z = -n.
std::int64_t ZoomedLength(std::int64_t length, int zoom);

// One axis of the scroll layout.
struct AxisLayout {
    std::int64_t extent = 0;  // scrollable size
    std::int64_t start = 0;   // picture rectangle's left (top) edge in view coordinates
    bool forceScrollBar = false;
};
// content = zoomed + 4: a window smaller than that scrolls (and shows its bar), a larger one
// centres the picture.
AxisLayout LayoutAxis(std::int64_t zoomedLength, std::int64_t clientLength);

// The picture origin on one axis: (client - min(zoomed + 4, client)) / 2 + 2.
std::int64_t PictureOrigin(std::int64_t zoomedLength, std::int64_t clientLength);

// View to picture and back on one axis, for origin o.
std::int64_t ViewToPicture(std::int64_t v, std::int64_t o, int zoom);
std::int64_t PictureToView(std::int64_t p, std::int64_t o, int zoom);
// Moves a view coordinate into [o, o + zoomed].
std::int64_t ClampToPicture(std::int64_t v, std::int64_t o, std::int64_t zoomedLength);

// New scroll position on one axis while a gesture drags past the window's edge: pointer p in
// client pixels, client length, client positions of the first and last canvas pixel.
std::int64_t AutoScrollAxis(std::int64_t scroll, std::int64_t p, std::int64_t clientLength,
                            std::int64_t firstPixelClient, std::int64_t lastPixelClient);

}  // namespace mirabel
