// Drawing and merging a picture's stack.
#include <algorithm>
#include <unordered_map>

#include "model/composite.h"
#include "model/picture.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel {

namespace {

// The one gate that drawing and both merges share, so they skip the same objects. The tests run in
// this order because each later one dereferences what the earlier one found non-null.
bool Drawable(const CImageObject& o) {
    return o.Visible() && o.Buffer() && o.Buffer()->Dib() && o.Buffer()->BitCount() == 32;
}

// Call only after Drawable has passed: the buffer is dereferenced here without a check.
void DrawObject(const PixelRows& target, Point origin, int zoom, const CImageObject& o) {
    CompositeZoomed(target, origin, o.Buffer()->Dib(), o.Position(), zoom, o.Transparency());
}

// An edge of the rectangle scaled to the zoom.
std::int64_t Zoomed(std::int64_t v, int zoom) {
    if (zoom >= 2) return v * zoom;
    if (zoom <= -2) return v / -zoom;
    return v;
}

}  // namespace

void CPicture::Draw(std::uint8_t* target, Point targetOrigin, int zoom) const {
    // Without a floating image the overload's two floating branches stay off, which leaves the
    // plain stack.
    DrawWithFloating(target, targetOrigin, zoom, nullptr, nullptr, {}, 0);
}

void CPicture::DrawWithFloating(std::uint8_t* target, Point targetOrigin, int zoom,
                                const CImageObject* afterObject, const std::uint8_t* floatingImage,
                                Point floatingPosition, std::uint8_t floatingTransparency) const {
    DrawWithFloating(RowsOf(target), targetOrigin, zoom, afterObject, floatingImage,
                     floatingPosition, floatingTransparency);
}

void CPicture::DrawWithFloating(const PixelRows& target, Point targetOrigin, int zoom,
                                const CImageObject* afterObject, const std::uint8_t* floatingImage,
                                Point floatingPosition, std::uint8_t floatingTransparency) const {
    if (!target.first) return;
    const bool hasFloating = floatingImage && DibBitCount(floatingImage) == 32;
    for (const auto& ref : objects) {
        const CImageObject& o = *ref;
        // Skipping here also passes over the floating test below, which is how a hidden
        // afterObject hides the floating image too.
        if (!Drawable(o)) continue;
        DrawObject(target, targetOrigin, zoom, o);
        if (hasFloating && afterObject == &o)
            CompositeZoomed(target, targetOrigin, floatingImage, floatingPosition, zoom,
                            floatingTransparency);
    }
    // A null afterObject matches no entry in the loop, so the floating image is drawn once here,
    // above the whole stack.
    if (hasFloating && !afterObject)
        CompositeZoomed(target, targetOrigin, floatingImage, floatingPosition, zoom,
                        floatingTransparency);
}

void CPicture::DrawSelectionFrames(std::uint8_t* target, Point targetOrigin, int zoom) const {
    DrawSelectionFrames(RowsOf(target), targetOrigin, zoom);
}

void CPicture::DrawSelectionFrames(const PixelRows& v, Point targetOrigin, int zoom) const {
    if (!v.first) return;
    constexpr std::uint32_t kWhite = 0x00FFFFFF, kBlack = 0;
    // Clips every frame pixel to the target and replaces only the colour, keeping the alpha byte
    // already there. Coordinates stay 64-bit until the range test has passed.
    auto put = [&](std::int64_t x, std::int64_t y, std::uint32_t colour) {
        if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
        std::uint32_t& px = v.Row(static_cast<std::int32_t>(y))[x];
        px = (px & 0xFF000000u) | colour;
    };
    for (const auto& ref : objects) {
        const CImageObject& o = *ref;
        if (!o.Visible() || !o.Selected()) continue;
        const Rect r = o.GetRect();
        const std::int64_t left = Zoomed(r.left, zoom) - targetOrigin.x;
        const std::int64_t top = Zoomed(r.top, zoom) - targetOrigin.y;
        const std::int64_t right = Zoomed(r.right, zoom) - targetOrigin.x;
        const std::int64_t bottom = Zoomed(r.bottom, zoom) - targetOrigin.y;
        // A reduced zoom can collapse a small object to nothing: edges 1 and 3 both become 0 at
        // zoom -4, and no frame is drawn.
        if (right <= left || bottom <= top) continue;
        // Only the part of each line that can fall inside the target is walked.
        const std::int64_t y0 = std::max<std::int64_t>(top, 0);
        const std::int64_t y1 = std::min<std::int64_t>(bottom, v.height);
        for (std::int64_t y = y0; y < y1; ++y) {
            // The dash phase counts from the object's own top, not from y0, so the pattern does
            // not shift when the top is cut off or the target is a band. With top at -4, row 0 has
            // phase 4 and is white.
            const std::uint32_t c = (y - top) % 6 < 3 ? kBlack : kWhite;
            put(left, y, c);
            put(right - 1, y, c);
        }
        const std::int64_t x0 = std::max<std::int64_t>(left, 0);
        const std::int64_t x1 = std::min<std::int64_t>(right, v.width);
        for (std::int64_t x = x0; x < x1; ++x) {
            // The colours run opposite to the vertical edges, and these lines are drawn later, so
            // the corners take the horizontal colour: the top left one ends up white.
            const std::uint32_t c = (x - left) % 6 < 3 ? kWhite : kBlack;
            put(x, top, c);
            put(x, bottom - 1, c);
        }
    }
}

DibPtr CPicture::Flatten(std::int32_t width, std::int32_t height) const {
    DibPtr out = CreateDib(width, height, 32, 0);
    if (!out) return nullptr;
    const Dib32View dst = View32(out.get());
    const Rect canvas{0, 0, width, height};
    bool first = true;
    for (const auto& ref : objects) {
        const CImageObject& o = *ref;
        if (!Drawable(o)) continue;
        const ConstDib32View src = ConstView32(o.Buffer()->Dib());
        const std::uint32_t t = o.Transparency();
        const Rect r = canvas.Intersect(o.GetRect());
        for (std::int64_t y = r.top; y < r.bottom; ++y) {
            std::uint32_t* d = dst.Row(static_cast<std::int32_t>(y));
            // Shifted by the object's x so that s can be indexed with canvas x: for an object at x
            // = 10, s[10] is its column 0. Only columns inside r may be read through it.
            const std::uint32_t* s = src.Row(static_cast<std::int32_t>(y - o.Y())) - o.X();
            for (std::int64_t x = r.left; x < r.right; ++x) {
                const std::uint32_t a = s[x] >> 24;
                // The transparency comes off the alpha and stops at 0, since the unsigned
                // difference would wrap: with t = 50, alpha 200 gives 150 and alpha 40 gives 0.
                const std::uint32_t upper = (s[x] & 0x00FFFFFFu) | ((a > t ? a - t : 0) << 24);
                // The bottom drawable object is stored as it is, so its colour bits survive even
                // where its alpha is 0.
                d[x] = first ? upper : OverExact(d[x], upper);
            }
        }
        first = false;
    }
    return out;
}

void CPicture::FlattenRow(std::int32_t y, std::int32_t width, std::uint32_t* out) const {
    std::fill(out, out + std::max(width, 0), 0u);
    // A canvas one row tall; the sum is taken in 64 bits so that the largest y does not overflow.
    const Rect canvas{0, y, width, std::int64_t{y} + 1};
    bool first = true;
    for (const auto& ref : objects) {
        const CImageObject& o = *ref;
        if (!Drawable(o)) continue;
        const Rect r = canvas.Intersect(o.GetRect());
        if (r.left >= r.right || r.top >= r.bottom) {
            // An object that misses this row still counts as the first, as it does in Flatten.
            // Otherwise the next one would be stored instead of merged, and the two results could
            // differ. Leaving here also avoids asking for a row the object does not have.
            first = false;
            continue;
        }
        const ConstDib32View src = ConstView32(o.Buffer()->Dib());
        const std::uint32_t t = o.Transparency();
        const std::uint32_t* s = src.Row(static_cast<std::int32_t>(y - o.Y())) - o.X();
        for (std::int64_t x = r.left; x < r.right; ++x) {
            const std::uint32_t a = s[x] >> 24;
            const std::uint32_t upper = (s[x] & 0x00FFFFFFu) | ((a > t ? a - t : 0) << 24);
            out[x] = first ? upper : OverExact(out[x], upper);
        }
        first = false;
    }
}

bool CPicture::MergeToRgb24(std::int32_t width, std::int32_t height, std::uint32_t backgroundColor,
                            std::uint32_t transparentColorValue, MergedRgb24& out) const {
    // Cleared first and filled only at the end, so a failed call leaves both images null.
    out = {};
    DibPtr flat = Flatten(width, height);
    if (!flat) return false;
    DibPtr rgb = CreateDib(width, height, 24, 0);
    if (!rgb) return false;
    const ConstDib32View src = ConstView32(flat.get());
    const auto stride = static_cast<std::size_t>(DibStride(width, 24));
    std::uint8_t* bits = DibBits(rgb.get());
    const auto maskStride = static_cast<std::size_t>((width + 31) / 32) * 4;
    DibPtr mask;
    // These colours hold red in the lowest byte, while the merged pixels hold it in bits 16 to 23.
    const std::uint32_t bgR = backgroundColor & 0xFF, bgG = (backgroundColor >> 8) & 0xFF,
                        bgB = (backgroundColor >> 16) & 0xFF;
    const std::uint8_t trR = transparentColorValue & 0xFF,
                       trG = (transparentColorValue >> 8) & 0xFF,
                       trB = (transparentColorValue >> 16) & 0xFF;
    ColorIndexMap colours;
    bool collecting = true;
    // Keys use 24 bits, so this value equals none of them and the first pixel is looked up. After
    // that, runs of one colour skip the map.
    std::uint32_t lastKey = 0xFFFFFFFFu;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint32_t* s = src.Row(y);
        std::uint8_t* d = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t px = s[x], a = px >> 24;
            std::uint8_t r, g, b;
            if (a == 0) {
                r = trR;
                g = trG;
                b = trB;
                // Created at the first fully transparent pixel, so a picture without one leaves
                // the mask null.
                if (!mask) {
                    mask = CreateDib(width, height, 1, 0);
                    if (!mask) return false;
                    std::uint8_t* table = DibColorTable(mask.get());
                    table[4] = table[5] = table[6] = 0xFF;
                }
                // Rows go bottom-up and the leftmost pixel takes the top bit: x = 10 sets 0x20 in
                // byte 1.
                DibBits(
                    mask.get())[static_cast<std::size_t>(height - 1 - y) * maskStride + (x >> 3)] |=
                    static_cast<std::uint8_t>(0x80 >> (x & 7));
            } else if (a == 255) {
                r = static_cast<std::uint8_t>(px >> 16);
                g = static_cast<std::uint8_t>(px >> 8);
                b = static_cast<std::uint8_t>(px);
            } else {
                // Blends onto the background, rounding down: background 10, pixel 20 and alpha 100
                // give 3550 / 255 = 13. The weights add up to 255, so the result fits a byte.
                r = static_cast<std::uint8_t>((bgR * (255 - a) + ((px >> 16) & 0xFF) * a) / 255);
                g = static_cast<std::uint8_t>((bgG * (255 - a) + ((px >> 8) & 0xFF) * a) / 255);
                b = static_cast<std::uint8_t>((bgB * (255 - a) + (px & 0xFF) * a) / 255);
            }
            d[3 * x] = b;
            d[3 * x + 1] = g;
            d[3 * x + 2] = r;
            if (collecting) {
                const std::uint32_t key = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
                if (key != lastKey) {
                    lastKey = key;
                    if (colours.find(key) == colours.end()) {
                        // The 257th distinct colour ends the collecting, and the result stays
                        // 24-bit. The colour given to transparent pixels counts among the 256.
                        if (colours.size() == 256) {
                            collecting = false;
                            colours.clear();
                        } else {
                            // Indices follow the order in which colours first appear, from the top
                            // row down and left to right.
                            const auto next = static_cast<std::uint32_t>(colours.size());
                            colours.emplace(key, next);
                        }
                    }
                }
            }
        }
    }
    // Freed before the conversion so that the 32-bit merge is not held alongside the palettised
    // copy.
    flat.reset();
    if (collecting) {
        DibPtr palettised = Convert24BitsDIBToLowerBitsDIB(rgb.get(), colours);
        if (!palettised) return false;
        rgb = std::move(palettised);
    }
    out.color = std::move(rgb);
    out.mask = std::move(mask);
    return true;
}

}  // namespace mirabel
