/*
 * Checks that settings survive the way through QSettings to disk, and that missing, malformed or
 * unreadable ones give defaults. The fixture points QSettings at a temporary folder, and tests
 * also open the same file directly as INI to see or plant raw values. The last test works without
 * the fixture and steers the search through the XDG variables. Both the QSettings path and the
 * environment belong to the whole process: SetUp sets the path anew for each fixture test, and the
 * last test puts the variables back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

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
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // setPath does not affect QSettings objects that already exist, so it has to come before a
        // test creates its store.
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
        QSettingsProfileStore store;
        EXPECT_EQ(QString::fromStdString(store.FileName()), ExpectedFile());
        // Nothing has been saved yet, so loading from the empty store must give the defaults.
        EXPECT_EQ(LoadSettings(store), AppSettings{});
        ASSERT_TRUE(SaveSettings(store, s));
    }
    QSettings raw(ExpectedFile(), QSettings::IniFormat);
    raw.beginGroup("Default");
    // Only two settings differ from the defaults, yet 52 keys are there: settings at their default
    // value are written too.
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
        raw.setValue("JPGQuality", "high");
        // The number is too large for a 32-bit int, whose maximum is 2147483647, so it counts as
        // missing and the width loads as 640.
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
    // -3 is a proper integer, so here it is LoadSettings that turns the value down, while 200
    // below passes unchanged.
    EXPECT_EQ(s.UndoMaxTimes, 26);
    EXPECT_EQ(s.Similarity, 200);
}

TEST_F(QSettingsStoreTest, NegativeAndLargeValuesRoundTrip) {
    {
        QSettingsProfileStore store;
        // Written as a subtraction because 2147483648 does not fit an int, so the lowest int
        // cannot be written as one negated int literal.
        store.WriteInt("A", -2147483647 - 1);
        store.WriteInt("B", 2147483647);
        ASSERT_TRUE(store.Flush());
    }
    QSettingsProfileStore store;
    EXPECT_EQ(store.ReadInt("A"), -2147483647 - 1);
    EXPECT_EQ(store.ReadInt("B"), 2147483647);
}

TEST_F(QSettingsStoreTest, AStoreThatCannotBeWrittenSaysSoWhenFlushed) {
    // A configuration folder below a plain file cannot be made, not even by the superuser.
    QFile blocker(dir_.path() + "/plain");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path() + "/plain/cfg");
    QSettingsProfileStore store;
    store.WriteInt("UndoMaxTimes", 9);
    // WriteInt gives no result to check, so a failure to reach the disk has to show up here.
    EXPECT_FALSE(store.Flush());
}

// Reading a FIFO would wait for a writer forever: a settings file that is not a regular file is
// found before anything reads it, wherever QSettings would look.
TEST(ProfileFileTest, SettingsFilesThatAreNotRegularFilesAreFoundBeforeReading) {
    QTemporaryDir home, system;
    ASSERT_TRUE(home.isValid() && system.isValid());
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; the end of the test relies on the difference.
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME"), oldDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    const std::string userFile = (home.path() + "/Tolvane/Tolvane Mirabel.conf").toStdString();
    const std::string makerFile = (home.path() + "/Tolvane.conf").toStdString();
    const std::string systemFile = (system.path() + "/Tolvane/Tolvane Mirabel.conf").toStdString();
    ASSERT_EQ(::mkdir((home.path() + "/Tolvane").toUtf8().constData(), 0755), 0);
    ASSERT_EQ(::mkdir((system.path() + "/Tolvane").toUtf8().constData(), 0755), 0);

    // Starts with a text, so that the later check for an empty string shows that OpenProfileStore
    // cleared it.
    std::string problem = "unset";
    EXPECT_EQ(ProfileFileProblem(), "") << "absent files are no problem";
    {
        QFile f(QString::fromStdString(userFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ProfileFileProblem(), "") << "a regular file is read";
    EXPECT_NE(dynamic_cast<QSettingsProfileStore*>(OpenProfileStore(problem).get()), nullptr);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(::unlink(userFile.c_str()), 0);

    ASSERT_EQ(::mkfifo(userFile.c_str(), 0644), 0);
    EXPECT_EQ(ProfileFileProblem(),
              "the settings file " + userFile + " is a FIFO, not a regular file");
    const std::unique_ptr<ProfileStore> store = OpenProfileStore(problem);
    EXPECT_EQ(problem, ProfileFileProblem());
    ASSERT_NE(store, nullptr);
    // The caller still gets a store, but not one backed by QSettings, so loading from it cannot
    // wait on the FIFO and gives the defaults.
    EXPECT_EQ(dynamic_cast<QSettingsProfileStore*>(store.get()), nullptr);
    EXPECT_EQ(LoadSettings(*store), AppSettings{}) << "the defaults";
    ASSERT_EQ(::unlink(userFile.c_str()), 0);

    // A link to a FIFO, a folder in the maker's file's place, a FIFO among the system's files.
    ASSERT_EQ(::mkfifo((home.path() + "/pipe").toUtf8().constData(), 0644), 0);
    // The FIFO is found through the link, but the message names the settings path and not the pipe
    // it leads to.
    ASSERT_EQ(::symlink((home.path() + "/pipe").toUtf8().constData(), userFile.c_str()), 0);
    EXPECT_EQ(ProfileFileProblem(),
              "the settings file " + userFile + " is a FIFO, not a regular file");
    ASSERT_EQ(::unlink(userFile.c_str()), 0);
    ASSERT_EQ(::mkdir(makerFile.c_str(), 0755), 0);
    EXPECT_EQ(ProfileFileProblem(),
              "the settings file " + makerFile + " is a folder, not a regular file");
    ASSERT_EQ(::rmdir(makerFile.c_str()), 0);
    // The user's and the maker's files are gone by now, so the search has to go on to the system
    // folder to find this one.
    ASSERT_EQ(::mkfifo(systemFile.c_str(), 0644), 0);
    EXPECT_EQ(ProfileFileProblem(),
              "the settings file " + systemFile + " is a FIFO, not a regular file");

    qputenv("XDG_CONFIG_HOME", oldHome);
    qputenv("XDG_CONFIG_DIRS", oldDirs);
    // qputenv with a null array leaves the variable set but empty, so one that was unset before
    // has to be removed again.
    if (oldHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
    if (oldDirs.isNull()) qunsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace mirabel
