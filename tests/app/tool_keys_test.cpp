// The default mode in the main window: its drawing-toolbar button and its key V, which works
// while the picture view has the focus and never inside a text field.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "controls/color_button.h"
#include "model/naming.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "shell/options_panel.h"
#include "shell/tool_pages.h"
#include "tool_window.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

TEST(ToolKeysTest, TheDefaultModeButtonAndItsKey) {
    test::ToolWindow window(false);
    ASSERT_NE(window.child, nullptr);
    ASSERT_NE(window.view, nullptr);
    CommandTable& commands = window.commands;
    CMainFrame* frame = window.frame;
    CMirabelView* view = window.view;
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
}

// The painting tools: their buttons and keys, each bringing its tool and its options page; the
// default mode's button brings the layout page back.
TEST(ToolKeysTest, PaintingToolsButtonsKeysAndPages) {
    test::ToolWindow window;
    ASSERT_NE(window.child, nullptr);
    ASSERT_NE(window.view, nullptr);
    CommandTable& commands = window.commands;
    CMainFrame* frame = window.frame;
    CMirabelView* view = window.view;
    COptionsPanelBar* panel = frame->optionsPanel();
    ASSERT_NE(panel, nullptr);
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);

    struct Case {
        int id;
        Qt::Key key;
        ToolMode mode;
        OptionsPage page;
        const char* tip;
        PointerShape pointer;
    };
    const Case cases[] = {
        {cmd::kToolPencil, Qt::Key_P, ToolMode::Pencil, OptionsPage::FirstPen, "Pencil (P)",
         PointerShape::Pencil},
        {cmd::kToolErase, Qt::Key_E, ToolMode::Erase, OptionsPage::SecondPen, "Erase (E)",
         PointerShape::Eraser},
        {cmd::kToolFloodFill, Qt::Key_G, ToolMode::FloodFill, OptionsPage::FloodFill,
         "Flood Fill (G)", PointerShape::Bucket},
        {cmd::kToolPickColor, Qt::Key_I, ToolMode::PickColor, OptionsPage::PickColor,
         "Pick Color (I)", PointerShape::Dropper},
    };
    const QPoint middle = view->pictureRect().center() - view->scrollPosition();
    for (const Case& c : cases) {
        QAction* action = commands.Action(c.id);
        EXPECT_TRUE(bar->actions().contains(action)) << c.tip;
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.tip));
        // The button.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << c.tip;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        ASSERT_NE(view->tool(), nullptr);
        EXPECT_EQ(panel->shownKind(), c.page) << c.tip;
        EXPECT_TRUE(panel->page(c.page)->isVisible()) << c.tip;
        EXPECT_EQ(view->PointerAt(middle), c.pointer) << c.tip;
        commands.UpdateAll();
        EXPECT_TRUE(action->isChecked());
        // Back to the default mode, then the key.
        commands.Execute(cmd::kToolDefault);
        EXPECT_EQ(panel->shownKind(), OptionsPage::Layout);
        EXPECT_FALSE(panel->page(c.page)->isVisible());
        view->setFocus();
        QApplication::processEvents();
        QTest::keyClick(view, c.key);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        EXPECT_EQ(panel->shownKind(), c.page) << c.tip;
    }
    // The picker (the last tool) shows its samples on its page and sets the colour button.
    ASSERT_EQ(view->mode(), ToolMode::PickColor);
    auto* page = panel->page(OptionsPage::PickColor);
    auto* transparent = page->findChild<QLineEdit*>(QStringLiteral("transparent"));
    ASSERT_NE(transparent, nullptr);
    // The picker's samples reach its page (the view's sink is the tool's path to it), and a
    // click sets the foreground colour button.
    view->ShowSampledColor(0xFF102030);
    EXPECT_EQ(transparent->text(), QStringLiteral("0"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("red"))->text(), QStringLiteral("16"));
    view->ShowSampledColor(0x00102030);
    EXPECT_EQ(transparent->text(), QStringLiteral("255"));
    frame->foreColorButton()->SetColorRef(0x123456);
    frame->backColorButton()->SetColorRef(0x654321);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, middle);
    // A new picture is opaque white.
    EXPECT_EQ(frame->foreColorButton()->colorRef(), 0xFFFFFF);
    EXPECT_EQ(frame->backColorButton()->colorRef(), 0xFFFFFF);
}

}  // namespace
}  // namespace mirabel
