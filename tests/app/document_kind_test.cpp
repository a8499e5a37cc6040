// The document kind in the main window: documents come with their view, commands reach the
// working document, and files dropped on the window are opened.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "controls/progress_status_bar.h"
#include "model/naming.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

TEST(DocumentKindTest, DocumentsComeWithTheirViewAndCommandsReachTheWorkingOne) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    // The frame lives on the heap so that the last line can delete it while the template, the kind
    // and the command table are still alive.
    auto* frame = new CMainFrame(&commands);
    // The kind receives a callable that returns the frame, not the frame itself, and looks for the
    // working document through it.
    DocumentKind kind(
        settings, namer, [frame] { return frame; }, QStringLiteral("All|*.*||"));
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    // Watching starts before the first document is opened, and the commands are registered before
    // the first Execute below.
    frame->WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    frame->show();
    CChildFrame* child = docs.OpenNewDocument();
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    auto* doc = qobject_cast<CMirabelDoc*>(child->document());
    auto* view = qobject_cast<CMirabelView*>(child->view());
    ASSERT_TRUE(doc && view);
    // The link must hold both ways: the child frame hands out document and view, and the document
    // itself points at the same view.
    EXPECT_EQ(doc->view(), view);
    EXPECT_EQ(kind.ActiveDocument(), doc);
    EXPECT_EQ(kind.ActiveView(), view);
    // While a menu has the focus the area has no active frame; the last one still counts.
    frame->mdiArea()->setActiveSubWindow(nullptr);
    EXPECT_EQ(kind.ActiveDocument(), doc);

    commands.Execute(cmd::kToolZoomIn);
    EXPECT_EQ(view->zoom(), 2);
    // Negative is sent by its id with no document named, so the modified flag and the undo text
    // show which document the command table reached.
    commands.Execute(cmd::kNegative);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo Negative"));
    delete frame;
}

TEST(DocumentKindTest, TheCoordinatesPaneEmptiesWhenThePictureUnderItCloses) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame frame(&commands);
    DocumentKind kind(
        settings, namer, [&frame] { return &frame; }, QString());
    testing::FakeDocumentUi ui;
    ui.newImage = [](AppSettings&) {};  // the second New takes the dialog's values as they are
    // The fake has to be in the context before the documents are opened, because New asks through
    // it.
    kind.context().ui = &ui;
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    frame.WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    frame.resize(900, 700);
    frame.show();
    CProgressStatusBar* status = frame.progressStatusBar();
    for (int i = 0; i < 2; ++i) ASSERT_NE(docs.OpenNewDocument(), nullptr);
    QApplication::processEvents();

    // Pointer over each picture in turn, then its tab's close button.
    QTabBar* tabs = frame.mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // The body sees left as 1 and then 0, which is the number of documents that must remain after
    // that round's close.
    for (int left = 2; left-- > 0;) {
        CMirabelView* view = kind.ActiveView();
        ASSERT_NE(view, nullptr);
        const QPoint origin = view->pictureRect().topLeft();
        // The second point decides the text: 5 right and 7 down from the picture's corner must
        // read as x=5 y=7. Coming from (30, 30) makes it a real change of position in both rounds.
        for (QPoint at : {QPoint(30, 30), QPoint(5, 7)})
            QTest::mouseMove(view->viewport(), origin + at);
        QApplication::processEvents();
        EXPECT_EQ(status->CoordinatesText(), QStringLiteral(" x=5 y=7"));
        // The current tab belongs to the active view that the pointer was just moved over, so the
        // picture being closed is the one whose coordinates are showing.
        QWidget* close = tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide);
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(docs.documents().size(), left);
        // In the first round another picture is still open, so the pane must empty because its own
        // picture went, not because the window has no documents left.
        EXPECT_EQ(status->CoordinatesText(), QString()) << left << " left";
    }
    EXPECT_TRUE(frame.NoDocument());
}

TEST(DocumentKindTest, DroppedFilesAndOpenAviAreOpened) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame frame(&commands);
    DocumentKind kind(
        settings, namer, [&frame] { return &frame; }, QString());
    QStringList opened;
    // Recording the paths and reporting success stands in for opening, so this test needs neither
    // a document template nor real files.
    kind.SetOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    kind.AcceptDrops(&frame);
    EXPECT_TRUE(frame.acceptDrops());

    QMimeData files;
    // Two local files surround a web address. The address must be passed over without stopping the
    // rest, so a.png and c.mrb arrive in their order in the list.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/pictures/a.png")),
                   QUrl(QStringLiteral("https://example.invalid/b.png")),
                   QUrl::fromLocalFile(QStringLiteral("/pictures/c.mrb"))});
    // Drag events keep a pointer to the mime data and do not own it, so the data is a local that
    // outlives both events.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    EXPECT_EQ(opened,
              QStringList({QStringLiteral("/pictures/a.png"), QStringLiteral("/pictures/c.mrb")}));

    // Open AVI File asks for a video and opens it the same way.
    testing::FakeDocumentUi ui;
    kind.context().ui = &ui;
    ui.aviFile = QStringLiteral("/videos/clip.avi");
    kind.RegisterCommands(commands);
    commands.Execute(cmd::kFileOpenAvi);
    EXPECT_EQ(ui.aviCaption, QStringLiteral("Open AVI File"));
    EXPECT_EQ(opened.back(), QStringLiteral("/videos/clip.avi"));
    // An empty path is what a cancelled file dialog gives. The count stays at 3: two dropped files
    // and one video.
    ui.aviFile.clear();
    commands.Execute(cmd::kFileOpenAvi);
    EXPECT_EQ(opened.size(), 3);

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so finding it accepted afterwards could come only from the
    // handling of the window.
    refused.setAccepted(false);
    QApplication::sendEvent(&frame, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
}  // namespace mirabel
