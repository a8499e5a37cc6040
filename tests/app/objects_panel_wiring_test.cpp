// The objects panel in the main window: its View item, the Object menu, and how it follows the
// documents as their windows open, activate and close.
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "controls/digit_edit.h"
#include "controls/hover_button.h"
#include "model/naming.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "shell/object_panel_page.h"
#include "shell/objects_list_view.h"
#include "shell/objects_panel_bar.h"
#include "support/doc_test_support.h"
#include "support/qt_print.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

// Titles and item texts are compared raw, with the ampersand of the mnemonic, so callers pass
// "&View" and not "View". A title no current menu has gives an empty list, and a separator would
// add an empty string.
QStringList MenuTexts(CMainFrame& frame, const QString& title) {
    QStringList texts;
    for (QMenu* menu : frame.CurrentMenus())
        if (menu->title() == title)
            for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

// The stages build on each other: an empty panel, one document, a second one, back to the first,
// none, then a new one. The panel reads the active document, so each opening or closing is
// followed by processEvents before the list is read.
TEST(ObjectsPanelWiringTest, ThePanelFollowsTheDocumentsAndItsViewItemTheBar) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame frame(&commands);
    DocumentKind kind(
        settings, namer, [&frame] { return &frame; }, QString());
    testing::FakeDocumentUi ui;
    ui.newImage = [](AppSettings& s) { s.NewImageWidth = 50; };
    kind.context().ui = &ui;
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    frame.WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    CObjectsPanelBar* bar = kind.InstallObjectsPanel(&frame);
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    CObjectsListView* list = bar->list();
    // With no document the list holds no rows and New is disabled; the same state must come back
    // after the last window closes.
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(bar->page()->newButton()->isEnabled());

    QAction* toggle = commands.Action(cmd::kViewObjectsPanel);
    EXPECT_TRUE(
        MenuTexts(frame, QStringLiteral("&View")).contains(QStringLiteral("O&bjects Panel")));
    EXPECT_EQ(toggle->statusTip(), QStringLiteral("Show or hide objects panel"));
    EXPECT_TRUE(toggle->isChecked());
    // Running the command twice has to end where it began: the first run hides the bar and
    // unchecks the item, the second shows the bar again.
    commands.Execute(cmd::kViewObjectsPanel);
    // isHidden reports an explicit hide of this widget, so the result does not depend on whether
    // its parents are on screen.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    commands.Execute(cmd::kViewObjectsPanel);
    EXPECT_FALSE(bar->isHidden());

    CChildFrame* first = docs.OpenNewDocument();
    QApplication::processEvents();
    auto* firstDoc = qobject_cast<CMirabelDoc*>(first->document());
    EXPECT_EQ(list->document(), firstDoc);
    // A new document already holds one object, hence one row before anything is added.
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(bar->page()->newButton()->isEnabled());
    // The Object menu shows the commands that work, in the menu's order.
    EXPECT_EQ(
        MenuTexts(frame, QStringLiteral("&Object")),
        (QStringList{"&New  Object", "&Duplicate Object(s)", "D&elete Object(s)", "&Trim object(s)",
                     "&Combine as single object", "&Make image as single object", "&Properties"}));

    CChildFrame* second = docs.OpenNewDocument();
    QApplication::processEvents();
    auto* secondDoc = qobject_cast<CMirabelDoc*>(second->document());
    EXPECT_EQ(list->document(), secondDoc);
    // The new object goes to the active document. Its list grows from 1 to 2 rows, while the first
    // document must still show 1 when its window becomes active again.
    commands.Execute(cmd::kObjectNew);
    EXPECT_EQ(list->rowCount(), 2);

    // The changed picture closes without saving.
    CDocument::SetAskSave([](const QString&) { return SaveAnswer::Discard; });
    second->close();
    QApplication::processEvents();
    // Closing the second window activates the first, and the panel has to switch its document and
    // drop from 2 rows to 1.
    EXPECT_EQ(list->document(), firstDoc);
    EXPECT_EQ(list->rowCount(), 1);
    first->close();
    QApplication::processEvents();
    // After the last window closes the list must let go of its document, since a pointer kept here
    // would outlive it.
    EXPECT_EQ(list->document(), nullptr);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(bar->page()->newButton()->isEnabled());
    EXPECT_FALSE(bar->page()->commandsButton()->isEnabled());

    // Opening again after the panel was emptied shows that the null document is not a final state:
    // rows and buttons come back.
    docs.OpenNewDocument();
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(bar->page()->newButton()->isEnabled());
    EXPECT_TRUE(bar->page()->commandsButton()->isEnabled());
    // The windows are closed while the Discard answer is still installed, so a changed document
    // cannot hold up the end of the test.
    frame.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    // The hook is static and shared by all documents, so it is reset for the tests that follow.
    CDocument::SetAskSave(nullptr);
}

// Checks the selection in both directions: a click in the picture must change the rows, and a
// click on a row must change the objects of the document.
TEST(ObjectsPanelWiringTest, SelectionsInTheViewShowInThePanelAndTheOtherWay) {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame frame(&commands);
    DocumentKind kind(
        settings, namer, [&frame] { return &frame; }, QString());
    testing::FakeDocumentUi ui;
    kind.context().ui = &ui;
    CDocTemplate docs(QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory());
    frame.WatchTemplate(&docs);
    kind.RegisterCommands(commands);
    CObjectsPanelBar* bar = kind.InstallObjectsPanel(&frame);
    frame.resize(1200, 800);
    frame.show();
    CChildFrame* child = docs.OpenNewDocument();
    QApplication::processEvents();
    auto* doc = qobject_cast<CMirabelDoc*>(child->document());
    auto* view = qobject_cast<CMirabelView*>(child->view());
    ASSERT_TRUE(doc && view);
    CObjectsListView* list = bar->list();
    // A transparent object on top of the white one, selected alone.
    QTest::mouseClick(bar->page()->newButton(), Qt::LeftButton);
    // One object came with the new document and one from the button. Row 0 is the top object,
    // which is the tail of the document's list, so rows run in the opposite order to the objects.
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(list->item(0)->isSelected());

    // A click in the picture passes through the transparent object and picks the white one.
    const QPoint centre = view->pictureRect().center() - view->scrollPosition();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(doc->objects.Head()->Selected());
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    // The transparency field follows the selection too, and shows the value of the white object
    // now selected.
    EXPECT_EQ(bar->page()->transparencyEdit()->text(), QStringLiteral("0"));

    // A click on the top row selects the transparent object in the document.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->RowRect(0).topLeft() + QPoint(200, 5));
    // The click landed 200 pixels right of and 5 below the corner of row 0, so it is the tail that
    // must be selected and the head that must lose its selection.
    EXPECT_TRUE(doc->objects.Tail()->Selected());
    EXPECT_FALSE(doc->objects.Head()->Selected());
    CDocument::SetAskSave([](const QString&) { return SaveAnswer::Discard; });
    frame.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    CDocument::SetAskSave(nullptr);
}

}  // namespace
}  // namespace mirabel
