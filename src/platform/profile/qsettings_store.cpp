/*
 * Keeps integer preferences in a QSettings file, and falls back to memory when a settings path
 * holds something that cannot be read as a file. OpenProfileStore runs the path check first and
 * constructs the QSettings store only if nothing was found. From then on reads and writes pass
 * through one QSettings object, whose open group prefixes each key.
 */
#include "platform/profile/qsettings_store.h"

#include <sys/stat.h>

#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/io/file_io.h"

namespace mirabel {

QSettingsProfileStore::QSettingsProfileStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromUtf8(kProfileOrganization),
                                            QString::fromUtf8(kProfileApplication))) {
    // The group stays open for the store's lifetime, so key "Width" is looked up as
    // "Default/Width".
    settings_->beginGroup(QString::fromUtf8(kProfileSection));
}

QSettingsProfileStore::~QSettingsProfileStore() {
    // Closes the constructor's group, then writes pending values; a failure here goes unreported,
    // so a caller that needs the result calls Flush first.
    settings_->endGroup();
    settings_->sync();
}

std::optional<std::int32_t> QSettingsProfileStore::ReadInt(const std::string& key) const {
    const QVariant v = settings_->value(QString::fromStdString(key));
    if (!v.isValid()) return std::nullopt;
    // INI values come back as text; anything that is not a 32-bit integer counts as missing.
    bool ok = false;
    // Text "12" gives 12, while "wide" clears ok and reads as missing, not as 0.
    const int value = v.toInt(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void QSettingsProfileStore::WriteInt(const std::string& key, std::int32_t value) {
    settings_->setValue(QString::fromStdString(key), static_cast<int>(value));
}

bool QSettingsProfileStore::Flush() {
    settings_->sync();
    // sync returns nothing, so its outcome is taken from the status.
    return settings_->status() == QSettings::NoError;
}

std::string QSettingsProfileStore::FileName() const { return settings_->fileName().toStdString(); }

std::string ProfileFileProblem() {
    // The folders QSettings reads on this platform: the user's configuration folder first, then
    // the system's (XDG_CONFIG_DIRS).
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString qtSettings = QLibraryInfo::path(QLibraryInfo::SettingsPath);
    // Qt's own settings folder may already be listed; it is added only once.
    if (!qtSettings.isEmpty() && !folders.contains(qtSettings)) folders.append(qtSettings);
    const QString organization = QString::fromUtf8(kProfileOrganization);
    const QString application = QString::fromUtf8(kProfileApplication);
    for (const QString& folder : folders) {
        for (const QString& file : {folder + '/' + organization + '/' + application + ".conf",
                                    folder + '/' + organization + ".conf"}) {
            // A path that stat cannot reach is passed over like an absent one.
            const std::string path = file.toStdString();
            struct stat st {};
            // stat follows links: a link to a FIFO is as bad as the FIFO.
            if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
            return "the settings file " + path + " is " + NodeKindText(st.st_mode) +
                   ", not a regular file";
        }
    }
    return {};
}

std::unique_ptr<ProfileStore> OpenProfileStore(std::string& problem) {
    // Must come before the QSettings store is made, because constructing that already opens these
    // files.
    problem = ProfileFileProblem();
    if (!problem.empty()) return std::make_unique<MemoryProfileStore>();
    return std::make_unique<QSettingsProfileStore>();
}

}  // namespace mirabel
