// The text tool in the main window: its drawing-toolbar button with the key in its tooltip, the
// key T in the picture view, the I-beam over the picture, no options page; a banner added
// through the dialog lands in the picture and the toolbar's marks follow the return to the
// default mode.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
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
#include "shell/options_panel.h"
#include "shell/tool_pages.h"
#include "tool_window.h"
#include "view/mirabel_view.h"
#include "view/tools/add_text_dialog.h"

namespace mirabel {
namespace {

TEST(TextToolWindowTest, ButtonKeyPointerAndABannerAdded) {
    test::ToolWindow window;
    ASSERT_NE(window.child, nullptr);
    ASSERT_NE(window.view, nullptr);
    CommandTable& commands = window.commands;
    CMainFrame* frame = window.frame;
    CMirabelView* view = window.view;
    auto* doc = view->document();
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);
    COptionsPanelBar* panel = frame->optionsPanel();
    ASSERT_NE(panel, nullptr);

    QAction* action = commands.Action(cmd::kToolText);
    ASSERT_TRUE(bar->actions().contains(action));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Text (T)"));
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(view->mode(), ToolMode::Text);
    EXPECT_EQ(panel->shownKind(), OptionsPage::None);
    const QPoint middle = view->pictureRect().center() - view->scrollPosition();
    EXPECT_EQ(view->PointerAt(middle), PointerShape::TextInsert);
    commands.UpdateAll();
    EXPECT_TRUE(action->isChecked());

    // The key, from the default mode.
    commands.Execute(cmd::kToolDefault);
    EXPECT_EQ(view->mode(), ToolMode::Default);
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_T);
    EXPECT_EQ(view->mode(), ToolMode::Text);
    commands.UpdateAll();
    ASSERT_TRUE(action->isChecked());

    // A banner through the dialog, then the default mode with its mark.
    const std::size_t before = doc->objects.Count();
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* dialog = qobject_cast<CAddTextDialog*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (!dialog) return;
        QTest::keyClicks(dialog->textBox(), QStringLiteral("Mirabel"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(doc->objects.Count(), before + 1);
    EXPECT_EQ(view->mode(), ToolMode::Default);
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(commands.Action(cmd::kToolDefault)->isChecked());
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo add text"));
}

}  // namespace
}  // namespace mirabel
