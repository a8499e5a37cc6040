/*
 * Stores integers through QSettings. The constructor enters the profile section and stays in it
 * until the destructor, so reads and writes use keys relative to that section.
 */
#include "platform/profile/qsettings_store.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace mirabel {

QSettingsProfileStore::QSettingsProfileStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromUtf8(kProfileOrganization),
                                            QString::fromUtf8(kProfileApplication))) {
    settings_->beginGroup(QString::fromUtf8(kProfileSection));
}

QSettingsProfileStore::~QSettingsProfileStore() {
    settings_->endGroup();
    settings_->sync();
}

std::optional<std::int32_t> QSettingsProfileStore::ReadInt(const std::string& key) const {
    const QVariant v = settings_->value(QString::fromStdString(key));
    if (!v.isValid()) return std::nullopt;
    // INI values come back as text; anything that is not a 32-bit integer counts as missing.
    bool ok = false;
    // The text "12" gives 12; "abc" and 3000000000, which exceeds the range of int, clear ok.
    const int value = v.toInt(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void QSettingsProfileStore::WriteInt(const std::string& key, std::int32_t value) {
    settings_->setValue(QString::fromStdString(key), static_cast<int>(value));
}

bool QSettingsProfileStore::Flush() {
    // setValue may only change the copy in memory; sync writes it out and updates the status
    // tested next.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

std::string QSettingsProfileStore::FileName() const { return settings_->fileName().toStdString(); }

}  // namespace mirabel
