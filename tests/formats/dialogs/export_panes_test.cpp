// The options panes on their own: the JPG slider's steps, the TIFF and BMP buttons, the preview
// showing what the writer keeps, the fill colour, and the cursor's hot spot and zoom.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/color_button.h"
#include "controls/digit_edit.h"
#include "dispatch/dispatch.h"
#include "effects/depth.h"
#include "formats/dialogs/bmp_export_dialog.h"
#include "formats/dialogs/cursor_export_dialog.h"
#include "formats/dialogs/dialog_driver.h"
#include "formats/dialogs/dib_image.h"
#include "formats/dialogs/export_preview.h"
#include "formats/dialogs/jpg_export_dialog.h"
#include "formats/dialogs/tiff_export_dialog.h"
#include "model/dib_convert.h"
#include "platform/settings/settings.h"
#include "support/codec_test_support.h"

#include <QtTest/QTest>

namespace mirabel {
namespace {

// Builds each export dialog directly on a small picture and opens it with show instead of a modal
// loop, so a test can send a key or click and read the result on the next line. Settings go in
// through the constructor and come out through StoreOptions, into a separate object, which keeps
// the dialog's input and output apart. Previews are compared with images made by the same merge
// and reduction functions, or checked pixel by pixel. The last tests cover the fitting and image
// conversion that such previews rest on.
const QString kFilter = QStringLiteral("X|*.x||");

// A canvas with one image that leaves its top left corner bare. At the default 60 x 40 the image
// is 31 x 21 and sits at (15, 10), so pixel (0, 0) shows the fill colour.
struct Picture {
    CPicture p;
    explicit Picture(int w = 60, int h = 40) {
        p.canvasWidth = w;
        p.canvasHeight = h;
        auto b = MakeRef<CPixelBuffer>();
        b->SetDib(ConvertToRgba32(test::MakeSmoothDib(24, w / 2 + 1, h / 2 + 1).get(), nullptr));
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(b.get());
        o->SetPosition(w / 4, h / 4);
        o->SetVisible(true);
        p.objects.AddTail(o.get());
    }
};

// Uses DibToImage for the expected side too, so these tests judge the reduction and not the
// conversion. DibToImageTest below checks the conversion itself.
QImage Expected(const DibPtr& dib) { return DibToImage(dib.get()); }

TEST(ExportPanesTest, JpgSliderStepsStayInRangeAndThePreviewIsTheDecodedJpeg) {
    Picture pic;
    AppSettings settings;
    settings.JPGQuality = 5;
    CJpgExportDialog d(pic.p, settings, kFilter, QStringLiteral(".x"), QString());
    d.show();
    EXPECT_EQ(d.qualityField().edit->text(), QStringLiteral("5"));
    // A page is 10, so 5 would go to -5; the slider stops at its minimum of 1 and the text field
    // follows it.
    QTest::keyClick(d.slider(), Qt::Key_PageDown);
    EXPECT_EQ(d.quality(), 1);
    EXPECT_EQ(d.qualityField().edit->text(), QStringLiteral("1"));
    QTest::keyClick(d.slider(), Qt::Key_End);
    EXPECT_EQ(d.quality(), 100);
    QTest::keyClick(d.slider(), Qt::Key_Left);
    EXPECT_EQ(d.quality(), 99);
    QTest::keyClick(d.slider(), Qt::Key_Home);
    EXPECT_EQ(d.quality(), 1);
    EXPECT_EQ(d.slider()->tickInterval(), 10);

    // At quality 1 the preview shows the JPEG's losses, not the merged picture.
    const DibPtr canvas = ExportCanvas(pic.p, 0xFFFFFF);
    const QImage merged = Expected(canvas);
    const QImage shown = d.preview()->image();
    // Images of different sizes are unequal anyway, so the sizes must agree before the inequality
    // says anything about JPEG losses.
    ASSERT_EQ(shown.size(), merged.size());
    EXPECT_NE(shown, merged);
}

TEST(ExportPanesTest, FillColourRedrawsOnlyWhenItChanges) {
    Picture pic;
    AppSettings settings;
    settings.DefaultBackgroundColor = 0x0000FF;
    CBmpExportDialog d(pic.p, settings, kFilter, QStringLiteral(".x"), QString());
    d.show();
    EXPECT_EQ(d.fillColorButton()->colorRef(), 0x0000FF);
    // The colour is stored with red in its low byte, so 0x0000FF is red and 0x00FF00 below is
    // green.
    EXPECT_EQ(d.preview()->image().pixel(0, 0), qRgb(255, 0, 0));
    // Counted after the dialog has been shown, so that the first drawing is not taken for a
    // redraw.
    const int renders = d.preview()->renderCount();
    d.fillColorButton()->SetColorRef(0x0000FF);
    EXPECT_EQ(d.preview()->renderCount(), renders);
    d.fillColorButton()->SetColorRef(0x00FF00);
    EXPECT_EQ(d.preview()->renderCount(), renders + 1);
    EXPECT_EQ(d.preview()->image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(d.fillColor(), 0x00FF00u);
    AppSettings stored;
    d.StoreOptions(stored);
    EXPECT_EQ(stored.DefaultBackgroundColor, 0x00FF00);
    EXPECT_EQ(settings.DefaultBackgroundColor, 0x0000FF);  // nothing stored by the dialog itself
}

TEST(ExportPanesTest, BmpModesPreviewTheWritersReduction) {
    Picture pic;
    AppSettings settings;
    CBmpExportDialog d(pic.p, settings, kFilter, QStringLiteral(".x"), QString());
    d.show();
    EXPECT_TRUE(d.Button(BmpColors::kTrueColors)->isChecked());
    // Merged on white, which the default settings must also give as the fill colour for the
    // previews to match.
    const DibPtr canvas = ExportCanvas(pic.p, 0xFFFFFF);
    // True Colors is checked at the start and is left out, so each click in the loop really
    // changes the mode.
    for (BmpColors mode : {BmpColors::k16Grays, BmpColors::kBlackWhite, BmpColors::k256Colors,
                           BmpColors::kHighColors}) {
        SCOPED_TRACE(static_cast<int>(mode));
        testing::ClickIndicator(d.Button(mode));
        EXPECT_EQ(d.colors(), mode);
        EXPECT_EQ(d.preview()->image(), Expected(ReduceForBmp(canvas.get(), mode)));
    }
}

TEST(ExportPanesTest, TiffOpensAtTheStoredCodeAndPreviewsBilevelCodes) {
    Picture pic;
    AppSettings settings;
    settings.TIFFEncodeMode = 32946;
    CTiffExportDialog d(pic.p, settings, kFilter, QStringLiteral(".x"), QString());
    d.show();
    // The buttons are looked up by the stored compression code, so the same number selects the
    // button and is written back by StoreOptions.
    EXPECT_TRUE(d.Button(32946)->isChecked());
    EXPECT_EQ(d.Button(32946)->text(), QStringLiteral("&Deflate"));
    testing::ClickIndicator(d.Button(4));
    EXPECT_EQ(d.compression(), 4u);
    // CCITT writes black and white only.
    const QImage shown = d.preview()->image();
    // A null image has no pixels, and the loops below would pass without checking one.
    ASSERT_FALSE(shown.isNull());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
        }
    AppSettings stored;
    d.StoreOptions(stored);
    EXPECT_EQ(stored.TIFFEncodeMode, 4);
}

TEST(ExportPanesTest, CursorHotSpotFieldsZoomAndClicks) {
    {
        Picture small(4, 4);
        CCursorExportDialog d(small.p, kFilter, QStringLiteral(".cur"), QString());
        // The same default gives (1, 8) on the taller canvas below. Here the last row is 3, so y
        // is brought down from 8 to 3.
        EXPECT_EQ(d.hotSpot(), (Point{1, 3}));
        EXPECT_EQ(d.yEdit()->text(), QStringLiteral("3"));
        EXPECT_EQ(d.ySpin()->maximum(), 3);
    }
    Picture pic(16, 20);
    CCursorExportDialog d(pic.p, kFilter, QStringLiteral(".cur"), QString());
    d.show();
    EXPECT_EQ(d.hotSpot(), (Point{1, 8}));
    d.xEdit()->setFocus();
    QTest::keyClick(d.xEdit(), Qt::Key_A, Qt::ControlModifier);
    // The canvas is 16 wide, so x ends at 15. The 2 is accepted, the 5 would make 25 and is
    // refused, and the field, the hot spot and the spin box all stay at 2.
    QTest::keyClicks(d.xEdit(), QStringLiteral("25"));
    EXPECT_EQ(d.xEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(d.hotSpot(), (Point{2, 8}));
    EXPECT_EQ(d.xSpin()->value(), 2);

    // Zoom: 1 -> 2 -> 4 -> 8 -> 16 (in disabled), actual size, out: -2 -> -4 -> -8 (disabled).
    EXPECT_FALSE(d.actualSizeButton()->isEnabled());
    for (int z : {2, 4, 8, 16}) {
        QTest::mouseClick(d.zoomInButton(), Qt::LeftButton);
        EXPECT_EQ(d.preview()->zoom(), z);
    }
    EXPECT_FALSE(d.zoomInButton()->isEnabled());
    // At zoom 16 each picture pixel is a 16 x 16 square. The click is at (83, 185): 83 / 16 is 5
    // and 185 / 16 is 11, with the remainders 3 and 9 dropped.
    QTest::mouseClick(d.preview(), Qt::LeftButton, {}, QPoint(16 * 5 + 3, 16 * 11 + 9));
    EXPECT_EQ(d.hotSpot(), (Point{5, 11}));
    EXPECT_EQ(d.xEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(d.yEdit()->text(), QStringLiteral("11"));
    QTest::mouseClick(d.actualSizeButton(), Qt::LeftButton);
    EXPECT_EQ(d.preview()->zoom(), 1);
    for (int z : {-2, -4, -8}) {
        QTest::mouseClick(d.zoomOutButton(), Qt::LeftButton);
        EXPECT_EQ(d.preview()->zoom(), z);
    }
    EXPECT_FALSE(d.zoomOutButton()->isEnabled());
    EXPECT_EQ(CursorZoomIn(-8), -4);
    // Negative values shrink, so -2 is half size. The step from there goes straight to 1, as -1
    // and 0 are not zoom values.
    EXPECT_EQ(CursorZoomIn(-2), 1);
    EXPECT_EQ(CursorZoomOut(4), 2);
}

TEST(ExportPanesTest, FittingKeepsSmallImagesAndShrinksLargeOnesCentred) {
    const QRect area(0, 0, 100, 80);
    // A smaller image is not enlarged, just centred: (100 - 20) / 2 = 40 and (80 - 10) / 2 = 35.
    EXPECT_EQ(FitIntoArea(20, 10, area), QRect(40, 35, 20, 10));
    // A quarter of the size fits the width, giving 100 x 25. The top is (80 - 25) / 2 = 27.5,
    // rounded down to 27.
    EXPECT_EQ(FitIntoArea(400, 100, area), QRect(0, 27, 100, 25));
    // Here the height decides: a tenth gives 10 x 80, and the area's own left edge is added, 10 +
    // (100 - 10) / 2 = 55.
    EXPECT_EQ(FitIntoArea(100, 800, QRect(10, 10, 100, 80)), QRect(55, 10, 10, 80));
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// The previews' direct conversion gives the model's colours at every depth.
TEST(DibToImageTest, MatchesTheModelsConversionAtEveryDepth) {
    std::vector<DibPtr> blocks;
    // A width of 29 leaves padding at the end of the rows at these depths, for example 87 bytes
    // padded to 88 at 24 bits, so a wrong row length would show.
    for (int bits : {1, 4, 8, 16, 24}) blocks.push_back(test::MakeTestDib(bits, 29, 13));
    // A second 16-bit block, this one made by the model's own conversion.
    blocks.push_back(ConvertTo16Bit(test::MakeTestDib(24, 29, 13).get(), nullptr, 0));
    for (const DibPtr& dib : blocks) {
        SCOPED_TRACE(DibBitCount(dib.get()));
        const DibPtr rgba = ConvertToRgba32(dib.get(), nullptr);
        EXPECT_EQ(DibToImage(dib.get()), DibToImage(rgba.get()));
    }
}

}  // namespace
}  // namespace mirabel
