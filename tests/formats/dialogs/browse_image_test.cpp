// The image open dialog's preview, driven by clicks in its file list: the first frame of a GIF,
// the first image of an icon, the sizes and depth texts, no preview for native files, and the
// "Show &preview" switch.
#include <QCheckBox>
#include <QFileSystemModel>
#include <QImage>
#include <QListView>

#include <gtest/gtest.h>

#include "dispatch/format_rows.h"
#include "formats/dialogs/browse_image_dialog.h"
#include "formats/dialogs/dialog_driver.h"
#include "formats/native_format.h"
#include "model/dib_convert.h"
#include "platform/settings/settings.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

const QString kFilter = QStringLiteral("All|*.*||");

// Clicks the file's row in the dialog's list, once the folder has been read.
void ClickFile(QFileDialog& dialog, const std::string& path) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_TRUE(view && model);
    const QString file = QString::fromStdString(path);
    QModelIndex index;
    QTRY_VERIFY_WITH_TIMEOUT(
        (index = model->index(file)).isValid() && !view->visualRect(index).isEmpty(), 5000);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void Python(const std::string& script) {
    const std::string cmd = std::string("\"") + MIRABEL_SYSTEM_PYTHON + "\" -c \"" + script + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << script;
}

class BrowseImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFormatRows(); }
    void SetUp() override {
        // Made by PIL: a GIF of two frames on a 30 x 20 screen (red, then green), an icon with
        // a 16 x 16 and a 32 x 32 image, a 16-colour BMP.
        Python(
            "from PIL import Image; "
            "a = Image.new('RGB', (30, 20), (255, 0, 0)); b = Image.new('RGB', (30, 20), "
            "(0, 255, 0)); a.save('" +
            dir.File("anim.gif") +
            "', save_all=True, append_images=[b]); "
            "Image.new('RGB', (32, 32), (0, 0, 255)).save('" +
            dir.File("two.ico") +
            "', sizes=[(16, 16), (32, 32)]); "
            "Image.new('RGB', (8, 4), (0, 128, 0)).convert('P', palette=Image.ADAPTIVE, "
            "colors=16).save('" +
            dir.File("p.bmp") + "')");
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(10, 200, 30));
        ASSERT_TRUE(photo.save(QString::fromStdString(dir.File("photo.jpg"))));
        CPicture native;
        native.canvasWidth = native.canvasHeight = 4;
        auto b = MakeRef<CPixelBuffer>();
        b->SetDib(ConvertToRgba32(test::MakeSmoothDib(24, 4, 4).get(), nullptr));
        b->SetName("one");
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(b.get());
        native.objects.AddTail(o.get());
        ASSERT_TRUE(WritePictureFile(dir.File("native.mrb"), native, nullptr));
    }
    test::TempDir dir;
    AppSettings settings;
};

TEST_F(BrowseImageTest, ShowsTheFirstImageWithItsSizeAndDepth) {
    CBrowseImageDialog d(settings, QStringLiteral("Open"), kFilter, false);
    d.setDirectory(QString::fromStdString(dir.Path().string()));
    d.show();

    ClickFile(d, dir.File("anim.gif"));
    EXPECT_EQ(d.widthText(), QStringLiteral("30"));
    EXPECT_EQ(d.heightText(), QStringLiteral("20"));
    EXPECT_EQ(d.colorsText(), QStringLiteral("256"));
    EXPECT_EQ(d.scratch().objects.Count(), 1u);
    ASSERT_FALSE(d.previewArea()->image().isNull());
    EXPECT_EQ(d.previewArea()->image().pixel(5, 5), qRgb(255, 0, 0));  // the first frame
    EXPECT_EQ(d.previewArea()->ImageRect(), QRect(67, 72, 30, 20));

    ClickFile(d, dir.File("two.ico"));
    EXPECT_EQ(d.widthText(), QStringLiteral("16"));
    EXPECT_EQ(d.heightText(), QStringLiteral("16"));
    EXPECT_EQ(d.previewArea()->image().pixel(8, 8), qRgb(0, 0, 255));

    ClickFile(d, dir.File("photo.jpg"));
    EXPECT_EQ(d.widthText(), QStringLiteral("64"));
    EXPECT_EQ(d.heightText(), QStringLiteral("48"));
    EXPECT_EQ(d.colorsText(), QStringLiteral("Truecolor"));

    ClickFile(d, dir.File("p.bmp"));
    EXPECT_EQ(d.colorsText(), QStringLiteral("256"));  // PIL writes palettes as 8 bits

    ClickFile(d, dir.File("native.mrb"));
    EXPECT_EQ(d.widthText(), QString());
    EXPECT_EQ(d.colorsText(), QString());
    EXPECT_TRUE(d.previewArea()->image().isNull());

    // A name typed into the name field previews the file it selects.
    QLineEdit* name = testing::FileNameEdit(&d);
    name->setCompleter(nullptr);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("anim.gif"));
    EXPECT_EQ(d.widthText(), QStringLiteral("30"));
}

TEST_F(BrowseImageTest, ThePreviewSwitchFlipsTheSettingAndLoadsNothingWhileOff) {
    settings.PreviewPic = 0;
    CBrowseImageDialog d(settings, QStringLiteral("Add Image File(s)"), kFilter, true);
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
    d.setDirectory(QString::fromStdString(dir.Path().string()));
    d.show();
    EXPECT_FALSE(d.previewBox()->isChecked());
    ClickFile(d, dir.File("photo.jpg"));
    EXPECT_EQ(d.widthText(), QString());
    EXPECT_EQ(d.scratch().objects.Count(), 0u);

    testing::ClickIndicator(d.previewBox());
    EXPECT_EQ(settings.PreviewPic, 1);
    EXPECT_EQ(d.widthText(), QStringLiteral("64"));  // the current file at once
    testing::ClickIndicator(d.previewBox());
    EXPECT_EQ(settings.PreviewPic, 0);
    EXPECT_EQ(d.widthText(), QString());
    EXPECT_EQ(d.scratch().objects.Count(), 0u);
}

TEST(ColorDepthTextTest, NamesTheDepths) {
    EXPECT_EQ(ColorDepthText(1), QStringLiteral("2"));
    EXPECT_EQ(ColorDepthText(4), QStringLiteral("16"));
    EXPECT_EQ(ColorDepthText(8), QStringLiteral("256"));
    EXPECT_EQ(ColorDepthText(16), QStringLiteral("Hicolor"));
    EXPECT_EQ(ColorDepthText(24), QStringLiteral("Truecolor"));
    EXPECT_EQ(ColorDepthText(32), QStringLiteral("Truecolor"));
}

}  // namespace
}  // namespace mirabel
