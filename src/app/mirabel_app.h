// The application object: owns the settings and the object-naming counter for the life of the
// process, registers the document template, creates the main frame, processes the command line
// and handles the application's own commands. Settings are loaded once at start and saved once
// at exit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "model/naming.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"

class QSettings;
class QPrinter;

namespace mirabel {

class ProfileStore;

struct AppEnvironment {
    ProfileStore* profile = nullptr;     // the "Default" section of the preferences
    QSettings* frameSettings = nullptr;  // the recent-file list; null keeps it for this run only
    QString helpFile;                    // the user guide
    QString linksFile;                   // the About box's link targets
};

class CMirabelApp : public QObject {
    Q_OBJECT
public:
    explicit CMirabelApp(AppEnvironment env, QObject* parent = nullptr);
    ~CMirabelApp() override;

    // The kind of document the program edits. Until one is registered the program runs with the
    // menus of no document, and New, Open and the recent-file list are absent.
    void SetDocumentKind(CDocTemplate::DocumentFactory makeDocument,
                         CDocTemplate::ViewFactory makeView);

    // Start-up: load the settings, create the main frame, process the command line (no argument:
    // a new document; a path: open it as the only document) and show the window maximised.
    // False when the program must end.
    bool InitInstance(const QStringList& arguments);
    // Exit: the colours go back into the settings, then the settings are written, once.
    void ExitInstance();

    AppSettings& settings() { return settings_; }
    ObjectNamer& namer() { return namer_; }
    CommandTable& commands() { return commands_; }
    CMainFrame* mainFrame() const { return frame_; }
    CDocTemplate* docTemplate() const { return template_.get(); }
    bool settingsSaved() const { return saved_; }

    // The application's commands.
    void OnFileNew();
    void OnFileOpen();
    bool OpenDocumentFile(const QString& path);
    void OnPreferences();
    void OnAbout();
    void OnPrintSetup();

private:
    void RegisterCommands();
    void ReportUnsavedSettings();

    AppEnvironment env_;
    AppSettings settings_;
    ObjectNamer namer_;
    CommandTable commands_;
    std::unique_ptr<CDocTemplate> template_;
    QPointer<CMainFrame> frame_;
    std::unique_ptr<QPrinter> printer_;

    bool loaded_ = false;
    bool saved_ = false;
};

// The image open filter, also used by Add Image(s).
QString ImageOpenFilter();

}  // namespace mirabel
