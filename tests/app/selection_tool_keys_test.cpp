// The selection tools in the main window: their drawing-toolbar buttons, tooltips naming their
// keys, and the keys themselves while the picture view has the focus.
#include <QApplication>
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
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

// Every tool is reached by two routes, its toolbar button and its key, and both must leave the
// view in the same mode with a tool object set. The frame is made with new so that it can be
// deleted while the template, the document kind and the commands it works with still exist.
TEST(SelectionToolKeysTest, ButtonsAndKeysSelectTheTools) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    auto* frame = new CMainFrame(&commands);
    DocumentKind kind(
        settings, namer, [frame] { return frame; }, QStringLiteral("All|*.*||"));
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    frame->WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    frame->show();
    CChildFrame* child = docs.OpenNewDocument();
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    auto* view = qobject_cast<CMirabelView*>(child->view());
    ASSERT_NE(view, nullptr);
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);

    struct Case {
        int id;
        ToolMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* tip;
    };
    // The first two tools share the key M and differ only in Shift, so the modifiers are part of
    // each case.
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
        // widgetForAction gives the button the toolbar made for this action, so the click takes
        // the user's route and not a direct call of the command.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << c.tip;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        // The reset before the click passed a null tool, so a tool found here was set by the
        // command.
        EXPECT_NE(view->tool(), nullptr) << c.tip;
        // The check mark is brought up to date by the command table, so it is refreshed before it
        // is read.
        commands.UpdateAll();
        EXPECT_TRUE(action->isChecked()) << c.tip;
        // The key in the view.
        view->SetTool(ToolMode::Default, nullptr);
        view->setFocus();
        // The keys work only while the view has the focus, so the focus change is allowed to
        // settle before the key is sent.
        QApplication::processEvents();
        QTest::keyClick(view, c.key, c.mods);
        // The mode was set back to Default after the button's turn, so this result can only come
        // from the key.
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        EXPECT_NE(view->tool(), nullptr) << c.tip;
    }
    // Goes before the locals are destroyed, because the frame was given pointers to the command
    // table and the template.
    delete frame;
}

}  // namespace
}  // namespace mirabel
