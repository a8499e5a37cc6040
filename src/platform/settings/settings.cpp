/*
 * Turns stored profile numbers into the application's settings and back, driven by one constant
 * table that ties each key name to a field, a default and a validity rule. Loading walks the
 * table, asks the store for each key and passes a number it finds through ApplySettingRule; saving
 * walks the same table, writes the fields as they stand and then flushes. Checking therefore
 * happens on the way in, so a value outside its rule that is saved in one run is corrected when
 * the next one loads.
 */
#include "platform/settings/settings.h"

#include <algorithm>
#include <array>

namespace mirabel {
namespace {

// The key table keeps spans onto this array and the next one, so both need static storage; a local
// array would leave SettingKey::allowed dangling.
constexpr std::array<std::int32_t, 3> kBannerAligns{0, 2, 6};
constexpr std::array<std::int32_t, 7> kTiffEncodeModes{1, 3, 4, 5, 7, 8, 32946};

constexpr SettingKey Any(std::string_view name, std::int32_t AppSettings::*field,
                         std::int32_t def) {
    return {name, field, def, SettingRule::Any, 0, 0, def, {}};
}
constexpr SettingKey Range(std::string_view name, std::int32_t AppSettings::*field,
                           std::int32_t def, std::int32_t min, std::int32_t max,
                           std::int32_t fallback) {
    // def answers a missing key and fallback a stored number outside min .. max, and the two may
    // differ: BannerFillMode loads as 0 when the key is absent but as 1 when the profile holds 9.
    return {name, field, def, SettingRule::Range, min, max, fallback, {}};
}
constexpr SettingKey OneOf(std::string_view name, std::int32_t AppSettings::*field,
                           std::int32_t def, std::span<const std::int32_t> allowed,
                           std::int32_t fallback) {
    return {name, field, def, SettingRule::OneOf, 0, 0, fallback, allowed};
}
constexpr SettingKey AboveZero(std::string_view name, std::int32_t AppSettings::*field,
                               std::int32_t def, std::int32_t fallback) {
    // ApplySettingRule tests stored > 0 itself and reads neither limit, so the 1 and 0 here are
    // not a usable range.
    return {name, field, def, SettingRule::AboveZero, 1, 0, fallback, {}};
}
constexpr SettingKey LowByte(std::string_view name, std::int32_t AppSettings::*field,
                             std::int32_t def) {
    return {name, field, def, SettingRule::LowByte, 0, 255, def, {}};
}

using S = AppSettings;
// The names are the keys in the user's profile, so changing a spelling, even an odd one, leaves
// the value already stored unread. The size must equal the number of entries: one entry too many
// does not compile, while one too few leaves a blank entry whose null field pointer LoadSettings
// and SaveSettings would go through.
const std::array<SettingKey, 52> kKeys{{
    Any("PreviewPic", &S::PreviewPic, 1),
    Any("ShowPSDOpenFashionTip", &S::ShowPSDOpenFashionTip, 1),
    Range("PSDOpenFashion", &S::PSDOpenFashion, 0, 0, 1, 0),
    Any("DefaultBackgroundColor", &S::DefaultBackgroundColor, 0xFFFFFF),
    AboveZero("UndoMaxTimes", &S::UndoMaxTimes, 26, 26),
    Any("ShowAllItems", &S::ShowAllItems, 1),
    Range("ThumbnailSizeOption", &S::ThumbnailSizeOption, 1, 0, 5, 1),
    Any("ShowDetails", &S::ShowDetails, 1),
    Any("AutoPlay", &S::AutoPlay, 1),
    Range("Similarity", &S::Similarity, 32, 0, 255, 32),
    Any("ConnectedPixelsMagicWand", &S::ConnectedPixelsMagicWand, 1),
    Range("EraseLineWidth", &S::EraseLineWidth, 8, 1, 50, 8),
    Any("EraseRoundCap", &S::EraseRoundCap, 1),
    Any("EraseBeeline", &S::EraseBeeline, 0),
    Range("EraseTransparence", &S::EraseTransparence, 255, 0, 255, 255),
    Range("EraseSmoothDegree", &S::EraseSmoothDegree, 100, 0, 100, 100),
    Range("PaintLineWidth", &S::PaintLineWidth, 8, 1, 50, 8),
    Any("PaintRoundCap", &S::PaintRoundCap, 1),
    Any("PaintBeeline", &S::PaintBeeline, 0),
    Range("LineSmoothDegree", &S::LineSmoothDegree, 100, 0, 100, 100),
    LowByte("LineOpacity", &S::LineOpacity, 0),
    Any("AllowPaintTransparence", &S::AllowPaintTransparence, 1),
    Any("PaintShapeWidth", &S::PaintShapeWidth, 8),
    Any("FillInsideShape", &S::FillInsideShape, 1),
    Range("RoundRadius", &S::RoundRadius, 0, 0, 50, 0),
    Range("FillShapeMode", &S::FillShapeMode, 0, 0, 5, 0),
    Range("ShapeOpacity", &S::ShapeOpacity, 0, 0, 255, 0),
    Range("FloodOpacity", &S::FloodOpacity, 0, 0, 255, 0),
    Any("FloodAdjacentArea", &S::FloodAdjacentArea, 1),
    Range("FloodSimilarity", &S::FloodSimilarity, 32, 0, 100, 32),
    Any("FloodTransparence", &S::FloodTransparence, 1),
    Any("PaintBackgndColor", &S::PaintBackgndColor, 0xFFFFFF),
    Any("PaintForeColor", &S::PaintForeColor, 0),
    LowByte("TextBlendOpacity", &S::TextBlendOpacity, 0),
    Any("BannerSingleColor", &S::BannerSingleColor, 0),
    Any("BannerGradientColor1", &S::BannerGradientColor1, 0xFFFFFF),
    Any("BannderGradientColor2", &S::BannderGradientColor2, 0),
    Range("BannerFillMode", &S::BannerFillMode, 0, 0, 5, 1),
    Range("BannerLine", &S::BannerLine, 0, 0, 100, 0),
    Any("BannerSmooth", &S::BannerSmooth, 1),
    Any("BannerVertical", &S::BannerVertical, 0),
    OneOf("BannerAlign", &S::BannerAlign, 0, kBannerAligns, 0),
    Any("KeepAspectWhenResizing", &S::KeepAspectWhenResizing, 1),
    Range("JPGQuality", &S::JPGQuality, 85, 0, 100, 85),
    Any("Interlace", &S::Interlace, 0),
    OneOf("TIFFEncodeMode", &S::TIFFEncodeMode, 1, kTiffEncodeModes, 1),
    Any("BottomUpOrientation", &S::BottomUpOrientation, 0),
    Any("TGAEncodingRLE", &S::TGAEncodingRLE, 1),
    Range("NewImageWidth", &S::NewImageWidth, 640, 1, 2000, 640),
    Range("NewImageHeight", &S::NewImageHeight, 480, 1, 2000, 480),
    Any("InitTransparent", &S::InitTransparent, 0),
    Any("InitColor", &S::InitColor, 0xFFFFFF),
}};

}  // namespace

std::span<const SettingKey> AllSettingKeys() { return kKeys; }

// Works on a number that was really stored; the default for a missing key is LoadSettings'
// business. Both ends of a range are valid: JPGQuality keeps 0 and 100, while 101 becomes 85.
std::int32_t ApplySettingRule(const SettingKey& key, std::int32_t stored) {
    switch (key.rule) {
        case SettingRule::Any:
            return stored;
        case SettingRule::Range:
            return stored >= key.min && stored <= key.max ? stored : key.fallback;
        case SettingRule::OneOf:
            return std::find(key.allowed.begin(), key.allowed.end(), stored) != key.allowed.end()
                       ? stored
                       : key.fallback;
        case SettingRule::AboveZero:
            return stored > 0 ? stored : key.fallback;
        case SettingRule::LowByte:
            // The mask wraps instead of limiting: 300 loads as 44 and -1 as 255.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) & 0xFFu);
    }
    // Reached only if rule holds a number outside the enumeration, as each enumerator returns
    // above.
    return key.defaultValue;
}

AppSettings LoadSettings(const ProfileStore& store) {
    AppSettings s;
    for (const SettingKey& key : kKeys) {
        const std::optional<std::int32_t> stored = store.ReadInt(std::string(key.name));
        // The optional keeps a stored 0 apart from a missing key. A field without a table entry
        // would keep its member initialiser here and would not be saved either.
        s.*key.field = stored ? ApplySettingRule(key, *stored) : key.defaultValue;
    }
    return s;
}

bool SaveSettings(ProfileStore& store, const AppSettings& settings) {
    // No rule is applied on writing, so tools must keep the fields in range for the rest of the
    // run.
    for (const SettingKey& key : kKeys) store.WriteInt(std::string(key.name), settings.*key.field);
    return store.Flush();
}

std::int32_t EffectiveUndoLimit(const AppSettings& settings) {
    return settings.UndoMaxTimes > 0 ? settings.UndoMaxTimes : 26;
}

}  // namespace mirabel
