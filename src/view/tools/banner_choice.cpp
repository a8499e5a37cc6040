/*
 * Carries the banner choices between the settings and the dialog's own record. Loading checks
 * ranges and masks colours, while storing copies the fields unchecked, so a choice is expected to
 * be within its limits before it is stored.
 */
#include "view/tools/banner_choice.h"

#include "platform/settings/settings.h"

namespace mirabel {

namespace {

// Replaces a value outside low..high with the fallback rather than clamping it: a stored line
// spacing of 120 loads as 0, not 100.
int InRange(int v, int low, int high, int fallback) { return v >= low && v <= high ? v : fallback; }

}  // namespace

ShapeColours BannerChoice::colours() const {
    ShapeColours c;
    c.mode = static_cast<std::uint16_t>(fillMode);
    // Mode 0 uses the single colour alone; the gradient's ends stay in the choice untouched.
    c.color1 = fillMode == 0 ? singleColor : gradient1;
    c.color2 = fillMode == 0 ? 0 : gradient2;
    return c;
}

BannerChoice BannerChoiceFromSettings(const AppSettings& s) {
    BannerChoice c;
    c.line = InRange(s.BannerLine, 0, 100, 0);
    c.align = BannerAlignFromValue(s.BannerAlign);
    c.vertical = s.BannerVertical != 0;
    c.smooth = s.BannerSmooth != 0;
    c.fillMode = InRange(s.BannerFillMode, 0, 5, 0);
    c.singleColor = std::uint32_t(s.BannerSingleColor) & 0xFFFFFF;
    c.gradient1 = std::uint32_t(s.BannerGradientColor1) & 0xFFFFFF;
    c.gradient2 = std::uint32_t(s.BannderGradientColor2) & 0xFFFFFF;
    // Keeps the low byte, so 300 would load as 44.
    c.transparency = s.TextBlendOpacity & 0xFF;
    return c;
}

void StoreBannerChoice(const BannerChoice& c, AppSettings& s) {
    s.BannerLine = c.line;
    s.TextBlendOpacity = c.transparency;
    s.BannerSmooth = c.smooth ? 1 : 0;
    s.BannerVertical = c.vertical ? 1 : 0;
    s.BannerAlign = static_cast<int>(c.align);
    s.BannerFillMode = c.fillMode;
    s.BannerSingleColor = static_cast<std::int32_t>(c.singleColor);
    s.BannerGradientColor1 = static_cast<std::int32_t>(c.gradient1);
    s.BannderGradientColor2 = static_cast<std::int32_t>(c.gradient2);
}

}  // namespace mirabel
