// The document's life: New with and without the dialog, Open, Save, the Close prompt, Add
// Image(s), Undo and Redo, the object commands and Resize Image.
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "effects/kernels.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "support/doc_test_support.h"
#include "support/objects.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;
using testing::WriteImageFile;

// Returns the pixel with alpha in the high byte, then red, green and blue.
std::uint32_t PixelAt(const CImageObject* o, int x, int y) { return o->Buffer()->GetPixel(x, y); }

// The pixels are not all equal: column x adds x to the given colour, so a horizontal mirror shows.
// From 0xFF204080, the pixel in column 1 is 0xFF204081. The sum must stay within the blue byte, or
// it carries into green. Every row is the same.
RefPtr<CImageObject> SolidObject(int w, int h, std::uint32_t bgra, bool visible, bool selected,
                                 const char* name) {
    DibPtr dib = CreateDib(w, h, 32, 0);
    // The view points into the bitmap that dib owns, so the pixels are filled in before dib is
    // moved into the object.
    const Dib32View v = View32(dib.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.Row(y)[x] = bgra + std::uint32_t(x);  // rows differ by column
    return test::MakeObject(std::move(dib),
                            {.name = name, .visible = visible, .selected = selected});
}

// Each test starts with new settings, a new name counter and an empty directory. The documents of
// one test share them through env.context, which is how one document's actions can be seen by the
// next.
class DocTest : public ::testing::Test {
protected:
    DocEnvironment env;
    QTemporaryDir dir;
};

TEST_F(DocTest, FirstNewSkipsTheDialogLaterOnesAskAndWriteTheSettingsBack) {
    // No dialog is shown for the first document, so its size and colour come straight from these
    // settings.
    env.settings.NewImageWidth = 30;
    env.settings.NewImageHeight = 20;
    env.settings.InitColor = 0x0000FF;  // red as 0x00BBGGRR
    CMirabelDoc first(env.context);
    ASSERT_TRUE(first.OnNewDocument());
    EXPECT_EQ(env.ui.newImageAsked, 0);
    EXPECT_EQ(first.canvasWidth, 30);
    EXPECT_EQ(first.canvasHeight, 20);
    ASSERT_EQ(first.objects.Count(), 1u);
    const CImageObject* o = first.objects.Head();
    EXPECT_TRUE(o->Visible());
    EXPECT_TRUE(o->Selected());
    EXPECT_EQ(o->Buffer()->Name(), "Obj - 1");
    // This is the last pixel of the 30 x 20 bitmap, so the fill reaches the far corner. Red moves
    // from the low byte of the setting to the third byte of the pixel, and full alpha is added.
    EXPECT_EQ(PixelAt(o, 29, 19), 0xFFFF0000u);  // opaque red in BGRA
    EXPECT_FALSE(first.IsModified());
    EXPECT_EQ(first.history().UndoCount(), 0u);

    // The second asks; the user picks 640 x 480 transparent.
    env.ui.newImage = [](AppSettings& s) {
        s.NewImageWidth = 640;
        s.NewImageHeight = 480;
        s.InitTransparent = 1;
    };
    env.namer.NextObjectName();  // the counter goes back to 1 for every new document
    // A separate document object, yet it does ask. What counts as the first one is therefore
    // remembered outside the document, in what the two share.
    CMirabelDoc second(env.context);
    ASSERT_TRUE(second.OnNewDocument());
    EXPECT_EQ(env.ui.newImageAsked, 1);
    EXPECT_EQ(env.settings.NewImageWidth, 640);
    EXPECT_EQ(second.canvasWidth, 640);
    EXPECT_EQ(second.canvasHeight, 480);
    const CImageObject* t = second.objects.Head();
    EXPECT_EQ(t->GetSize(), (Size{640, 480}));
    EXPECT_TRUE(t->Visible());
    EXPECT_TRUE(t->Selected());
    EXPECT_EQ(t->Buffer()->Name(), "Obj - 1");
    // The shift leaves only the alpha byte, so the corners and the centre must be fully
    // transparent whatever colour they carry.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}})
        EXPECT_EQ(PixelAt(t, x, y) >> 24, 0u) << x << "," << y;

    // Cancel makes no document.
    env.ui.newImage = nullptr;
    CMirabelDoc third(env.context);
    EXPECT_FALSE(third.OnNewDocument());
}

TEST_F(DocTest, NewWithoutDialogFallsBackFromSizesOutOfRange) {
    // The settings can hold sizes that no dialog has checked. Here 0 is too small and 5000 too
    // large, and the document falls back to 640 x 480.
    env.settings.NewImageWidth = 0;
    env.settings.NewImageHeight = 5000;
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.canvasWidth, 640);
    EXPECT_EQ(doc.canvasHeight, 480);
}

TEST_F(DocTest, OpenRenamesObjectsShowsTheFirstAndShowsProgress) {
    const QString png = WriteImageFile(dir, QStringLiteral("photo.png"), 7, 5, QColor(10, 20, 30));
    // Two names are used up, so the next would be "Obj - 3". The "Obj - 1" below shows that
    // opening resets the counter.
    env.namer.NextObjectName();
    env.namer.NextObjectName();
    CMirabelDoc doc(env.context);
    // Set beforehand so that the check after opening proves the flag is cleared and was not merely
    // clear from the start.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnOpenDocument(png));
    EXPECT_EQ(doc.canvasWidth, 7);
    EXPECT_EQ(doc.canvasHeight, 5);
    ASSERT_EQ(doc.objects.Count(), 1u);
    EXPECT_EQ(doc.objects.Head()->Buffer()->Name(), "Obj - 1");
    EXPECT_TRUE(doc.objects.Head()->Visible());
    // The colour 10, 20, 30 is 0A, 14, 1E in hexadecimal, with full alpha in front.
    EXPECT_EQ(PixelAt(doc.objects.Head(), 3, 3), 0xFF0A141Eu);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.title(), QStringLiteral("photo.png"));
    EXPECT_FALSE(doc.nativeFileLoaded());
    ASSERT_EQ(env.ui.progressLabels.size(), 1u);
    EXPECT_EQ(env.ui.progressLabels[0], QStringLiteral("Reading file photo.png"));
    // Back at zero, so the progress display opened for reading has been closed again.
    EXPECT_EQ(env.ui.openProgress, 0);
    EXPECT_TRUE(env.ui.messages.empty());
}

TEST_F(DocTest, OpenOfEveryCodecFormatGivesOneNamedVisibleObject) {
    CPicture source;
    source.canvasWidth = 6;
    source.canvasHeight = 4;
    // The temporary reference ends with this statement, so the list has to keep the object alive
    // by itself.
    source.objects.AddTail(SolidObject(6, 4, 0xFF3060C0, true, false, "s").get());
    for (const char* ext : {"bmp", "dib", "jpg", "jpeg", "png", "pcx", "tga", "tif", "tiff"}) {
        SCOPED_TRACE(ext);
        const QString path = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(ext));
        const std::string e = ext;
        // The second letter is tested too because "tga" also starts with t: "tif" and "tiff" get
        // 1, "jpg" and "jpeg" get 85, and the rest, "tga" among them, get 0.
        const std::uint32_t flags = e[0] == 't' && e[1] == 'i' ? 1 : e[0] == 'j' ? 85 : 0;
        ASSERT_TRUE(SaveWithCodec(source, path.toStdString(), flags, {0, 0}, nullptr, 0xFFFFFF));
        // Moves the counter on in every turn, so each format has to reset it by itself.
        env.namer.NextObjectName();
        CMirabelDoc doc(env.context);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.canvasWidth, 6);
        EXPECT_EQ(doc.canvasHeight, 4);
        ASSERT_EQ(doc.objects.Count(), 1u);
        EXPECT_EQ(doc.objects.Head()->Buffer()->Name(), "Obj - 1");
        EXPECT_TRUE(doc.objects.Head()->Visible());
        // An opened object is shown but not selected, unlike the one that a new document starts
        // with.
        EXPECT_FALSE(doc.objects.Head()->Selected());
        // Exactly one name has been taken since the reset.
        EXPECT_EQ(env.namer.Peek(), 2);
    }
}

TEST_F(DocTest, OpenNativeKeepsNamesAndVisibility) {
    CPicture saved;
    saved.canvasWidth = 9;
    saved.canvasHeight = 8;
    // The bottom object is hidden and has a name of its own. Opening another kind of file would
    // rename it and show the first object, so both would be lost if the native file were treated
    // the same way.
    saved.objects.AddTail(SolidObject(3, 3, 0xFF000000, false, false, "back").get());
    saved.objects.AddTail(SolidObject(2, 2, 0xFF00FF00, true, false, "front").get());
    const QString path = dir.filePath(QStringLiteral("two.mrb"));
    ASSERT_TRUE(WritePictureFile(path.toStdString(), saved, nullptr));

    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // The bar starts at 0 and the reader moves it on.
    ASSERT_GE(env.ui.progress.reports.size(), 2u);
    EXPECT_EQ(env.ui.progress.reports.front(), 0);
    EXPECT_GT(env.ui.progress.reports.back(), 0);
    // The bar may stand still but must not go back.
    EXPECT_TRUE(std::is_sorted(env.ui.progress.reports.begin(), env.ui.progress.reports.end()));
    EXPECT_EQ(env.ui.progressLabels.back(), QStringLiteral("Reading file two.mrb"));
    ASSERT_EQ(doc.objects.Count(), 2u);
    EXPECT_EQ(doc.objects.At(0)->Buffer()->Name(), "back");
    EXPECT_FALSE(doc.objects.At(0)->Visible());
    EXPECT_EQ(doc.objects.At(1)->Buffer()->Name(), "front");
    EXPECT_TRUE(doc.objects.At(1)->Visible());
    // This flag is what sets the native file apart on a later close: it can be rewritten in place,
    // with no dialog.
    EXPECT_TRUE(doc.nativeFileLoaded());
    EXPECT_FALSE(doc.psdLayersLoaded());
}

TEST_F(DocTest, OpenOfAnUnreadableFileFailsWithItsMessage) {
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a png at all");
    // f stays in scope to the end of the test, so it has to be closed here for the text to reach
    // the disk before the document reads it.
    f.close();
    // Three ways to fail: a known extension with wrong content, a known extension with no file,
    // and an extension without a reader. All give the same message text.
    for (const QString& p : {path, dir.filePath(QStringLiteral("missing.jpg")),
                             dir.filePath(QStringLiteral("unknown.xyz"))}) {
        env.ui.messages.clear();
        CMirabelDoc doc(env.context);
        EXPECT_FALSE(doc.OnOpenDocument(p));
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, "Load file " + p.toStdString() + " fail!");
        EXPECT_EQ(env.ui.messages[0].caption, "Error");
        // The progress display must be closed on the failing path as well.
        EXPECT_EQ(env.ui.openProgress, 0);
    }
}

TEST(ProposedSaveName, ReplacesTheExtensionOfTheFileName) {
    // Only the part after the last dot of the file name is replaced, so "a.b.tiff" keeps "a.b". A
    // dot in a folder name doesn't count: "/pics.d/noext" has no extension and gets one added.
    const std::pair<const char*, const char*> cases[] = {
        {"/pics/photo.jpg", "/pics/photo.mrb"},
        {"/pics/photo.MRB", "/pics/photo.mrb"},
        {"/pics/a.b.tiff", "/pics/a.b.mrb"},
        {"/pics.d/noext", "/pics.d/noext.mrb"},
        {"", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(CMirabelDoc::ProposedSaveName(QString::fromUtf8(in)), QString::fromUtf8(out))
            << in;
}

TEST_F(DocTest, SaveAlwaysAsksProposingMrbAndNeverChangesTheTitle) {
    const QString jpg = WriteImageFile(dir, QStringLiteral("photo.jpg"), 4, 4, Qt::blue);
    QFile original(jpg);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Kept to prove at the end that saving under the chosen name did not touch the file the
    // document came from.
    const QByteArray jpgBytes = original.readAll();
    original.close();

    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnOpenDocument(jpg));
    doc.SetModifiedFlag(true);
    const QString target = dir.filePath(QStringLiteral("chosen.mrb"));
    // The name that the save dialog will answer with. It differs from the proposed "photo.mrb", so
    // the test can tell which of the two was used.
    env.ui.saveName = target;
    ASSERT_TRUE(doc.OnFileSave());
    ASSERT_EQ(env.ui.proposedNames.size(), 1u);
    EXPECT_EQ(env.ui.proposedNames[0], dir.filePath(QStringLiteral("photo.mrb")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.title(), QStringLiteral("photo.jpg"));
    // The document stays tied to the jpg after the save, so the next save will propose "photo.mrb"
    // again.
    EXPECT_EQ(doc.path(), jpg);
    EXPECT_EQ(env.ui.progressLabels.back(), QStringLiteral("Saving file chosen.mrb"));
    CPicture back;
    // Reads the file back to show that it is a complete native picture and not just a file that
    // exists.
    ASSERT_TRUE(ReadPictureFile(target.toStdString(), back, nullptr));
    EXPECT_EQ(back.objects.Count(), 1u);
    QFile again(jpg);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), jpgBytes);

    // A cancelled dialog writes nothing and keeps the flag.
    doc.SetModifiedFlag(true);
    env.ui.saveName.clear();
    EXPECT_FALSE(doc.OnFileSave());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTest, FailedSaveShowsTheErrorAndKeepsTheDocumentModified) {
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    // A new document starts unmodified, so the flag is set by hand to see whether the failed save
    // leaves it alone.
    doc.SetModifiedFlag(true);
    const QString target = dir.filePath(QStringLiteral("no/such/folder/x.mrb"));
    env.ui.saveName = target;
    EXPECT_FALSE(doc.OnFileSave());
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Save to file " + target.toStdString() + " fail!");
    EXPECT_EQ(env.ui.messages[0].caption, "Error");
    EXPECT_EQ(env.ui.messages[0].icon, MessageIcon::Error);
    // If a failed save cleared the flag, the document could be closed without a prompt and the
    // changes would be lost.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(env.ui.proposedNames[0].isEmpty());  // a new document proposes nothing
}

// The answer goes through this variable because a plain function has no other way to receive it.
// Each case must set it before it calls SaveModified.
SaveAnswer g_answer = SaveAnswer::Cancel;
SaveAnswer ScriptedAnswer(const QString&) { return g_answer; }

// Puts a scripted answer in place of the save prompt. The hook is static and so shared by every
// document in the process, which is why TearDown has to remove it before other tests run.
class ClosePromptTest : public DocTest {
protected:
    void SetUp() override { CDocument::SetAskSave(&ScriptedAnswer); }
    void TearDown() override { CDocument::SetAskSave(nullptr); }
};

TEST_F(ClosePromptTest, EachAnswerAndEachKindOfPath) {
    const QString jpg = WriteImageFile(dir, QStringLiteral("photo.jpg"), 4, 4, Qt::green);
    CPicture one;
    one.canvasWidth = one.canvasHeight = 2;
    one.objects.AddTail(SolidObject(2, 2, 0xFF000000, true, false, "only").get());
    const QString mrb = dir.filePath(QStringLiteral("kept.mrb"));
    ASSERT_TRUE(WritePictureFile(mrb.toStdString(), one, nullptr));

    // closes is what SaveModified must return, and dialogShown tells whether the save dialog was
    // reached on the way. An empty dialogAnswer stands for a dialog that the user cancels.
    struct Case {
        const char* name;
        QString open;  // empty: a new document
        SaveAnswer answer;
        QString dialogAnswer;
        bool closes;
        bool dialogShown;
    };
    const QString chosen = dir.filePath(QStringLiteral("chosen.mrb"));
    // The cases share one environment, so a later new document asks through the dialog. This
    // function accepts it with the settings as they are; without it OnNewDocument would count as
    // cancelled and return false.
    env.ui.newImage = [](AppSettings&) {};
    // Only a native file is rewritten without asking for a name. Saving a jpg or a new document
    // goes through the dialog, and the close is stopped if that dialog is cancelled or the write
    // fails, so no change is lost by closing.
    const Case cases[] = {
        {"cancel", jpg, SaveAnswer::Cancel, chosen, false, false},
        {"no", jpg, SaveAnswer::Discard, chosen, true, false},
        {"yes, native file rewritten", mrb, SaveAnswer::Save, QString(), true, false},
        {"yes, jpg asks", jpg, SaveAnswer::Save, chosen, true, true},
        {"yes, jpg, dialog cancelled", jpg, SaveAnswer::Save, QString(), false, true},
        {"yes, new document asks", QString(), SaveAnswer::Save, chosen, true, true},
        {"yes, write fails", QString(), SaveAnswer::Save, dir.filePath(QStringLiteral("x/y/z.mrb")),
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases save to the same name. Removing the file first makes the check at the end
        // prove that this case wrote it.
        QFile::remove(chosen);
        env.ui.proposedNames.clear();
        env.ui.saveName = c.dialogAnswer;
        CMirabelDoc doc(env.context);
        // Both calls leave the document unmodified, so the flag has to be set after this step.
        ASSERT_TRUE(c.open.isEmpty() ? doc.OnNewDocument() : doc.OnOpenDocument(c.open));
        // The change the prompt is about: one more object.
        doc.objects.AddTail(SolidObject(1, 1, 0xFF123456, true, false, "added").get());
        doc.SetModifiedFlag(true);
        g_answer = c.answer;
        EXPECT_EQ(doc.SaveModified(), c.closes);
        EXPECT_EQ(!env.ui.proposedNames.empty(), c.dialogShown);
        if (c.open == jpg && c.dialogShown) {
            EXPECT_EQ(env.ui.proposedNames[0], dir.filePath(QStringLiteral("photo.mrb")));
        }
        if (c.open == mrb) {
            CPicture back;
            ASSERT_TRUE(ReadPictureFile(mrb.toStdString(), back, nullptr));
            // One object was in the file and one was added, so two show that the changed picture
            // went to the document's own path.
            EXPECT_EQ(back.objects.Count(), 2u);
        }
        if (c.dialogShown && c.closes) {
            // Checked only when the dialog gave a name and the close went through, since only then
            // was the file written.
            EXPECT_TRUE(QFileInfo::exists(chosen));
        }
    }
}

TEST_F(DocTest, AddImageFilesAppendsNamedSelectedObjectsWithOneHistoryEntry) {
    const QString a = WriteImageFile(dir, QStringLiteral("a.png"), 3, 2, Qt::red);
    const QString b = WriteImageFile(dir, QStringLiteral("b.bmp"), 5, 4, Qt::blue);
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());  // "Obj - 1", selected
    ASSERT_TRUE(doc.AddImageFiles({a, b}, true));
    ASSERT_EQ(doc.objects.Count(), 3u);
    // Adding takes the selection away from the objects that were there before, so the next command
    // acts on the new ones alone.
    EXPECT_FALSE(doc.objects.At(0)->Selected());
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(doc.objects.At(i)->Selected());
        EXPECT_TRUE(doc.objects.At(i)->Visible());
        // The names go on from the new document's "Obj - 1" in the order of the list: a.png is
        // "Obj - 2" and b.bmp is "Obj - 3".
        EXPECT_EQ(doc.objects.At(i)->Buffer()->Name(), "Obj - " + std::to_string(i + 1));
    }
    EXPECT_EQ(doc.canvasWidth, 640);  // the canvas keeps its size
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Add image file(s)"));
    doc.OnEditUndo();
    EXPECT_EQ(doc.objects.Count(), 1u);
    // Undo brings back the earlier selection as well as the earlier count.
    EXPECT_TRUE(doc.objects.Head()->Selected());
}

TEST_F(DocTest, AddImageFilesStopsAtAFailingFileAndRecordsNothing) {
    const QString a = WriteImageFile(dir, QStringLiteral("a.png"), 3, 2, Qt::red);
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString c = WriteImageFile(dir, QStringLiteral("c.png"), 2, 2, Qt::blue);
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.AddImageFiles({a, missing, c}, true));
    // The new document's object and a.png. What was loaded before the failure stays, and c.png
    // after it is not tried.
    ASSERT_EQ(doc.objects.Count(), 2u);
    EXPECT_EQ(doc.objects.At(1)->GetSize(), (Size{3, 2}));
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Load file " + missing.toStdString() + " fail!");
    // Because of the failure, the object that stayed has no history entry and doesn't set the
    // modified flag, so undo can't take it away.
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocTest, UndoAndRedoFollowTheHistoryAndMarkModified) {
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Can't &Undo"));
    EXPECT_EQ(doc.RedoMenuText(), QStringLiteral("Can't &Redo"));
    // Taken before the command, so undo can be checked against the real pixel and not only against
    // the menu text.
    const std::uint32_t before = PixelAt(doc.objects.Head(), 0, 0);
    doc.OnNegative();
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Negative"));
    EXPECT_NE(PixelAt(doc.objects.Head(), 0, 0), before);
    // Cleared before the undo, and again before the redo, to show that each of them marks the
    // document as modified by itself.
    doc.SetModifiedFlag(false);
    doc.OnEditUndo();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(PixelAt(doc.objects.Head(), 0, 0), before);
    // The only entry has moved from the undo side to the redo side.
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    EXPECT_EQ(doc.RedoMenuText(), QStringLiteral("Redo Negative"));
    doc.SetModifiedFlag(false);
    doc.OnEditRedo();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Negative"));
}

TEST_F(DocTest, ObjectCommandsCheckTheirPreconditions) {
    struct Case {
        const char* name;
        bool visible, selected;
        const char* message;
    };
    // Visibility is checked before selection. In the second case the object is selected, but since
    // nothing is visible the message is about presence.
    const Case cases[] = {
        {"only visible object unselected", true, false, "A object must be selected at least!"},
        {"no visible object", false, true, "A object must be present at least!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.ui.messages.clear();
        CMirabelDoc doc(env.context);
        doc.canvasWidth = doc.canvasHeight = 4;
        doc.objects.AddTail(SolidObject(4, 4, 0xFF204080, c.visible, c.selected, "o").get());
        // Calls each command through a member pointer on the same document. Every one is refused,
        // so four messages gather and the object stays as it was for the next.
        for (auto command :
             {&CMirabelDoc::OnGray, &CMirabelDoc::OnNegative, &CMirabelDoc::OnMirrorHorizontally,
              &CMirabelDoc::OnMirrorVertically}) {
            (doc.*command)();
        }
        ASSERT_EQ(env.ui.messages.size(), 4u);
        for (const auto& m : env.ui.messages) EXPECT_EQ(m.text, c.message);
        EXPECT_EQ(doc.history().UndoCount(), 0u);
        // The original colour plus 1 for column 1, so no command has changed the pixels.
        EXPECT_EQ(PixelAt(doc.objects.Head(), 1, 0), 0xFF204081u);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(DocTest, PixelCommandsChangeOnlyVisibleSelectedObjects) {
    using Kernel = DibPtr (*)(const std::uint8_t*);
    struct Case {
        void (CMirabelDoc::*command)();
        Kernel kernel;
        const char* label;
    };
    const Case cases[] = {
        {&CMirabelDoc::OnGray, &GrayDib, "Undo Gray"},
        {&CMirabelDoc::OnNegative, &NegativeDib, "Undo Negative"},
        {&CMirabelDoc::OnMirrorHorizontally, &MirrorHorizontalDib, "Undo Mirror horizontally"},
        {&CMirabelDoc::OnMirrorVertically, &MirrorVerticalDib, "Undo Mirror vertically"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CMirabelDoc doc(env.context);
        doc.canvasWidth = doc.canvasHeight = 8;
        // Three objects with equal pixels that differ only in visibility and selection. The local
        // references let the test look at each of them after the command.
        auto target = SolidObject(3, 2, 0xFF102030, true, true, "target");
        auto hidden = SolidObject(3, 2, 0xFF102030, false, true, "hidden");
        auto unselected = SolidObject(3, 2, 0xFF102030, true, false, "unselected");
        // The rows differ so the vertical mirror shows too.
        View32(target->Buffer()->Dib()).Row(1)[0] = 0x80FFFFFF;
        doc.objects.AddTail(target.get());
        doc.objects.AddTail(hidden.get());
        doc.objects.AddTail(unselected.get());
        // Both are taken before the command runs, because afterwards the object no longer has its
        // old pixels. The expected result comes from the same kernel, so this checks which kernel
        // runs on which object and not the kernel's arithmetic.
        DibPtr expected = c.kernel(target->Buffer()->Dib());
        DibPtr original = CopyDib(target->Buffer()->Dib());
        const std::uint32_t untouched = PixelAt(hidden.get(), 0, 0);
        (doc.*c.command)();
        // Compares the whole bitmap block, header included, after fetching the object's bitmap
        // again.
        EXPECT_EQ(std::memcmp(target->Buffer()->Dib(), expected.get(), DibSize(expected.get())), 0);
        EXPECT_EQ(PixelAt(hidden.get(), 0, 0), untouched);
        EXPECT_EQ(PixelAt(unselected.get(), 0, 0), untouched);
        EXPECT_EQ(doc.UndoMenuText(), QString::fromUtf8(c.label));
        EXPECT_TRUE(doc.IsModified());
        doc.OnEditUndo();
        // Undo must give back every byte, which for Gray can't be worked out from the result and
        // so needs the old pixels to be kept.
        EXPECT_EQ(std::memcmp(target->Buffer()->Dib(), original.get(), DibSize(original.get())), 0);
    }
}

TEST_F(DocTest, ResizeImageRecordsOneCanvasActionUnlessTheSizeStays) {
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    env.settings.KeepAspectWhenResizing = 1;

    env.ui.resizeOk = true;
    // The size stays at 640 x 480 and only the aspect choice changes. That choice is still written
    // to the settings, though there is no history entry and the document stays unmodified.
    env.ui.resizeChoice = {640, 480, false};
    doc.OnResizeImage();
    // The dialog starts from the current canvas width and from the stored aspect setting.
    EXPECT_EQ(env.ui.resizeW0, 640);
    EXPECT_TRUE(env.ui.resizeKeep);
    EXPECT_EQ(env.settings.KeepAspectWhenResizing, 0);
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());

    // A real change this time, and one that doesn't keep the 4:3 shape. The size given by the
    // dialog is used as it is, even with the aspect choice on.
    env.ui.resizeChoice = {320, 100, true};
    doc.OnResizeImage();
    EXPECT_EQ(env.settings.KeepAspectWhenResizing, 1);
    EXPECT_EQ(doc.canvasWidth, 320);
    EXPECT_EQ(doc.canvasHeight, 100);
    EXPECT_EQ(doc.objects.Head()->GetSize(), (Size{640, 480}));  // objects keep their size
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Resize animation"));
    EXPECT_TRUE(doc.IsModified());
    doc.OnEditUndo();
    EXPECT_EQ(doc.canvasWidth, 640);
    EXPECT_EQ(doc.canvasHeight, 480);

    env.ui.resizeOk = false;  // Cancel changes nothing, not even the flag
    // Set to 1 again, so the check after the cancelled dialog has a known value to compare with.
    env.settings.KeepAspectWhenResizing = 1;
    doc.OnResizeImage();
    EXPECT_EQ(env.settings.KeepAspectWhenResizing, 1);
    EXPECT_EQ(doc.canvasWidth, 640);
}

}  // namespace
}  // namespace mirabel
