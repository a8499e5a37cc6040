// The preference record of the application: one 32-bit field per profile key, named as the key.
// Loaded once at start-up and written back once at exit; tools and dialogs read and write the
// fields directly while the program runs. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/profile/profile_store.h"

namespace mirabel {

struct AppSettings {
    std::int32_t PreviewPic = 1;
    std::int32_t ShowPSDOpenFashionTip = 1;
    std::int32_t PSDOpenFashion = 0;
    std::int32_t DefaultBackgroundColor = 0xFFFFFF;
    std::int32_t UndoMaxTimes = 26;
    std::int32_t ShowAllItems = 1;
    std::int32_t ThumbnailSizeOption = 1;
    std::int32_t ShowDetails = 1;
    std::int32_t AutoPlay = 1;
    std::int32_t Similarity = 32;
    std::int32_t ConnectedPixelsMagicWand = 1;
    std::int32_t EraseLineWidth = 8;
    std::int32_t EraseRoundCap = 1;
    std::int32_t EraseBeeline = 0;
    std::int32_t EraseTransparence = 255;
    std::int32_t EraseSmoothDegree = 100;
    std::int32_t PaintLineWidth = 8;
    std::int32_t PaintRoundCap = 1;
    std::int32_t PaintBeeline = 0;
    std::int32_t LineSmoothDegree = 100;
    std::int32_t LineOpacity = 0;
    std::int32_t AllowPaintTransparence = 1;
    std::int32_t PaintShapeWidth = 8;
    std::int32_t FillInsideShape = 1;
    std::int32_t RoundRadius = 0;
    std::int32_t FillShapeMode = 0;
    std::int32_t ShapeOpacity = 0;
    std::int32_t FloodOpacity = 0;
    std::int32_t FloodAdjacentArea = 1;
    std::int32_t FloodSimilarity = 32;
    std::int32_t FloodTransparence = 1;
    std::int32_t PaintBackgndColor = 0xFFFFFF;
    std::int32_t PaintForeColor = 0;
    std::int32_t TextBlendOpacity = 0;
    std::int32_t BannerSingleColor = 0;
    std::int32_t BannerGradientColor1 = 0xFFFFFF;
    std::int32_t BannderGradientColor2 = 0;
    std::int32_t BannerFillMode = 0;
    std::int32_t BannerLine = 0;
    std::int32_t BannerSmooth = 1;
    std::int32_t BannerVertical = 0;
    std::int32_t BannerAlign = 0;
    std::int32_t KeepAspectWhenResizing = 1;
    std::int32_t JPGQuality = 85;
    std::int32_t Interlace = 0;
    std::int32_t TIFFEncodeMode = 1;
    std::int32_t BottomUpOrientation = 0;
    std::int32_t TGAEncodingRLE = 1;
    std::int32_t NewImageWidth = 640;
    std::int32_t NewImageHeight = 480;
    std::int32_t InitTransparent = 0;
    std::int32_t InitColor = 0xFFFFFF;

    bool operator==(const AppSettings&) const = default;
};

// How a loaded value is checked.
enum class SettingRule {
    Any,        // every value is kept
    Range,      // min .. max, else the fallback
    OneOf,      // one of the listed values, else the fallback
    AboveZero,  // 1 and more, else the fallback
    LowByte,    // the value's low 8 bits are kept
};

struct SettingKey {
    std::string_view name;
    std::int32_t AppSettings::*field;
    std::int32_t defaultValue;
    SettingRule rule;
    std::int32_t min;                       // Range
    std::int32_t max;                       // Range
    std::int32_t fallback;                  // Range, OneOf, AboveZero
    std::span<const std::int32_t> allowed;  // OneOf
};

// Every key of the profile section, in the order they are written.
std::span<const SettingKey> AllSettingKeys();

// The value a stored number loads as under the key's rule.
std::int32_t ApplySettingRule(const SettingKey& key, std::int32_t stored);

// Reads every key: a missing value takes the default, a value outside its valid set the fallback.
AppSettings LoadSettings(const ProfileStore& store);
// Writes every key with the value the field holds; false when the store could not be written.
bool SaveSettings(ProfileStore& store, const AppSettings& settings);

// The undo limit the history uses: UndoMaxTimes, or 26 when it is not above 0 (a value set
// after loading is checked again here).
std::int32_t EffectiveUndoLimit(const AppSettings& settings);

}  // namespace mirabel
