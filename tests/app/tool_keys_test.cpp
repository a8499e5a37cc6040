// The default mode in the main window: its drawing-toolbar button and its key V, which works
// while the picture view has the focus and never inside a text field.
#include <QApplication>
#include <QLineEdit>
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

TEST(ToolKeysTest, TheDefaultModeButtonAndItsKey) {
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
    // A new view starts in the default mode with its tool.
    EXPECT_EQ(view->mode(), ToolMode::Default);
    EXPECT_NE(view->tool(), nullptr);

    // The button on the drawing toolbar, its tooltip naming the key, checked in the mode.
    QAction* action = commands.Action(cmd::kToolDefault);
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(action));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Default Mode (V)"));
    commands.UpdateAll();
    EXPECT_TRUE(action->isChecked());

    // Another mode; the button brings the default mode back.
    view->SetTool(ToolMode::Pencil, nullptr);
    commands.UpdateAll();
    EXPECT_FALSE(action->isChecked());
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(view->mode(), ToolMode::Default);
    EXPECT_NE(view->tool(), nullptr);

    // V in a text field types a letter; V in the view selects the default mode.
    view->SetTool(ToolMode::Pencil, nullptr);
    auto* field = new QLineEdit(frame);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_V);
    EXPECT_EQ(field->text(), QStringLiteral("v"));
    EXPECT_EQ(view->mode(), ToolMode::Pencil);
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_V);
    EXPECT_EQ(view->mode(), ToolMode::Default);
    EXPECT_NE(view->tool(), nullptr);
    delete frame;
}

}  // namespace
}  // namespace mirabel
