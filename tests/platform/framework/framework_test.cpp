/*
 * Exercises command actions driven by update rules, the recent-file list, the conversion of dialog
 * filters, and the save prompt that decides whether a document or frame may close. The tests work
 * on real Qt objects and check what a user would see: enabled state, text, titles and saved keys.
 * In the document and template tests ScriptedAsk stands in for the question to the user; it
 * returns g_answer and counts its calls in g_asked. The installed callback and both globals
 * outlive a test, so a test sets the answer before the prompt and passes nullptr to SetAskSave at
 * its end.
 */
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "platform/framework/child_frame.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/recent_files.h"

namespace mirabel {
namespace {

TEST(CommandTableTest, UpdateRulesEnableCheckAndRelabel) {
    CommandTable table;
    bool enabled = false;
    bool checked = false;
    int runs = 0;
    QAction* action = table.Action(100);
    EXPECT_FALSE(action->isEnabled()) << "a command without handler is disabled";
    EXPECT_EQ(action->data().toInt(), 100);

    table.Register(
        100,
        [&] {
            ++runs;
            checked = !checked;
        },
        [&](CommandUi& ui) {
            ui.Enable(enabled);
            ui.SetCheck(checked);
            ui.SetText(checked ? QStringLiteral("On") : QStringLiteral("Off"));
        });
    // Register has already run the rule once: the text is Off and the action follows enabled,
    // which is still false, without a call to UpdateAll.
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->text(), QStringLiteral("Off"));

    // Execute goes past the QAction, so it is the table's own check of the enabled state that
    // keeps the handler from running.
    table.Execute(100);
    EXPECT_EQ(runs, 0) << "a disabled command does not run";

    enabled = true;
    table.UpdateAll();
    // The handler turns checked from false to true, and the rule that follows it copies this into
    // the action, so Off becomes On with no second UpdateAll.
    action->trigger();
    EXPECT_EQ(runs, 1);
    // The rules ran again after the command.
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(action->text(), QStringLiteral("On"));

    // enabled is still true here, so the action is disabled because its handler is gone and not
    // because of the old rule.
    table.Unregister(100);
    table.UpdateAll();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(table.HasHandler(100));
}

TEST(CommandTableTest, ACommandThatRunsOutOfMemoryEndsWithAMessage) {
    CommandTable table;
    int runs = 0;
    // Qt does not support exceptions that pass through a signal-slot call, so this one has to be
    // caught before it gets back to trigger().
    table.Register(7, [&] {
        ++runs;
        throw std::bad_alloc();
    });
    QSignalSpy executed(&table, &CommandTable::commandExecuted);
    QString shown;
    // The message box is modal and holds up trigger(), so the check on it is queued beforehand.
    // The timer fires inside the box's event loop, reads the text and accepts the box, which lets
    // trigger() return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shown = box->text();
        box->accept();
    });
    table.Action(7)->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown, QString::fromLatin1(kOutOfMemoryText));
    // A command that threw does not count as executed; the signal comes only with the second run
    // below.
    EXPECT_EQ(executed.count(), 0);
    // The table, and the program, go on.
    table.Register(7, [&] { ++runs; });
    // The second Register for 7 has replaced the throwing handler, so runs goes from 1 to 2 and no
    // box appears.
    table.Action(7)->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(executed.count(), 1);
}

TEST(CommandTableTest, RulesRunBeforeMenuShows) {
    CommandTable table;
    int state = 0;
    table.Register(
        7, [] {}, [&](CommandUi& ui) { ui.Enable(state > 0); });
    QMenu menu;
    menu.addAction(table.Action(7));
    table.WatchMenu(&menu);
    EXPECT_FALSE(table.Action(7)->isEnabled());
    state = 1;
    // The signal is emitted by hand, so no menu has to open. Nothing else has asked for an update
    // since state became 1, so the action can only be enabled through WatchMenu.
    emit menu.aboutToShow();
    EXPECT_TRUE(table.Action(7)->isEnabled());
}

TEST(CommandTableTest, PromptSplitsIntoStatusAndTooltip) {
    CommandTable table;
    table.SetPrompt(5, QStringLiteral("Create a new document\nNew"));
    EXPECT_EQ(table.Action(5)->statusTip(), QStringLiteral("Create a new document"));
    EXPECT_EQ(table.Action(5)->toolTip(), QStringLiteral("New"));
    // Without a newline the whole text is the status part and the tooltip stays empty.
    const PromptParts only = SplitPrompt(QStringLiteral("Show or hide options panel"));
    EXPECT_EQ(only.status, QStringLiteral("Show or hide options panel"));
    EXPECT_TRUE(only.tooltip.isEmpty());
}

TEST(RecentFileListTest, KeepsFourNewestFirstAndRoundTrips) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecentFileList list;
    // After the first five names the list is e, d, c, b, as a has dropped off the end. Adding c
    // again moves it to the front instead of doubling it: c, e, d, b.
    for (const char* name : {"a.mrb", "b.mrb", "c.mrb", "d.mrb", "e.mrb", "c.mrb"})
        list.Add(dir.filePath(QLatin1String(name)));
    ASSERT_EQ(list.entries().size(), 4);
    EXPECT_TRUE(list.entries().at(0).endsWith(QLatin1String("c.mrb")));
    EXPECT_TRUE(list.entries().at(1).endsWith(QLatin1String("e.mrb")));
    EXPECT_TRUE(list.entries().at(3).endsWith(QLatin1String("b.mrb")));

    const QString ini = dir.filePath(QStringLiteral("profile.ini"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        list.Save(settings);
    }
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(),
              list.entries().at(0));
    RecentFileList loaded;
    loaded.Load(settings);
    EXPECT_EQ(loaded.entries(), list.entries());

    // Three entries remain, but File4 is still in the settings from the first Save, so this Save
    // has to delete the key as well as write the others.
    loaded.Remove(list.entries().at(0));
    loaded.Save(settings);
    EXPECT_FALSE(settings.contains(QStringLiteral("Recent File List/File4")));
    // The index counts from 0 and the label from 1. The single ampersand marks the shortcut digit,
    // and the one in the file name is doubled so that the menu shows it as a character.
    EXPECT_EQ(RecentFileList::MenuText(1, QStringLiteral("/x/R&D.mrb")),
              QStringLiteral("&2 R&&D.mrb"));
}

TEST(FileDialogTest, ConvertsBarSeparatedFilters) {
    // Descriptions and patterns alternate between the bars, and the empty field made by the double
    // bar ends the list, so the last pair is dropped. The third description already contains its
    // pattern, which must not appear twice in the result.
    const QStringList out = ConvertFilter(QStringLiteral(
        "All Supported Format|*.mrb;*.gif;*psd|MRB (Tolvane Mirabel)|*.mrb|Microsoft AVI "
        "Files(*.avi)|*.avi||ignored|*.x"));
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out.at(0), QStringLiteral("All Supported Format (*.mrb *.gif *psd)"));
    EXPECT_EQ(out.at(1), QStringLiteral("MRB (Tolvane Mirabel) (*.mrb)"));
    EXPECT_EQ(out.at(2), QStringLiteral("Microsoft AVI Files (*.avi)"));
}

// A document whose save succeeds or fails as the test says.
class ScriptedDocument : public CDocument {
public:
    bool saveResult = true;
    int saves = 0;
    // The attempt is counted before it can fail, so a refused save also shows up in saves.
    bool OnSaveDocument(const QString& path) override {
        ++saves;
        if (!saveResult) return false;
        return CDocument::OnSaveDocument(path);
    }
};

SaveAnswer g_answer = SaveAnswer::Cancel;
int g_asked = 0;
SaveAnswer ScriptedAsk(const QString&) {
    ++g_asked;
    return g_answer;
}

TEST(DocumentTest, SaveModifiedFollowsTheAnswer) {
    CDocument::SetAskSave(&ScriptedAsk);
    // The first three fields are the input, the others the expected outcome. In the first row the
    // answer is Cancel and closing is still allowed, because an unmodified document is never asked
    // about.
    struct Case {
        bool modified;
        SaveAnswer answer;
        bool saveResult;
        bool mayClose;
        int asked;
        int saves;
    } const cases[] = {
        {false, SaveAnswer::Cancel, true, true, 0, 0},
        {true, SaveAnswer::Discard, true, true, 1, 0},
        {true, SaveAnswer::Cancel, true, false, 1, 0},
        {true, SaveAnswer::Save, true, true, 1, 1},
        {true, SaveAnswer::Save, false, false, 1, 1},  // a failed save keeps the document open
    };
    for (const Case& c : cases) {
        ScriptedDocument doc;
        doc.SetPath(QStringLiteral("/nowhere/pic.mrb"));
        doc.SetModifiedFlag(c.modified);
        doc.saveResult = c.saveResult;
        g_answer = c.answer;
        g_asked = 0;
        EXPECT_EQ(doc.SaveModified(), c.mayClose);
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(doc.saves, c.saves);
    }
    CDocument::SetAskSave(nullptr);
}

TEST(DocTemplateTest, FramesOpenMaximisedAndCloseAfterTheSavePrompt) {
    CDocument::SetAskSave(&ScriptedAsk);
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.resize(400, 300);
    area.show();
    CDocTemplate docTemplate(
        QStringLiteral("Mirabel"), [] { return new CDocument; },
        [](CDocument*) { return new QWidget; });
    docTemplate.SetMdiArea(&area);
    QSignalSpy closed(&docTemplate, &CDocTemplate::documentClosed);

    CChildFrame* first = docTemplate.OpenNewDocument();
    CChildFrame* second = docTemplate.OpenNewDocument();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->document()->title(), QStringLiteral("Mirabel1"));
    EXPECT_EQ(second->document()->title(), QStringLiteral("Mirabel2"));
    EXPECT_TRUE(first->isMaximized());
    EXPECT_EQ(first->systemMenu(), nullptr);
    EXPECT_EQ(docTemplate.documents().size(), 2);

    QSignalSpy destroying(second, &CChildFrame::frameDestroying);
    second->document()->SetModifiedFlag(true);
    EXPECT_TRUE(second->isWindowModified());
    g_answer = SaveAnswer::Cancel;
    // Cancel has to stop the close as a whole: the document stays in the template and the frame
    // does not announce its end.
    EXPECT_FALSE(second->close());
    EXPECT_EQ(docTemplate.documents().size(), 2);
    EXPECT_EQ(destroying.count(), 0);

    g_answer = SaveAnswer::Discard;
    EXPECT_TRUE(second->close());
    EXPECT_EQ(destroying.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(docTemplate.documents().size(), 1);

    first->document()->SetModifiedFlag(true);
    g_answer = SaveAnswer::Cancel;
    // Only first is still open, so its cancelled prompt alone makes SaveAllModified report false.
    EXPECT_FALSE(docTemplate.SaveAllModified());
    CDocument::SetAskSave(nullptr);
}

}  // namespace
}  // namespace mirabel
