// Packed DIBs of any depth as Qt images for the dialogs' previews, and the rule that fits an
// image into a preview area.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

namespace mirabel {

// The block as an opaque 32-bit image (alpha is not shown: previews show the stored colours).
// A null image when the block is null or cannot be converted.
QImage DibToImage(const std::uint8_t* dib);

// Where an image of w x h is drawn in area: at its own size when it fits, else scaled down by
// the larger of w / W and h / H (sizes truncated), centred (halves truncated). Never enlarged.
QRect FitIntoArea(int w, int h, const QRect& area);

}  // namespace mirabel
