// Opening the program's own multi-image formats as documents, from files made by ImageMagick:
// every frame of a GIF becomes an object, a layered PSD keeps its layers' visibility, and Add AVI
// appends the frames of a video made by ffmpeg.
#include <QProcess>

#include <gtest/gtest.h>

#include "dispatch/format_rows.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

// Waits for the program to end. QProcess::execute gives a negative number when the program can't
// start or crashes, so a machine without this ImageMagick binary fails the test instead of
// skipping it.
bool Convert(const QStringList& args) {
    return QProcess::execute(QStringLiteral("convert-im6.q16"), args) == 0;
}

class FormatsOpenTest : public ::testing::Test {
protected:
    // Runs before each test, so that the format rows are in place before a document looks for a
    // reader.
    void SetUp() override { RegisterFormatRows(); }
    testing::DocEnvironment env;
    QTemporaryDir dir;
};

TEST_F(FormatsOpenTest, GifFramesBecomeNamedObjectsWithOnlyTheFirstVisible) {
    const QString gif = dir.filePath(QStringLiteral("five.gif"));
    ASSERT_TRUE(Convert({QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:red"),
                         QStringLiteral("xc:lime"), QStringLiteral("xc:blue"),
                         QStringLiteral("xc:yellow"), QStringLiteral("xc:white"), gif}));
    // Uses up one name, so the "Obj - 1" expected below shows that opening starts the counter
    // again. Without that the first frame would be "Obj - 2".
    env.namer.NextObjectName();
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnOpenDocument(gif));
    ASSERT_EQ(doc.objects.Count(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(doc.objects.At(i)->Buffer()->Name(), "Obj - " + std::to_string(i + 1));
        EXPECT_EQ(doc.objects.At(i)->Visible(), i == 0) << i;
    }
    // Index 2 is the third frame. The value reads as alpha, red, green, blue from the high byte
    // down.
    EXPECT_EQ(doc.objects.At(2)->Buffer()->GetPixel(1, 1), 0xFF0000FFu);  // blue
    EXPECT_FALSE(doc.nativeFileLoaded());
    EXPECT_FALSE(doc.psdLayersLoaded());
}

TEST_F(FormatsOpenTest, LayeredPsdKeepsItsLayersVisibility) {
    const QString psd = dir.filePath(QStringLiteral("layers.psd"));
    // The first image is the merged composite; the two after it are the layers.
    ASSERT_TRUE(
        Convert(QStringLiteral("( -size 20x16 xc:orange ) ( -size 10x8 xc:red -repage +2+3 ) "
                               "( -size 6x6 xc:blue -repage +12+9 ) -depth 8 -alpha on")
                    .split(QLatin1Char(' ')) +
                QStringList{psd}));
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnOpenDocument(psd));
    EXPECT_TRUE(doc.psdLayersLoaded());
    // The canvas takes the 20 x 16 size of the composite, which itself doesn't become an object:
    // three images go in and two objects come out.
    EXPECT_EQ(doc.canvasWidth, 20);
    EXPECT_EQ(doc.canvasHeight, 16);
    ASSERT_EQ(doc.objects.Count(), 2u);
    for (std::size_t i = 0; i < doc.objects.Count(); ++i) {
        EXPECT_EQ(doc.objects.At(i)->Buffer()->Name(), "Obj - " + std::to_string(i + 1));
        EXPECT_TRUE(doc.objects.At(i)->Visible()) << i;
    }
    // The head of the list is the bottom layer and the tail the top one. Each keeps the offset
    // given to ImageMagick, so red sits at 2,3 and blue at 12,9.
    EXPECT_EQ(doc.objects.Head()->Position(), (Point{2, 3}));
    EXPECT_EQ(doc.objects.Head()->Buffer()->GetPixel(0, 0), 0xFFFF0000u);  // red
    const CImageObject* top = doc.objects.Tail();
    EXPECT_EQ(top->Position(), (Point{12, 9}));
    EXPECT_EQ(top->GetSize(), (Size{6, 6}));
}

TEST_F(FormatsOpenTest, AddAviAppendsEveryFrameAsOneUndoableStep) {
    const QString avi = dir.filePath(QStringLiteral("clip.avi"));
    // Makes a clip of exactly three frames. With the one object of the new document that gives the
    // four expected below.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                QStringLiteral("-v error -y -f lavfi -i testsrc=size=32x24:rate=5 "
                                               "-frames:v 3 -c:v mjpeg")
                                        .split(QLatin1Char(' ')) +
                                    QStringList{avi}),
              0);
    env.settings.NewImageWidth = 100;
    env.settings.NewImageHeight = 50;
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    env.ui.aviFile = avi;
    doc.OnAddAvi();
    EXPECT_EQ(env.ui.aviCaption, QStringLiteral("Add AVI"));
    ASSERT_EQ(doc.objects.Count(), 4u);
    EXPECT_EQ(doc.canvasWidth, 100);  // the canvas keeps its size
    // Starts at 1 to pass over the new document's own object. The names go on from it, so the
    // frames are "Obj - 2" to "Obj - 4". All three are selected but only the first is shown.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(doc.objects.At(i)->GetSize(), (Size{32, 24}));
        EXPECT_EQ(doc.objects.At(i)->Visible(), i == 1) << i;
        EXPECT_TRUE(doc.objects.At(i)->Selected());
        EXPECT_EQ(doc.objects.At(i)->Buffer()->Name(), "Obj - " + std::to_string(i + 1));
    }
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Add AVI"));
    // A single undo has to take away all three frames.
    doc.OnEditUndo();
    EXPECT_EQ(doc.objects.Count(), 1u);
}

}  // namespace
}  // namespace mirabel
