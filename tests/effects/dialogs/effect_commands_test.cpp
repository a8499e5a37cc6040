// The Transform commands that open effect dialogs: the object-command checks, the dialog each
// one opens with the visible, selected objects, and the rotate mode it preselects.
#include <QTimer>

#include <string>

#include "dialog_test_support.h"
#include "effects/dialogs/effect_commands.h"
#include "effects/dialogs/rotate_dialog.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

using testing::EffectDialogTest;

// Drives the tests from one table: each row names a command, the title its dialog must have and
// the rotate mode it must preselect. A test runs the command by id while a queued callback looks
// at the modal dialog, copies what it finds into seen and cancels; the test then compares seen
// with the row. The commands ask the fixture for the active document, so setting active decides
// whether they have one to work on.
struct CommandCase {
    int id;
    const char* title;
    int rotateMode;  // -1: not the rotate dialog
};

const CommandCase kCommands[] = {
    {cmd::kRotateLeft45, "Rotate", 0},
    {cmd::kRotateLeft90, "Rotate", 1},
    {cmd::kRotate180, "Rotate", 2},
    {cmd::kRotateRight45, "Rotate", 3},
    {cmd::kRotateRight90, "Rotate", 4},
    {cmd::kRotateCustom, "Rotate", 5},
    {cmd::kBrightnessContrast, "Adjust BC", -1},
    {cmd::kAdjustRgb, "Adjust RGB", -1},
    {cmd::kAdjustHsl, "Adjust HSL", -1},
    {cmd::kBlur, "Blur", -1},
    {cmd::kGaussianBlur, "Gaussian Blur", -1},
    {cmd::kSharpness, "Sharpness", -1},
    {cmd::kEmboss, "Emboss", -1},
    {cmd::kSunspot, "Sunspot", -1},
};

class EffectCommandsTest : public EffectDialogTest {
protected:
    // Both lambdas capture this rather than a value, so a test can set active after registration
    // and the commands still see it.
    void SetUp() override {
        EffectDialogTest::SetUp();
        RegisterEffectCommands(
            commands, [this] { return active; }, [this]() -> QWidget* { return &mainWindow; });
    }

    // Runs the command; a dialog it opens is looked at and then cancelled with the mouse.
    void RunAndCancel(int id) {
        // Reset first, or the findings of the previous command would pass for this one's when no
        // dialog opens.
        seen = {};
        // Queued before Execute because a modal dialog keeps Execute from returning; the callback
        // runs inside the dialog's own event loop and ends it.
        QTimer::singleShot(0, &mainWindow, [this] { LookAndCancel(); });
        commands.Execute(id);
        // Without a dialog the look happens now, finding nothing.
        QCoreApplication::processEvents();
    }

    void LookAndCancel() {
        // The cast gives null both for no modal widget and for one of another type, so seen then
        // keeps its defaults.
        auto* dialog = qobject_cast<CTransformDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen.title = dialog->windowTitle();
        seen.entries = dialog->EntryCount();
        seen.modal = dialog->isModal();
        seen.parent = dialog->parentWidget();
        if (auto* rotate = qobject_cast<CRotateDialog*>(dialog)) seen.mode = int(rotate->mode());
        // Clicked last, after everything has been read from the dialog.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }

    struct Seen {
        QString title;
        std::size_t entries = 0;
        bool modal = false;
        QWidget* parent = nullptr;
        // Stays -1 unless a rotate dialog is seen, matching the marker in CommandCase.
        int mode = -1;
    } seen;
    CommandTable commands;
    // Null stands for no active document.
    CMirabelDoc* active = nullptr;
};

TEST_F(EffectCommandsTest, EachCommandOpensItsDialogOnTheSelectedVisibleObjects) {
    active = &doc;
    const std::vector<std::uint8_t> before = testing::Bytes(Block(0));
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.title);
        RunAndCancel(c.id);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.entries, 2u);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.parent, &mainWindow);
        EXPECT_EQ(seen.mode, c.rotateMode);
        // Rotate and the others may have previewed by now, so this shows that cancelling restored
        // the pixels.
        EXPECT_EQ(testing::Bytes(Block(0)), before);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(env.ui.messages.empty());
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(EffectCommandsTest, CommandsCheckForVisibleAndSelectedObjects) {
    active = &doc;
    // The objects stay visible, so only the selection check can fail here.
    for (std::size_t i = 0; i < doc.objects.Count(); ++i) Object(i)->Buffer()->SetSelected(false);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.title);
        env.ui.messages.clear();
        RunAndCancel(c.id);
        EXPECT_TRUE(seen.title.isEmpty());
        // Asserted, since the next line reads element 0.
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, "A object must be selected at least!");
    }
    // Nothing is selected either at this point, so getting the other message shows that visibility
    // is checked before selection.
    for (std::size_t i = 0; i < doc.objects.Count(); ++i) Object(i)->SetVisible(false);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.title);
        env.ui.messages.clear();
        RunAndCancel(c.id);
        EXPECT_TRUE(seen.title.isEmpty());
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, "A object must be present at least!");
    }
}

TEST_F(EffectCommandsTest, CommandsAreEnabledWhileADocumentIsActive) {
    commands.UpdateAll();
    for (const CommandCase& c : kCommands) EXPECT_FALSE(commands.Action(c.id)->isEnabled());
    active = &doc;
    // Run again after active changes, so that the actions take up the new state.
    commands.UpdateAll();
    for (const CommandCase& c : kCommands) EXPECT_TRUE(commands.Action(c.id)->isEnabled());
}

}  // namespace
}  // namespace mirabel
