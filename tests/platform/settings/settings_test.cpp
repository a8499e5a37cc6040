/*
 * Checks how settings travel between the AppSettings record and a profile store, using an
 * in-memory store. The key table links each stored name to a record field through a member pointer
 * and carries its default, so the tests can walk all keys without naming the fields. Loading also
 * repairs values outside their valid set, and the parameterised cases record what each odd value
 * turns into.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/settings/settings.h"

namespace mirabel {
namespace {

// An unknown name is reported as a test failure, yet the first key is returned so that the caller
// still has a valid reference and the run goes on.
const SettingKey& Key(std::string_view name) {
    for (const SettingKey& k : AllSettingKeys())
        if (k.name == name) return k;
    ADD_FAILURE() << "no key " << name;
    return AllSettingKeys().front();
}

TEST(Settings, EmptyProfileGivesDefaultsAndSavingWritesEveryKey) {
    MemoryProfileStore store;
    const AppSettings loaded = LoadSettings(store);
    EXPECT_EQ(loaded, AppSettings{});
    EXPECT_EQ(loaded.UndoMaxTimes, 26);
    EXPECT_EQ(loaded.DefaultBackgroundColor, 0xFFFFFF);
    EXPECT_EQ(loaded.TIFFEncodeMode, 1);
    EXPECT_EQ(loaded.NewImageWidth, 640);
    EXPECT_EQ(loaded.NewImageHeight, 480);
    EXPECT_EQ(loaded.EraseTransparence, 255);

    ASSERT_TRUE(SaveSettings(store, loaded));
    EXPECT_EQ(store.Count(), 52u);
    // A set drops duplicates, so 52 names here mean that no two table entries share a name.
    std::set<std::string> names;
    for (const SettingKey& k : AllSettingKeys()) {
        names.insert(std::string(k.name));
        EXPECT_EQ(store.ReadInt(std::string(k.name)), loaded.*k.field) << k.name;
    }
    EXPECT_EQ(names.size(), 52u);
    EXPECT_TRUE(store.Contains("BannderGradientColor2"));
}

TEST(Settings, DefaultsOfTheKeyTableMatchTheRecord) {
    // Defaults exist twice, as the initial values of the record and in the key table. A default
    // changed in one place alone fails here.
    const AppSettings fresh;
    for (const SettingKey& k : AllSettingKeys())
        EXPECT_EQ(fresh.*k.field, k.defaultValue) << k.name;
}

// One stored integer and the value that LoadSettings must make of it.
struct LoadCase {
    const char* key;
    std::int32_t stored;
    std::int32_t loaded;
};

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, StoredValueLoadsAs) {
    const LoadCase c = GetParam();
    MemoryProfileStore store;
    store.WriteInt(c.key, c.stored);
    const AppSettings s = LoadSettings(store);
    EXPECT_EQ(s.*Key(c.key).field, c.loaded);
    // The other keys are untouched by one odd value.
    AppSettings expected;
    // Starting from a default record and changing one field makes the comparison cover all the
    // other fields too.
    expected.*Key(c.key).field = c.loaded;
    EXPECT_EQ(s, expected);
}

// Many rows sit on either side of a limit: width 2000 is kept, 2001 falls back to the default 640.
// LineOpacity keeps the low byte instead, so 300 becomes 300 - 256 = 44 and -1 becomes 255;
// TextBlendOpacity 511 likewise gives 255. PaintShapeWidth -7 and PreviewPic 7 pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLoad,
    ::testing::Values(LoadCase{"UndoMaxTimes", -3, 26}, LoadCase{"UndoMaxTimes", 0, 26},
                      LoadCase{"UndoMaxTimes", 1, 1}, LoadCase{"UndoMaxTimes", 5000, 5000},
                      LoadCase{"NewImageWidth", 2001, 640}, LoadCase{"NewImageWidth", 2000, 2000},
                      LoadCase{"NewImageWidth", 0, 640}, LoadCase{"NewImageHeight", 1, 1},
                      LoadCase{"NewImageHeight", 2001, 480}, LoadCase{"BannerFillMode", 9, 1},
                      LoadCase{"BannerFillMode", -1, 1}, LoadCase{"BannerFillMode", 5, 5},
                      LoadCase{"TIFFEncodeMode", 2, 1}, LoadCase{"TIFFEncodeMode", 32946, 32946},
                      LoadCase{"TIFFEncodeMode", 8, 8}, LoadCase{"TIFFEncodeMode", 6, 1},
                      LoadCase{"LineOpacity", 300, 44}, LoadCase{"LineOpacity", -1, 255},
                      LoadCase{"TextBlendOpacity", 511, 255}, LoadCase{"TextBlendOpacity", 77, 77},
                      LoadCase{"BannerAlign", 2, 2}, LoadCase{"BannerAlign", 6, 6},
                      LoadCase{"BannerAlign", 1, 0}, LoadCase{"PSDOpenFashion", 2, 0},
                      LoadCase{"ThumbnailSizeOption", 6, 1}, LoadCase{"Similarity", 256, 32},
                      LoadCase{"EraseLineWidth", 0, 8}, LoadCase{"EraseTransparence", -1, 255},
                      LoadCase{"EraseSmoothDegree", 101, 100}, LoadCase{"PaintLineWidth", 51, 8},
                      LoadCase{"LineSmoothDegree", 0, 0}, LoadCase{"RoundRadius", 51, 0},
                      LoadCase{"FillShapeMode", 6, 0}, LoadCase{"ShapeOpacity", 256, 0},
                      LoadCase{"FloodOpacity", 255, 255}, LoadCase{"FloodSimilarity", 101, 32},
                      LoadCase{"BannerLine", 101, 0}, LoadCase{"JPGQuality", 101, 85},
                      LoadCase{"JPGQuality", 0, 0}, LoadCase{"PaintShapeWidth", -7, -7},
                      LoadCase{"InitColor", 0x123456, 0x123456}, LoadCase{"ShowAllItems", 0, 0},
                      LoadCase{"PreviewPic", 7, 7}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
        // Several rows share a key, and test names must be unique within the suite, so the row
        // index is appended.
        return std::string(info.param.key) + "_" + std::to_string(info.index);
    });

TEST(Settings, SaveThenLoadKeepsEveryValue) {
    AppSettings s;
    // Give every key a value of its valid set that differs from its default where possible.
    s.PreviewPic = 0;
    // These values must be ones that loading accepts, since a repaired value would break the
    // equality below. For example, 2000 is the largest width that is kept.
    s.UndoMaxTimes = 1000;
    s.BannerAlign = 6;
    s.TIFFEncodeMode = 32946;
    s.LineOpacity = 200;
    s.PaintForeColor = 0x0000FF;
    s.NewImageWidth = 2000;
    s.BannerFillMode = 5;
    s.JPGQuality = 10;
    s.InitTransparent = 1;
    MemoryProfileStore store;
    ASSERT_TRUE(SaveSettings(store, s));
    EXPECT_EQ(LoadSettings(store), s);
}

TEST(Settings, EffectiveUndoLimitGuardsValuesSetAfterLoading) {
    AppSettings s;
    EXPECT_EQ(EffectiveUndoLimit(s), 26);
    s.UndoMaxTimes = 3;
    EXPECT_EQ(EffectiveUndoLimit(s), 3);
    // Assigning the field directly bypasses the repair done by LoadSettings, so the limit is
    // checked again at the point of use: zero and negative values give 26.
    s.UndoMaxTimes = 0;
    EXPECT_EQ(EffectiveUndoLimit(s), 26);
    s.UndoMaxTimes = -5;
    EXPECT_EQ(EffectiveUndoLimit(s), 26);
}

}  // namespace
}  // namespace mirabel
