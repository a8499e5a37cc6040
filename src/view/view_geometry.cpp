/*
 * Pure functions on one axis at a time, so callers run them once for x and once for y. Zooms of -1
 * and 0 are not steps of their own and count as actual size throughout.
 */
#include "view/view_geometry.h"

#include <algorithm>

namespace mirabel {

int ZoomInStep(int zoom) {
    if (zoom >= kMaxZoom) return kMaxZoom;
    // Jumps the gap between the two ranges: -2 goes straight to 1.
    if (zoom == -2 || zoom == -1 || zoom == 0) return 1;
    return zoom + 1;
}

int ZoomOutStep(int zoom) {
    if (zoom <= kMinZoom) return kMinZoom;
    if (zoom == 1 || zoom == 0 || zoom == -1) return -2;
    return zoom - 1;
}

// A short length can reduce to nothing: 5 pixels at zoom -8 give 0.
std::int64_t ZoomedLength(std::int64_t length, int zoom) {
    if (zoom >= 1) return length * zoom;
    if (zoom <= -2) return length / -zoom;
    return length;
}

AxisLayout LayoutAxis(std::int64_t zoomedLength, std::int64_t clientLength) {
    const std::int64_t content = zoomedLength + 4;
    AxisLayout a;
    if (content >= clientLength) {
        a.extent = content;
        a.forceScrollBar = true;
    } else {
        a.extent = clientLength;
    }
    // Zoomed 100 in a client of 300: content 104, extent 300, start 98 + 2 = 100. In a client of
    // 80 the extent is 104 and the start 2.
    a.start = (a.extent - content) / 2 + 2;
    return a;
}

std::int64_t PictureOrigin(std::int64_t zoomedLength, std::int64_t clientLength) {
    return (clientLength - std::min(zoomedLength + 4, clientLength)) / 2 + 2;
}

std::int64_t ViewToPicture(std::int64_t v, std::int64_t o, int zoom) {
    if (zoom >= 1) return (v - o) / zoom;
    if (zoom <= -2) return (v - o) * -zoom;
    return v - o;
}

std::int64_t PictureToView(std::int64_t p, std::int64_t o, int zoom) {
    if (zoom >= 1) return p * zoom + o;
    // Reducing loses the remainder: with o = 0 and zoom -3, picture 17 becomes view 5, which
    // converts back to 15.
    if (zoom <= -2) return p / -zoom + o;
    return p + o;
}

// The upper bound is inclusive, so a clamped point can lie one past the last pixel.
std::int64_t ClampToPicture(std::int64_t v, std::int64_t o, std::int64_t zoomedLength) {
    return std::clamp(v, o, o + zoomedLength);
}

std::int64_t AutoScrollAxis(std::int64_t scroll, std::int64_t p, std::int64_t clientLength,
                            std::int64_t firstPixelClient, std::int64_t lastPixelClient) {
    // Scrolls by the overshoot, and only while canvas remains hidden on that side: p = -5 at
    // scroll 40 gives 35. The result is not limited to the scroll range here.
    if (p < 0 && firstPixelClient < 0) return scroll + p;
    if (p > clientLength && lastPixelClient > clientLength) return scroll + (p - clientLength);
    return scroll;
}

}  // namespace mirabel
