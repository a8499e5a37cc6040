// In the program's window: the options panel starts with the layout page, whose buttons work on
// the active picture, and Object > Properties opens the real dialog whose OK is one undo step.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "app/mirabel_app.h"
#include "controls/hover_button.h"
#include "document/object_properties_dialog.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/doc_template.h"
#include "platform/profile/profile_store.h"
#include "shell/layout_page.h"
#include "shell/main_frame.h"
#include "shell/options_panel.h"

namespace mirabel {
namespace {

// Titles are compared with their mnemonic marker, so callers pass "&Object", not "Object". The
// result is null when no title matches.
QMenu* TopMenu(CMainFrame* frame, const QString& title) {
    for (QAction* a : frame->menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Menu actions carry their command id as data, which finds an item regardless of its text.
QAction* MenuItem(QMenu* menu, int id) {
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

class WindowTest : public ::testing::Test {
protected:
    // Declared before app, and so destroyed after it, because the application is given a pointer
    // to this store.
    MemoryProfileStore store;
    std::unique_ptr<CMirabelApp> app;
    std::unique_ptr<DocumentKind> pictures;

    void SetUp() override {
        AppEnvironment env;
        env.profile = &store;
        app = std::make_unique<CMirabelApp>(env);
        // Must be set before InitInstance, since the picture that the tests find open takes its
        // 120 x 80 size from these settings.
        app->settings().NewImageWidth = 120;
        app->settings().NewImageHeight = 80;
        // The frame is looked up at the time of the call, because this line runs before
        // InitInstance has shown the window.
        pictures = std::make_unique<DocumentKind>(
            app->settings(), app->namer(), [this] { return app->mainFrame(); }, QString());
        app->SetDocumentKind(pictures->documentFactory(), pictures->viewFactory());
        pictures->RegisterCommands(app->commands());
        ASSERT_TRUE(app->InitInstance({QStringLiteral("mirabel")}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainFrame()));
        QApplication::processEvents();
    }
    void TearDown() override {
        // With the flag cleared, closing the window has no unsaved changes to ask about; a
        // question would block the test.
        if (CMirabelDoc* doc = pictures->ActiveDocument()) doc->SetModifiedFlag(false);
        app->mainFrame()->close();
        app->ExitInstance();
        app.reset();
        // Released after the application, which was given factories made by this object.
        pictures.reset();
    }
};

TEST_F(WindowTest, TheOptionsPanelStartsWithTheLayoutPageAndItsButtonsWork) {
    COptionsPanelBar* panel = app->mainFrame()->optionsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->shownKind(), OptionsPage::Layout);
    auto* page = qobject_cast<CLayoutObjPage*>(panel->page(OptionsPage::Layout));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());

    CMirabelDoc* doc = pictures->ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CImageObject* object = doc->objects.Head();
    // The align command works on the selection, so the test relies on the new picture's object
    // being selected from the start.
    ASSERT_TRUE(object->Selected());
    // Moved off the edge first; otherwise the object would already be aligned and the click would
    // prove nothing.
    object->SetPosition(15, 5);
    CImageButton* right = page->button(cmd::kAlignRight);
    ASSERT_TRUE(right->isEnabled());
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(object->X(), 0);  // a 120-pixel object on a 120-pixel canvas
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo align right"));
}

TEST_F(WindowTest, ObjectPropertiesOpensTheDialogAndOkIsOneUndoStep) {
    CMirabelDoc* doc = pictures->ActiveDocument();
    ASSERT_NE(doc, nullptr);
    QMenu* objectMenu = TopMenu(app->mainFrame(), QStringLiteral("&Object"));
    ASSERT_NE(objectMenu, nullptr);
    QAction* properties = MenuItem(objectMenu, cmd::kObjectProperties);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->text(), QStringLiteral("&Properties"));

    // The user, once the modal dialog is up: a new name, then Enter.
    bool sawDialog = false;
    // The modal dialog runs its own event loop inside the click that opens it, so the test cannot
    // go on to type after that click. The timer keeps firing in that loop and plays the user from
    // there.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CObjectPropertiesDialog*>(QApplication::activeModalWidget());
        // Typing before the dialog is the active window could lose the keys, so this tick is
        // skipped and the next one tries again.
        if (!dialog || !dialog->isActiveWindow()) return;
        // Stopped before any input is sent, so that a further tick cannot type into the dialog a
        // second time.
        user.stop();
        sawDialog = true;
        QLineEdit* name = dialog->nameEdit();
        QTest::mouseClick(name, Qt::LeftButton);
        // The typed text replaces the old name instead of being added to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Harbour"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Through the menu, as the user opens it.
    objectMenu->popup(app->mainFrame()->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(objectMenu));
    user.start();
    QTest::mouseClick(objectMenu, Qt::LeftButton, {},
                      objectMenu->actionGeometry(properties).center());
    // Waits up to 100 times 10 ms, about a second, in case the dialog opens after the click has
    // returned.
    for (int i = 0; i < 100 && !sawDialog; ++i) QTest::qWait(10);
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(doc->objects.Head()->Buffer()->Name(), "Harbour");
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo modify object's properties"));
    // A single undo has to bring the old name back, which shows that OK recorded the change as one
    // step.
    doc->OnEditUndo();
    EXPECT_EQ(doc->objects.Head()->Buffer()->Name(), "Obj - 1");
}

}  // namespace
}  // namespace mirabel
