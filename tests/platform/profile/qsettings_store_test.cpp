/*
 * Runs the QSettings-backed profile store against a real configuration file in a temporary folder.
 * Values go through the store in one direction and through a plain QSettings object on the
 * expected file in the other, which pins down the file path, the section and the stored form as
 * well as the round trip.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include "platform/profile/qsettings_store.h"
#include "platform/settings/settings.h"

namespace mirabel {
namespace {

// Points the user-scope configuration folder at a fresh temporary folder for one test.
class QSettingsStoreTest : public ::testing::Test {
protected:
    // setPath affects only QSettings objects created later, so it has to run before a test body
    // builds its store.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    QString ExpectedFile() const { return dir_.path() + "/Tolvane/Tolvane Mirabel.conf"; }
    QTemporaryDir dir_;
};

TEST_F(QSettingsStoreTest, SettingsLiveInTheDefaultSectionOfTheMakersProfile) {
    AppSettings s;
    s.UndoMaxTimes = 7;
    s.PaintForeColor = 0x00FF8040;
    {
        // The store is destroyed at the end of this scope, before the raw reader opens the file.
        QSettingsProfileStore store;
        EXPECT_EQ(QString::fromStdString(store.FileName()), ExpectedFile());
        EXPECT_EQ(LoadSettings(store), AppSettings{});
        ASSERT_TRUE(SaveSettings(store, s));
    }
    QSettings raw(ExpectedFile(), QSettings::IniFormat);
    raw.beginGroup("Default");
    EXPECT_EQ(raw.childKeys().size(), 52);
    EXPECT_EQ(raw.value("UndoMaxTimes").toInt(), 7);
    EXPECT_EQ(raw.value("BannderGradientColor2").toInt(), 0);

    QSettingsProfileStore again;
    EXPECT_EQ(LoadSettings(again), s);
}

TEST_F(QSettingsStoreTest, ValuesThatAreNoIntegersCountAsMissing) {
    {
        QSettings raw(ExpectedFile(), QSettings::IniFormat);
        raw.beginGroup("Default");
        // The word and the number beyond 32 bits read as missing and load as the defaults 85 and
        // 640. The -3 is a valid integer, but LoadSettings rejects it and gives 26. The text "200"
        // parses and is kept.
        raw.setValue("JPGQuality", "high");
        raw.setValue("NewImageWidth", "99999999999");
        raw.setValue("UndoMaxTimes", "-3");
        raw.setValue("Similarity", "200");
    }
    QSettingsProfileStore store;
    EXPECT_EQ(store.ReadInt("JPGQuality"), std::nullopt);
    EXPECT_EQ(store.ReadInt("Missing"), std::nullopt);
    const AppSettings s = LoadSettings(store);
    EXPECT_EQ(s.JPGQuality, 85);
    EXPECT_EQ(s.NewImageWidth, 640);
    EXPECT_EQ(s.UndoMaxTimes, 26);
    EXPECT_EQ(s.Similarity, 200);
}

TEST_F(QSettingsStoreTest, NegativeAndLargeValuesRoundTrip) {
    {
        QSettingsProfileStore store;
        // The lowest int is written as a subtraction because the literal 2147483648 does not fit
        // in an int.
        store.WriteInt("A", -2147483647 - 1);
        store.WriteInt("B", 2147483647);
        ASSERT_TRUE(store.Flush());
    }
    QSettingsProfileStore store;
    EXPECT_EQ(store.ReadInt("A"), -2147483647 - 1);
    EXPECT_EQ(store.ReadInt("B"), 2147483647);
}

}  // namespace
}  // namespace mirabel
