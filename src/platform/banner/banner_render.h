// Text banners: formatted text, one run per stretch of equal formatting, drawn without
// anti-aliasing into a 1-bit mask (text 0, background 1; colour table black, then white).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "dib/dib.h"
#include "dib/geometry.h"

namespace mirabel {

// The values are those of the BannerAlign setting (centre is 6).
enum class BannerAlign : int { Left = 0, Right = 2, Centre = 6 };

// The alignment a stored value names; anything unknown is left.
BannerAlign BannerAlignFromValue(int value);

// A stretch of one line with equal formatting.
struct TextRun {
    QString text;
    QString face;
    int size = 24;  // points
    bool bold = false;
    bool italic = false;
    bool outline = false;  // drawn as a 1-pixel outline, not filled
    int shift = 0;         // baseline shift in pixels, positive moves the run down
    int spacing = 0;       // extra pixels after each character
    bool endsLine = false;
    bool operator==(const TextRun&) const = default;
};

// Point sizes become pixels at this resolution, so a banner looks the same on every display.
inline constexpr int kBannerDpi = 96;

// The banner mask of the runs: lines follow each other with lineSpacing extra pixels, each
// aligned within the widest; with vertical the mask is turned a quarter turn clockwise (the text
// reads top to bottom, lines run from right to left). Null when the text has no width or height
// or the image would be too large.
// The mask covers the layout box (the widest line by the lines' heights) and, beyond it, any
// glyph that reaches past it (an italic's overhang, a bold serif's last stroke), so no letter is
// cut; layoutOrigin receives where the layout box's top-left corner lies in the mask.
DibPtr RenderBanner(const std::vector<TextRun>& runs, int lineSpacing, BannerAlign align,
                    bool vertical, Point* layoutOrigin = nullptr);

// Whether mask pixel (x, y), top row first, is text.
bool IsBannerText(const std::uint8_t* mask, std::int32_t x, std::int32_t y);

}  // namespace mirabel
