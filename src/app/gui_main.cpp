#include "app/gui_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/document_kind.h"
#include "app/mirabel_app.h"
#include "controls/dialog_fit.h"
#include "dispatch/format_rows.h"
#include "formats/dialogs/psd_open_fashion_dialog.h"
#include "platform/framework/command_table.h"
#include "platform/framework/document.h"
#include "platform/framework/message_box.h"
#include "platform/profile/qsettings_store.h"
#include "shell/shell_icons.h"

namespace mirabel {

// Takes the first candidate that is a directory, so the folder above wins over the one beside. For
// "/opt/m/bin" the first try is "/opt/m/bin/../share/mirabel", returned as "/opt/m/share/mirabel".
QString FindDataDir(const QString& programDir) {
    const QDir dir(programDir);
    for (const QString& candidate : {dir.filePath(QStringLiteral("../share/mirabel")),
                                     dir.filePath(QStringLiteral("share/mirabel"))}) {
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
    }
    return QString();
}

namespace {

// Running out of memory inside an event handler (a paint, a drag) ends that handler, not the
// program: the user is told once the event is over, and every open document stays.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            // A paint that cannot get its memory fails again at the next paint: one message at
            // a time, and none again for a while, so that the user can still close documents.
            if (!reporting_ && (!lastReport_.isValid() || lastReport_.hasExpired(10000))) {
                reporting_ = true;
                QTimer::singleShot(0, this, [this] {
                    AppMessageBox(QString::fromLatin1(kOutOfMemoryText), QStringLiteral("Error"),
                                  MessageIcon::Error);
                    reporting_ = false;
                    lastReport_.start();
                });
            }
            return false;
        }
    }

private:
    bool reporting_ = false;
    QElapsedTimer lastReport_;
};

}  // namespace

void NameApplication() {
    QApplication::setOrganizationName(QString::fromLatin1(kProfileOrganization));
    QApplication::setApplicationName(QString::fromLatin1(kProfileApplication));
    // No display name: the platform would append it to every window's title, dialogs and
    // message boxes included. The main window puts the name into its caption itself.
    QApplication::setApplicationVersion(QStringLiteral("2.00"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mirabel"));
}

int RunGui(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    NameApplication();
    QApplication::setWindowIcon(AppIcon());
    InstallDialogFitting(&app);

    const QString data = FindDataDir(QApplication::applicationDirPath());
    // A settings file that is not a regular file (a FIFO would hang the start) is left alone.
    std::string problem;
    const std::unique_ptr<ProfileStore> profile = OpenProfileStore(problem);
    if (!problem.empty())
        std::fprintf(stderr, "mirabel: %s; starting with the default settings\n", problem.c_str());
    std::optional<QSettings> frameSettings;
    if (problem.empty()) frameSettings.emplace();
    AppEnvironment env;
    env.profile = profile.get();
    env.frameSettings = frameSettings ? &*frameSettings : nullptr;
    if (!data.isEmpty()) {
        env.helpFile = QDir(data).filePath(QStringLiteral("help/index.html"));
        env.linksFile = QDir(data).filePath(QStringLiteral("about-links.ini"));
    }

    CDocument::SetAskSave(nullptr);
    CMirabelApp mirabel(env);
    // The program's own formats open through the dispatch with the user's PSD choice.
    FormatRowsContext rows;
    rows.psdOpenFashion = &mirabel.settings().PSDOpenFashion;
    rows.showPsdOpenFashionTip = &mirabel.settings().ShowPSDOpenFashionTip;
    rows.defaultBackgroundColor = &mirabel.settings().DefaultBackgroundColor;
    PsdOpenQuestion psdQuestion([&mirabel]() -> QWidget* { return mirabel.mainFrame(); });
    rows.psdChoice = &psdQuestion;
    RegisterFormatRows(rows);
    // The picture documents with their views, and their commands.
    DocumentKind pictures(
        mirabel.settings(), mirabel.namer(), [&mirabel] { return mirabel.mainFrame(); },
        ImageOpenFilter());
    pictures.SetOpener([&mirabel](const QString& path) { return mirabel.OpenDocumentFile(path); });
    mirabel.SetDocumentKind(pictures.documentFactory(), pictures.viewFactory());
    pictures.RegisterCommands(mirabel.commands());
    if (!mirabel.InitInstance(QApplication::arguments())) {
        mirabel.ExitInstance();
        return 1;
    }
    pictures.InstallObjectsPanel(mirabel.mainFrame());
    pictures.AcceptDrops(mirabel.mainFrame());
    const int result = app.exec();
    mirabel.ExitInstance();
    return result;
}

}  // namespace mirabel
