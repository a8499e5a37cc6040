// The document kind in the framework: titles of new documents, and the command table's rules
// for Undo and Redo and the object commands.
#include <QAction>

#include <gtest/gtest.h>

#include "document/doc_commands.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

TEST(DocumentKindTest, NewDocumentsAreNumberedAndOpenedOnesTakeTheFileName) {
    DocEnvironment env;
    // Answers the question for a new image with a width of 12.
    env.ui.newImage = [](AppSettings& s) { s.NewImageWidth = 12; };
    QTemporaryDir dir;
    const QString png = testing::WriteImageFile(dir, QStringLiteral("seaside.png"), 2, 2, Qt::red);
    CDocTemplate docs(QStringLiteral("Mirabel"), [&] { return new CMirabelDoc(env.context); }, {});
    CChildFrame* first = docs.OpenNewDocument();
    CChildFrame* second = docs.OpenNewDocument();
    CChildFrame* opened = docs.OpenDocumentFile(png);
    ASSERT_TRUE(first && second && opened);
    EXPECT_EQ(first->document()->title(), QStringLiteral("Mirabel1"));
    EXPECT_EQ(second->document()->title(), QStringLiteral("Mirabel2"));
    EXPECT_EQ(opened->document()->title(), QStringLiteral("seaside.png"));
    // Two new documents, but one question; the second document has the width that was answered.
    EXPECT_EQ(env.ui.newImageAsked, 1);
    EXPECT_EQ(static_cast<CMirabelDoc*>(second->document())->canvasWidth, 12);
    // A file that cannot be opened gives a null frame.
    EXPECT_EQ(docs.OpenDocumentFile(dir.filePath(QStringLiteral("gone.png"))), nullptr);
    // The documents were made with env.context, so the frames go while env still exists.
    delete first;
    delete second;
    delete opened;
}

TEST(DocumentCommandsTest, UndoRedoTextsAndEnablingFollowTheActiveDocument) {
    DocEnvironment env;
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    CMirabelDoc* active = nullptr;
    CommandTable commands;
    // The lambda captures active by reference and is called again on later updates; assigning the
    // pointer is enough to switch documents, and null stands for none.
    RegisterDocumentCommands(commands, [&] { return active; });
    QAction* undo = commands.Action(cmd::kEditUndo);
    QAction* redo = commands.Action(cmd::kEditRedo);

    commands.UpdateAll();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(commands.Action(cmd::kGray)->isEnabled());  // no document

    active = &doc;
    // Changing active does not touch the actions by itself; their state follows at the next
    // update.
    commands.UpdateAll();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Can't &Undo\tCtrl+Z"));
    EXPECT_TRUE(commands.Action(cmd::kGray)->isEnabled());

    // Execute refreshes the actions as well, since no UpdateAll comes between the command and the
    // checks.
    commands.Execute(cmd::kGray);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Gray\tCtrl+Z"));
    EXPECT_FALSE(redo->isEnabled());

    // Takes back the single step, so Undo has nothing left and its name moves over to Redo.
    commands.Execute(cmd::kEditUndo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("Redo Gray\tCtrl+Y"));
}

}  // namespace
}  // namespace mirabel
