// The video open dialog with an AVI made by ffmpeg: its size and frame count, the video playing
// fitted into the preview area, and "Auto &play" switched off and on.
#include <QCheckBox>
#include <QFileSystemModel>
#include <QListView>

#include <gtest/gtest.h>

#include "formats/dialogs/browse_video_dialog.h"
#include "formats/dialogs/dialog_driver.h"
#include "formats/dialogs/video_player.h"
#include "platform/settings/settings.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

// Drives the video open dialog with real mouse clicks on a folder holding one playable clip and
// one file that merely has the .avi ending. ClickFile selects a row, after which the tests read
// the dialog's size and frame texts and the state of its player. The "Auto play" box and the
// AutoPlay setting are checked together, since a click on the box must change both the setting and
// what is shown.
void ClickFile(QFileDialog& dialog, const std::string& path) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_TRUE(view && model);
    QModelIndex index;
    // The file model reads folders in the background, so this runs the event loop until the row
    // exists and has been laid out. A click before that would hit nothing.
    QTRY_VERIFY_WITH_TIMEOUT((index = model->index(QString::fromStdString(path))).isValid() &&
                                 !view->visualRect(index).isEmpty(),
                             5000);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

class BrowseVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        avi = dir.File("clip.avi");
        // Twelve frames at 10 per second last 1.2 seconds, well within the 5 seconds the playing
        // test waits.
        const std::string cmd =
            "ffmpeg -loglevel error -y -f lavfi -i "
            "testsrc=size=320x96:rate=10 -frames:v 12 -c:v mjpeg \"" +
            avi + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // A bare RIFF head of type WAVE: the name passes the dialog's filter, but the content is
        // not an AVI.
        test::WriteBytes(dir.File("wave.avi"),
                         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    }
    test::TempDir dir;
    std::string avi;
    AppSettings settings;
};

TEST_F(BrowseVideoTest, ShowsTheHeaderAndPlaysTheVideoFitted) {
    CBrowseVideoDialog d(settings, QStringLiteral("Add AVI"), QStringLiteral("AVI|*.avi||"));
    d.setDirectory(QString::fromStdString(dir.Path().string()));
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add AVI"));
    EXPECT_TRUE(d.autoPlayBox()->isChecked());
    ClickFile(d, avi);
    EXPECT_EQ(d.widthText(), QStringLiteral("320"));
    EXPECT_EQ(d.heightText(), QStringLiteral("96"));
    EXPECT_EQ(d.framesText(), QStringLiteral("12"));
    ASSERT_TRUE(d.player()->isOpen());
    // 320 x 96 into the area's inside: scaled by 320 / width, centred.
    const QRect area = d.previewArea()->contentsRect();
    const QRect placed = d.player()->geometry();
    EXPECT_EQ(placed.width(), area.width());
    // Keeps the proportions and drops the fraction. If the area were 160 wide, the scale would be
    // 320 / 160 = 2 and the height 96 / 2 = 48.
    EXPECT_EQ(placed.height(), static_cast<int>(96 / (320.0 / area.width())));
    EXPECT_EQ(placed.top(), area.top() + (area.height() - placed.height()) / 2);
    // Plays once through every frame.
    QTRY_VERIFY_WITH_TIMEOUT(!d.player()->isPlaying(), 5000);
    EXPECT_EQ(d.player()->framesShown(), 12);
    EXPECT_FALSE(d.player()->frame().isNull());

    // Selecting a file that cannot be read must also clear the texts and close the clip shown
    // before.
    ClickFile(d, dir.File("wave.avi"));
    EXPECT_EQ(d.widthText(), QString());
    EXPECT_EQ(d.framesText(), QString());
    EXPECT_FALSE(d.player()->isOpen());
}

TEST_F(BrowseVideoTest, AutoPlayOffShowsNothingUntilSwitchedOn) {
    // Set before the dialog is built, so that it opens with playing switched off.
    settings.AutoPlay = 0;
    CBrowseVideoDialog d(settings, QStringLiteral("Open AVI File"), QStringLiteral("AVI|*.avi||"));
    d.setDirectory(QString::fromStdString(dir.Path().string()));
    d.show();
    ClickFile(d, avi);
    EXPECT_EQ(d.widthText(), QString());
    EXPECT_FALSE(d.player()->isOpen());
    // The clip is still selected, so switching on must load and start it without another click in
    // the list.
    testing::ClickIndicator(d.autoPlayBox());
    EXPECT_EQ(settings.AutoPlay, 1);
    EXPECT_EQ(d.framesText(), QStringLiteral("12"));
    EXPECT_TRUE(d.player()->isPlaying());
    testing::ClickIndicator(d.autoPlayBox());
    EXPECT_EQ(settings.AutoPlay, 0);
    EXPECT_EQ(d.framesText(), QString());
    EXPECT_FALSE(d.player()->isOpen());
}

}  // namespace
}  // namespace mirabel
