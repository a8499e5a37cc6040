/*
 * Takes the application object through start-up, use and exit, and checks what it loads, shows and
 * writes back. An environment struct hands it a profile store kept in memory and, where the
 * recent-file list matters, a settings file in a temporary folder. A test that needs documents
 * sets the document kind before InitInstance, which loads the settings and brings up the main
 * frame; closing the frame and then calling ExitInstance saves the settings. Small helpers find
 * menus by title and entries by the command id kept in the action's data. The save question is
 * shared by all documents, so the test that replaces it puts it back.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/gui_main.h"
#include "app/mirabel_app.h"
#include "controls/color_button.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/document.h"
#include "platform/profile/profile_store.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

// The texts keep their order and their ampersands, so they are compared with strings such as
// "&File".
QStringList TopMenus(CMainFrame* frame) {
    QStringList out;
    for (QAction* a : frame->menuBar()->actions()) out << a->text();
    return out;
}

// Looks one level deep, at the direct entries of each top menu and not in submenus. Every entry of
// the menu bar must have a menu, since it is used without a check.
bool MenuHas(CMainFrame* frame, int id) {
    for (QAction* top : frame->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator() && a->data().toInt() == id) return true;
    return false;
}

// A document that "reads" any path that exists.
class FileDocument : public CDocument {
public:
    // Refusing a missing path is what makes start-up fail in the command-line test; for an
    // existing file the base class does the rest.
    bool OnOpenDocument(const QString& path) override {
        if (!QFileInfo::exists(path)) return false;
        return CDocument::OnOpenDocument(path);
    }
};

TEST(MirabelAppTest, EveryKeyIsWrittenOnceAtExitWithTheColoursOfTheWindow) {
    // Declared outside the inner block, so the application is gone before the store is read, while
    // the pointer in the environment stays valid for as long as the application uses it.
    MemoryProfileStore store;
    {
        AppEnvironment env;
        env.profile = &store;
        CMirabelApp app(env);
        ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
        CMainFrame* frame = app.mainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(store.Count(), 0u) << "nothing is written before exit";
        // With an empty store the buttons start at the defaults, black in front and white behind.
        EXPECT_EQ(frame->foreColorButton()->colorRef(), 0);
        EXPECT_EQ(frame->backColorButton()->colorRef(), 0xFFFFFF);
        // The colours are changed on the buttons and not in the settings, so finding them in the
        // store shows that exit collects them from the window.
        frame->foreColorButton()->SetColorRef(0x00112233);
        frame->backColorButton()->SetColorRef(0x00445566);
        app.settings().Similarity = 77;
        EXPECT_TRUE(frame->close());
        app.ExitInstance();
        EXPECT_TRUE(app.settingsSaved());

        // Saved once: later changes do not reach the store.
        app.settings().Similarity = 5;
        // Similarity is 5 by now, but the store must still hold the 77 of the first call.
        app.ExitInstance();
    }
    const auto keys = AllSettingKeys();
    // Equal counts mean that no key was left out and no other was added.
    EXPECT_EQ(store.Count(), keys.size());
    // Starts from the defaults and changes three fields, so every key that was not touched must
    // have been written with its default value.
    AppSettings expected;
    expected.PaintForeColor = 0x00112233;
    expected.PaintBackgndColor = 0x00445566;
    expected.Similarity = 77;
    for (const SettingKey& key : keys)
        EXPECT_EQ(store.ReadInt(std::string(key.name)), expected.*key.field) << key.name;
}

// A profile whose file cannot be written (a read-only file or folder).
class UnwritableStore : public MemoryProfileStore {
public:
    // Only the final flush fails. Values are still taken in by the base class, which lets the test
    // count them at the end.
    bool Flush() override { return false; }
};

TEST(MirabelAppTest, SettingsThatCannotBeWrittenAtExitAreReportedOnce) {
    UnwritableStore store;
    QTemporaryDir dir;
    // The recent-file list cannot be written either: its folder would lie below a plain file.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    // The file must really exist, because it is what keeps a folder of the same name from being
    // made.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QSettings frameSettings(dir.filePath(QStringLiteral("plain/recent.conf")),
                            QSettings::IniFormat);
    AppEnvironment env;
    env.profile = &store;
    env.frameSettings = &frameSettings;
    CMirabelApp app(env);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
    EXPECT_TRUE(app.mainFrame()->close());
    QStringList shown;
    // The message box is modal and holds up ExitInstance until it is closed, so a timer running
    // inside the box's own event loop has to record its text and accept it. When no message box is
    // up, the cast gives null and nothing happens.
    const auto closeBoxes = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text() + QLatin1Char('|') + box->informativeText();
            box->accept();
        }
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, closeBoxes);
    timer.start(10);
    // Both exit calls fall inside the capture, so a second report would be seen.
    testing::internal::CaptureStderr();
    app.ExitInstance();
    app.ExitInstance();  // written, and reported, once
    const std::string err = testing::internal::GetCapturedStderr();
    timer.stop();
    // The platform plugin may add its own lines; ours comes once.
    const std::string line = "mirabel: the settings could not be saved to " +
                             frameSettings.fileName().toStdString() + "\n";
    // The first search finds the line and the one from at + 1 looks for a repeat. Had the first
    // found nothing, at + 1 would wrap to 0 and search the whole text again, which does no harm.
    const std::size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
    // The store and the recent-file list both fail to save, yet the user sees a single box.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("The settings could not be saved.|Cannot write %1.")
                            .arg(frameSettings.fileName()));
    EXPECT_EQ(store.Count(), AllSettingKeys().size()) << "every key was still handed over";
}

TEST(MirabelAppTest, SettingsLoadOnceWithTheirRulesAndColoursReachTheButtons) {
    MemoryProfileStore store;
    // The values go in before the application is made, because they are read once at start-up.
    store.WriteInt("PaintForeColor", 0x0000FF);
    store.WriteInt("PaintBackgndColor", 0x00FF00);
    store.WriteInt("UndoMaxTimes", -3);
    AppEnvironment env;
    env.profile = &store;
    CMirabelApp app(env);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
    // A stored -3 is not a usable number of undo steps, and the loading rules turn it into 26.
    EXPECT_EQ(app.settings().UndoMaxTimes, 26);
    EXPECT_EQ(app.mainFrame()->foreColorButton()->colorRef(), 0x0000FF);
    EXPECT_EQ(app.mainFrame()->backColorButton()->colorRef(), 0x00FF00);
    // A value written to the store while running is not read again.
    store.WriteInt("Similarity", 99);
    // The store held no Similarity at start-up, so 32 is the default; the 99 written since must
    // not show.
    EXPECT_EQ(app.settings().Similarity, 32);
}

TEST(MirabelAppTest, WithoutDocumentsTheProgramStartsWithTheMenusOfNoDocument) {
    MemoryProfileStore store;
    AppEnvironment env;
    env.profile = &store;
    CMirabelApp app(env);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
    CMainFrame* frame = app.mainFrame();
    EXPECT_TRUE(frame->NoDocument());
    // No document kind was set, so only the menus that make sense without a document are there.
    EXPECT_EQ(TopMenus(frame), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_TRUE(MenuHas(frame, cmd::kFilePageSetup));
    EXPECT_TRUE(MenuHas(frame, cmd::kAppExit));
    EXPECT_TRUE(MenuHas(frame, cmd::kAppAbout));
    EXPECT_FALSE(MenuHas(frame, cmd::kFileNew)) << "no document kind, no New";
    EXPECT_TRUE(frame->isVisible());
}

TEST(MirabelAppTest, CommandLineCreatesOrOpensTheOnlyDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("beach.mrb"));
    // Creates an empty file; the temporary QFile closes it at once. The document class asks only
    // whether the path exists.
    QFile(picture).open(QIODevice::WriteOnly);
    // Shared by all three runs, so what one of them adds to the recent-file list is still there
    // after the loop.
    QSettings recent(dir.filePath(QStringLiteral("frame.ini")), QSettings::IniFormat);

    // The rows cover no argument, which makes a new document; an existing file, which is opened;
    // and a missing file, which stops the start.
    struct Case {
        QStringList args;
        bool starts;
        QString title;  // of the one document; empty for none
    } const cases[] = {
        {{"mirabel"}, true, QStringLiteral("Mirabel1")},
        {{"mirabel", picture}, true, QStringLiteral("beach.mrb")},
        {{"mirabel", dir.filePath(QStringLiteral("missing.mrb"))}, false, QString()},
    };
    for (const Case& c : cases) {
        MemoryProfileStore store;
        AppEnvironment env;
        env.profile = &store;
        env.frameSettings = &recent;
        CMirabelApp app(env);
        app.SetDocumentKind([] { return new FileDocument; },
                            [](CDocument*) { return new QWidget; });
        ASSERT_EQ(app.InitInstance(c.args), c.starts) << c.args.join(' ').toStdString();
        // A start that failed has no document or menus to check, so the rest of the round is left
        // out.
        if (!c.starts) continue;
        ASSERT_EQ(app.docTemplate()->documents().size(), 1);
        EXPECT_EQ(app.docTemplate()->documents().first()->title(), c.title);
        QApplication::processEvents();
        EXPECT_FALSE(app.mainFrame()->NoDocument());
        EXPECT_TRUE(MenuHas(app.mainFrame(), cmd::kFileNew));
        EXPECT_TRUE(MenuHas(app.mainFrame(), cmd::kFileOpen));
        app.mainFrame()->close();
        app.ExitInstance();
    }
    // The opened file went into the recent-file list, kept in the frame settings.
    EXPECT_EQ(recent.value(QStringLiteral("Recent File List/File1")).toString(),
              QFileInfo(picture).absoluteFilePath());
}

// The File menu as the user opens it: a click on its title in the menu bar.
QMenu* OpenFileMenu(CMainFrame* frame) {
    QMenuBar* bar = frame->menuBar();
    for (QAction* top : bar->actions()) {
        if (top->text() != QStringLiteral("&File")) continue;
        // The click goes to the centre of the title's rectangle within the bar, so the menu pops
        // up as it would for a user and is returned open.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QApplication::processEvents();
        return top->menu();
    }
    return nullptr;
}

// Gives the first entry with this command id, or null when the menu has none.
QAction* MenuAction(QMenu* menu, int id) {
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

TEST(MirabelAppTest, TheStartUpPictureClosesFromTheFileMenuAndTheCaptionNamesIt) {
    MemoryProfileStore store;
    AppEnvironment env;
    env.profile = &store;
    CMirabelApp app(env);
    app.SetDocumentKind([] { return new CDocument; }, [](CDocument*) { return new QWidget; });
    ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
    CMainFrame* frame = app.mainFrame();
    QApplication::processEvents();
    ASSERT_EQ(app.docTemplate()->documents().size(), 1);
    CDocument* picture = app.docTemplate()->documents().first();

    // The caption names the picture once, then the program, with the modified marker.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mirabel1[*] \u2014 Tolvane Mirabel"));
    // The [*] in the title is Qt's placeholder and stays in windowTitle() whether or not the
    // window is modified, so the flag is checked separately.
    EXPECT_FALSE(frame->isWindowModified());
    picture->SetModifiedFlag(true);
    EXPECT_TRUE(frame->isWindowModified());
    ASSERT_NE(frame->windowHandle(), nullptr);
    // The native window's title has the placeholder already resolved, so this is the text a user
    // reads, with a plain asterisk.
    EXPECT_EQ(frame->windowHandle()->title(), QStringLiteral("Mirabel1* \u2014 Tolvane Mirabel"));
    // Cleared so that closing the picture below does not stop to ask about saving.
    picture->SetModifiedFlag(false);

    QMenu* file = OpenFileMenu(frame);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isVisible());
    QAction* close = MenuAction(file, cmd::kFileClose);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isEnabled()) << "Close works on the picture made at start-up";
    // Clicks the entry's place in the open menu instead of triggering the action, so an entry that
    // was disabled or not laid out would fail here.
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(close).center());
    QApplication::processEvents();
    EXPECT_TRUE(app.docTemplate()->documents().isEmpty());
    EXPECT_TRUE(frame->NoDocument());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Tolvane Mirabel"));
    EXPECT_FALSE(frame->isWindowModified());
}

// The reply that CountingAsk gives. It is set, and the counter put to zero, before each attempt to
// close.
SaveAnswer g_answer = SaveAnswer::Discard;
int g_asked = 0;
SaveAnswer CountingAsk(const QString&) {
    ++g_asked;
    return g_answer;
}

TEST(MirabelAppTest, ExitAsksEachModifiedDocumentOnce) {
    // Replaces the dialog for all documents, so closing the frame cannot wait for a user.
    CDocument::SetAskSave(&CountingAsk);
    MemoryProfileStore store;
    AppEnvironment env;
    env.profile = &store;
    CMirabelApp app(env);
    app.SetDocumentKind([] { return new CDocument; }, [](CDocument*) { return new QWidget; });
    ASSERT_TRUE(app.InitInstance({QStringLiteral("mirabel")}));
    // Start-up has already made one document, so this makes two.
    app.docTemplate()->OpenNewDocument();
    for (CDocument* doc : app.docTemplate()->documents()) doc->SetModifiedFlag(true);

    g_answer = SaveAnswer::Cancel;
    g_asked = 0;
    EXPECT_FALSE(app.mainFrame()->close());
    EXPECT_EQ(g_asked, 1) << "the first Cancel stops the questions";
    // Cancel keeps both documents, including the one that was never asked about.
    EXPECT_EQ(app.docTemplate()->documents().size(), 2);

    g_answer = SaveAnswer::Discard;
    g_asked = 0;
    EXPECT_TRUE(app.mainFrame()->close());
    // Nothing was closed by the cancelled attempt, so both documents are asked about, once each.
    EXPECT_EQ(g_asked, 2);
    EXPECT_TRUE(app.docTemplate()->documents().isEmpty());
    CDocument::SetAskSave(nullptr);
}

TEST(MirabelAppTest, NoDisplayNameIsSetSoDialogsKeepTheirOwnTitles) {
    // A display name would be appended by the platform to every window title ("Open - name");
    // without one the display name simply follows the program name.
    const QString organization = QApplication::organizationName();
    NameApplication();
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Tolvane Mirabel"));
    EXPECT_EQ(QApplication::organizationName(), QStringLiteral("Tolvane"));
    // The display name follows the program name only while none has been set. Reading back "probe"
    // therefore shows that NameApplication set no display name.
    QApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    // Puts the real program name back, which also clears "probe" for the tests that follow.
    NameApplication();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tolvane Mirabel"));
    QApplication::setOrganizationName(organization);  // no test writes to the user's settings
}

TEST(MirabelAppTest, DataFolderIsFoundBesideOrAboveTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    // Must run before the data folder is made, since it checks that an empty result is given when
    // there is none.
    EXPECT_TRUE(FindDataDir(root.filePath(QStringLiteral("bin"))).isEmpty());
    ASSERT_TRUE(root.mkpath(QStringLiteral("share/mirabel")));
    // From bin, the folder is found one level up, in the share folder next to it.
    EXPECT_EQ(FindDataDir(root.filePath(QStringLiteral("bin"))),
              QDir::cleanPath(root.filePath(QStringLiteral("share/mirabel"))));
    // The same folder is found when the search starts in the folder that holds share itself.
    EXPECT_EQ(FindDataDir(root.path()),
              QDir::cleanPath(root.filePath(QStringLiteral("share/mirabel"))));
}

}  // namespace
}  // namespace mirabel
