// The banner choices of the "Add Text" dialog beside the text itself: line spacing, alignment,
// layout, smoothing, fill and transparency, as kept in the settings.
#pragma once

#include <cstdint>

#include "effects/shape_colour.h"
#include "platform/banner/banner_render.h"

namespace mirabel {

struct AppSettings;

struct BannerChoice {
    int line = 0;  // extra pixels between lines, 0..100
    BannerAlign align = BannerAlign::Left;
    bool vertical = false;
    bool smooth = true;
    int fillMode = 0;  // 0 single colour, 1..5 gradient mode
    std::uint32_t singleColor = 0;
    std::uint32_t gradient1 = 0xFFFFFF;
    std::uint32_t gradient2 = 0;
    int transparency = 0;  // 0..255
    bool operator==(const BannerChoice&) const = default;

    // The colour record of the fill: the single colour in mode 0, else the gradient's ends.
    ShapeColours colours() const;
};

// The choice the settings hold (values out of range fall back to the defaults), and the
// settings a choice writes back.
BannerChoice BannerChoiceFromSettings(const AppSettings& settings);
void StoreBannerChoice(const BannerChoice& choice, AppSettings& settings);

}  // namespace mirabel
