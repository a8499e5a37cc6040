// The selection tools in the main window: their drawing-toolbar buttons, tooltips naming their
// keys, and the keys themselves while the picture view has the focus.
#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "model/naming.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "tool_window.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

TEST(SelectionToolKeysTest, ButtonsAndKeysSelectTheTools) {
    test::ToolWindow window(false);
    ASSERT_NE(window.child, nullptr);
    ASSERT_NE(window.view, nullptr);
    CommandTable& commands = window.commands;
    CMainFrame* frame = window.frame;
    CMirabelView* view = window.view;
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);

    // One row for each tool: the command behind the button, the mode it must bring, the key with
    // its modifiers, and the tooltip, which also labels failures.
    struct Case {
        int id;
        ToolMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* tip;
    };
    // The rectangle and the ellipse share M and differ only by Shift, so a key lookup that ignored
    // modifiers would fail one of these two rows.
    const Case cases[] = {
        {cmd::kToolRectSelect, ToolMode::RectSelect, Qt::Key_M, Qt::NoModifier,
         "Rectangular Selection (M)"},
        {cmd::kToolEllipseSelect, ToolMode::EllipseSelect, Qt::Key_M, Qt::ShiftModifier,
         "Elliptical Selection (Shift+M)"},
        {cmd::kToolLassoSelect, ToolMode::LassoSelect, Qt::Key_L, Qt::NoModifier,
         "Lasso Selection (L)"},
        {cmd::kToolMagicWand, ToolMode::MagicWand, Qt::Key_W, Qt::NoModifier,
         "Magic Wand Selection (W)"},
    };
    for (const Case& c : cases) {
        QAction* action = commands.Action(c.id);
        EXPECT_TRUE(bar->actions().contains(action)) << c.tip;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
        // The button.
        view->SetTool(ToolMode::Default, nullptr);
        // The toolbar makes its own button for an action, and clicking that widget tests the path
        // a user takes. The view was put back to the default mode first, so the mode found
        // afterwards comes from this click.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << c.tip;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        EXPECT_NE(view->tool(), nullptr) << c.tip;
        // The checked state is brought up to date by an update pass over the commands, so it is
        // run before the action is asked.
        commands.UpdateAll();
        EXPECT_TRUE(action->isChecked()) << c.tip;
        // The key in the view.
        view->SetTool(ToolMode::Default, nullptr);
        // The tool has been reset once more, so a mode left over from the click cannot pass for
        // the work of the key. The view takes the focus because the keys belong to it.
        view->setFocus();
        QApplication::processEvents();
        QTest::keyClick(view, c.key, c.mods);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        EXPECT_NE(view->tool(), nullptr) << c.tip;
    }
}

// Selecting is not a change of the picture: making, undoing and redoing a selection leave the
// document unmodified. Moving the selected area is one, and so is undoing the move.
TEST(SelectionToolKeysTest, OnlyMovingTheSelectedAreaMarksThePictureModified) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame frame(&commands);
    DocumentKind kind(
        settings, namer, [&frame] { return &frame; }, QStringLiteral("All|*.*||"));
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    frame.WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    frame.resize(1000, 800);
    frame.show();
    frame.activateWindow();
    // Qt matches window shortcuts only in the active window, so without this wait the Ctrl+Z and
    // Ctrl+Y below could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CChildFrame* child = docs.OpenNewDocument();
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    auto* doc = qobject_cast<CMirabelDoc*>(child->document());
    auto* view = qobject_cast<CMirabelView*>(child->view());
    ASSERT_TRUE(doc && view);
    auto* bar = frame.findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->widgetForAction(commands.Action(cmd::kToolRectSelect)), Qt::LeftButton);
    ASSERT_EQ(view->mode(), ToolMode::RectSelect);

    // Mouse events go to the viewport, the child widget that shows the picture, and the drag
    // points are counted from the picture's top left corner.
    QWidget* port = view->viewport();
    const QPoint origin = view->pictureRect().topLeft();
    // A press, a move to half way, a move to the end and a release. From (10, 10) to (60, 50) the
    // half-way point is (35, 30), so the tool sees movement before the final position.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(port, Qt::LeftButton, {}, origin + from);
        QTest::mouseMove(port, origin + (from + to) / 2);
        QTest::mouseMove(port, origin + to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, origin + to);
        QApplication::processEvents();
    };
    // Sent to the frame with Ctrl held: Z undoes and Y redoes.
    auto key = [&](Qt::Key k) {
        QTest::keyClick(&frame, k, Qt::ControlModifier);
        QApplication::processEvents();
    };
    // With nothing selected this gives an empty Rect, so a lost selection shows up as a failed
    // comparison and not as a null access.
    auto bounds = [&] { return view->selectedArea() ? view->selectedArea()->Bounds() : Rect{}; };

    drag({10, 10}, {60, 50});
    ASSERT_NE(view->selectedArea(), nullptr);
    // Kept as the reference: redoing the selection and undoing the move must both come back to
    // exactly these bounds.
    const Rect made = bounds();
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo Rectangular Selection"));
    EXPECT_FALSE(doc->IsModified()) << "making a selection";
    key(Qt::Key_Z);
    EXPECT_EQ(view->selectedArea(), nullptr);
    EXPECT_FALSE(doc->IsModified()) << "undoing a selection";
    key(Qt::Key_Y);
    EXPECT_EQ(bounds(), made);
    EXPECT_FALSE(doc->IsModified()) << "redoing a selection";

    // Dragging inside the area moves it by whole pixels.
    drag({20, 20}, {27, 24});
    // The press at (20, 20) lies inside the area drawn from (10, 10) to (60, 50), so it moves that
    // area and does not begin a new one. The left edge must shift by 27 - 20 = 7.
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo Move Selection"));
    EXPECT_EQ(bounds().left, made.left + 7);
    EXPECT_TRUE(doc->IsModified()) << "moving the selected area";
    // With the flag cleared, the undo that follows has to set it again by itself; otherwise the
    // check would only see what the move had left.
    doc->SetModifiedFlag(false);  // as after a save
    key(Qt::Key_Z);
    EXPECT_EQ(bounds(), made);
    EXPECT_TRUE(doc->IsModified()) << "undoing the move";
    doc->SetModifiedFlag(false);
    key(Qt::Key_Y);
    EXPECT_EQ(bounds().left, made.left + 7);
    EXPECT_TRUE(doc->IsModified()) << "redoing the move";

    // Back past the move to the selection itself.
    key(Qt::Key_Z);
    // Undoing the move has just set the flag. It is cleared so that the next undo, which removes
    // the selection, can be seen to leave it alone.
    doc->SetModifiedFlag(false);
    key(Qt::Key_Z);
    EXPECT_EQ(view->selectedArea(), nullptr);
    EXPECT_FALSE(doc->IsModified()) << "undoing the selection after a move";
    // The save question is set on the class and not on this document, so it is answered here
    // without a dialog and put back to null for the tests that follow.
    CDocument::SetAskSave([](const QString&) { return SaveAnswer::Discard; });
    // The documents are closed while the template and the kind that made them still exist.
    frame.mdiArea()->closeAllSubWindows();
    CDocument::SetAskSave(nullptr);
}

}  // namespace
}  // namespace mirabel
