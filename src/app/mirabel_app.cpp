/*
 * Runs the editor's lifetime around one main frame, one settings record and an optional document
 * template. InitInstance loads the settings, builds the frame and opens the first document;
 * ExitInstance collects the last state from the frame and writes it once. The template may be set
 * before or after the frame exists, so both paths connect the two and register the commands again.
 * File opening from the menu, the recent list and the command line meets in OpenDocumentFile.
 */
#include "app/mirabel_app.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>

#include <cstdio>

#include "controls/color_button.h"
#include "formats/dialogs/browse_image_dialog.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/profile/profile_store.h"
#include "shell/about_dialog.h"
#include "shell/layout_page.h"
#include "shell/main_frame.h"
#include "shell/preferences_dialog.h"
#include "shell/selection_page.h"
#include "shell/tool_pages.h"
#include "view/options_page.h"

namespace mirabel {

// Descriptions and their patterns alternate, separated by "|", and "||" ends the list. The
// adjacent literals join into one string, so their line breaks are not separators.
QString ImageOpenFilter() {
    return QStringLiteral(
        "All Supported Format|*.mrb;*.gif;*.bmp;*.dib;*.jpg;*.jpeg;*.pcx;*.png;*.tga;*.tiff;*.tif;"
        "*psd;*.ico;*cur;*ani|MRB (Tolvane Mirabel)|*.mrb|BMP (Windows Bitmap)|*.bmp;*.dib|JPG "
        "(JPEG File Interchange Format)|*.jpg;*.jpeg|GIF (Graphics Interchange Format)|*.gif|PCX "
        "(PC Paintbrush)|*.pcx|PNG (Portable Network Graphics)|*.png|TIFF (Tag Image File "
        "Format)|*.tif;*tiff|TGA Files (Targa File Format)|*.tga|PSD (Photoshop File "
        "Format)|*.psd|ICO (Windows Icons)|*.ico|CUR (Windows Cursors)|*.cur|ANI (Windows "
        "Animator Cursors)|*.ani||");
}

CMirabelApp::CMirabelApp(AppEnvironment env, QObject* parent)
    : QObject(parent), env_(std::move(env)) {}

// The settings are saved first because ExitInstance reads the colours and recent files from the
// frame. The frame is deleted here, while the template and command table it uses are still alive.
CMirabelApp::~CMirabelApp() {
    ExitInstance();
    delete frame_.data();
}

void CMirabelApp::SetDocumentKind(CDocTemplate::DocumentFactory makeDocument,
                                  CDocTemplate::ViewFactory makeView) {
    template_ = std::make_unique<CDocTemplate>(QStringLiteral("Mirabel"), std::move(makeDocument),
                                               std::move(makeView));
    // In the usual start there is no frame yet, and InitInstance makes this connection instead.
    if (frame_) frame_->WatchTemplate(template_.get());
    RegisterCommands();
}

bool CMirabelApp::InitInstance(const QStringList& arguments) {
    // Without a profile, settings_ keeps its built-in defaults.
    if (env_.profile) settings_ = LoadSettings(*env_.profile);
    // Allows ExitInstance to write. Before this point a save would replace the stored settings
    // with defaults.
    loaded_ = true;

    auto* frame = new CMainFrame(&commands_);
    frame_ = frame;
    // Closing must not delete the frame, since ExitInstance still reads from it afterwards and the
    // destructor deletes it.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->SetHelpFile(env_.helpFile);
    frame->foreColorButton()->SetColorRef(settings_.PaintForeColor);
    frame->backColorButton()->SetColorRef(settings_.PaintBackgndColor);
    frame->SetStoreColors([this](int fore, int back) {
        settings_.PaintForeColor = fore;
        settings_.PaintBackgndColor = back;
    });
    // Without a template there are no documents to ask about, so closing is allowed at once.
    frame->SetCanClose([this] { return !template_ || template_->PrepareToCloseAll(); });
    if (env_.frameSettings) frame->recentFiles().Load(*env_.frameSettings);
    // The options panel starts with the layout page, the page of the default mode.
    frame->InstallOptionsPage(int(OptionsPage::Layout), new CLayoutObjPage(&commands_));
    InstallToolPages(*frame, settings_);
    auto* selectionPage = new CSelectionPage(settings_);
    frame->InstallOptionsPage(int(OptionsPage::Selection), selectionPage,
                              [selectionPage](int on) { selectionPage->SetSimilarityEnabled(on); });
    if (template_) frame->WatchTemplate(template_.get());
    // Repeated now that the frame exists, so that the recent-file handler is set and the menus are
    // built from the registered commands.
    RegisterCommands();

    // The command line: nothing, or the one file to open.
    const QStringList files = arguments.mid(1);
    // The program's own name has been dropped, and arguments after the first file are ignored. On
    // failure the function returns before the window is shown, and RunGui then calls ExitInstance,
    // which still saves.
    if (!files.isEmpty()) {
        if (!OpenDocumentFile(files.first())) return false;
    } else if (template_) {
        if (!template_->OpenNewDocument()) return false;
    }
    // Without a window manager "maximised" means nothing; fill the screen first.
    if (QScreen* screen = frame->screen()) frame->setGeometry(screen->availableGeometry());
    frame->showMaximized();
    return true;
}

// RunGui calls this and the destructor calls it again; saved_ turns the second call into a no-op,
// and loaded_ blocks a save when InitInstance never ran.
void CMirabelApp::ExitInstance() {
    if (saved_ || !loaded_) return;
    if (frame_) {
        // Closing hands the colours back; a frame still open gives them now.
        settings_.PaintForeColor = frame_->foreColorButton()->colorRef();
        settings_.PaintBackgndColor = frame_->backColorButton()->colorRef();
        if (env_.frameSettings) frame_->recentFiles().Save(*env_.frameSettings);
    }
    bool written = true;
    if (env_.frameSettings) {
        // QSettings holds changes back, so status() can report a write error only after sync() has
        // tried to write them.
        env_.frameSettings->sync();
        written = env_.frameSettings->status() == QSettings::NoError;
    }
    // SaveSettings stands on the left of && so that it runs even when the frame settings failed.
    // The result is true only if both writes worked.
    if (env_.profile) written = SaveSettings(*env_.profile, settings_) && written;
    // Set even after a failure, and before the message box, whose event loop could otherwise lead
    // back here for a second save and report.
    saved_ = true;
    if (!written) ReportUnsavedSettings();
}

void CMirabelApp::ReportUnsavedSettings() {
    // Said once, at the one moment the settings are written: on standard error for the record,
    // and in a message for the user, who would otherwise find them lost at the next start.
    const QString file = env_.frameSettings ? env_.frameSettings->fileName() : QString();
    // The temporary string lives until the end of the whole call, so its c_str() is still valid
    // while fprintf reads it.
    std::fprintf(stderr, "mirabel: the settings could not be saved%s\n",
                 file.isEmpty() ? "" : (" to " + file.toStdString()).c_str());
    // A message box needs a QApplication; under a plain QCoreApplication the line on standard
    // error is the only report.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppMessageBox(QStringLiteral("The settings could not be saved."), QStringLiteral("Error"),
                      MessageIcon::Warning, MessageButtons::Ok, nullptr,
                      file.isEmpty() ? QString() : QStringLiteral("Cannot write %1.").arg(file));
}

// Called from both SetDocumentKind and InitInstance, so the same ids may be registered more than
// once. New and Open are added only with a template, and the menus are rebuilt last so that they
// see the current commands.
void CMirabelApp::RegisterCommands() {
    commands_.Register(cmd::kAppExit, [this] {
        if (frame_) frame_->close();
    });
    commands_.Register(cmd::kAppAbout, [this] { OnAbout(); });
    commands_.Register(cmd::kPreferences, [this] { OnPreferences(); });
    commands_.Register(cmd::kFilePageSetup, [this] { OnPrintSetup(); });
    if (template_) {
        commands_.Register(cmd::kFileNew, [this] { OnFileNew(); });
        commands_.Register(cmd::kFileOpen, [this] { OnFileOpen(); });
        if (frame_)
            frame_->SetOpenRecent([this](const QString& path) { return OpenDocumentFile(path); });
    }
    if (frame_) frame_->RebuildMenus();
}

void CMirabelApp::OnFileNew() {
    if (template_) template_->OpenNewDocument();
}

void CMirabelApp::OnFileOpen() {
    CBrowseImageDialog dialog(settings_, QStringLiteral("Open"), ImageOpenFilter(), false, frame_);
    // A cancelled dialog or an empty selection changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenDocumentFile(dialog.selectedFiles().first());
}

// A path joins the recent files only after it has opened. With a template set, a failure is passed
// back as false with no message from here.
bool CMirabelApp::OpenDocumentFile(const QString& path) {
    if (template_ && template_->OpenDocumentFile(path)) {
        if (frame_) frame_->recentFiles().Add(path);
        return true;
    }
    if (!template_)
        AppMessageBox(QStringLiteral("Load file %1 fail!").arg(path), QStringLiteral("Error"),
                      MessageIcon::Error, MessageButtons::Ok, frame_);
    return false;
}

// Whatever changes in settings_ during the session is written to the profile by ExitInstance, not
// when this dialog closes.
void CMirabelApp::OnPreferences() {
    CPreferencesDlg dialog(settings_, frame_);
    dialog.exec();
}

void CMirabelApp::OnAbout() {
    CAboutDlg dialog(LoadAboutLinks(env_.linksFile), frame_);
    dialog.exec();
}

void CMirabelApp::OnPrintSetup() {
    // Created at first use and kept, so the page setup chosen once is still there when the dialog
    // opens again in the same run.
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(printer_.get(), frame_);
    dialog.exec();
}

}  // namespace mirabel
