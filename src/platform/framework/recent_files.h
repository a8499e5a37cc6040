// The recent-file list: the four files opened or saved last, newest first, kept in the settings
// as "File1" .. "File4" of the group "Recent File List".
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace mirabel {

class RecentFileList {
public:
    static constexpr int kMaxEntries = 4;

    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& entries() const { return entries_; }

    void Load(QSettings& settings);
    void Save(QSettings& settings) const;

    // The menu text of entry index (0-based): "&1 name", the file name only.
    static QString MenuText(int index, const QString& path);

private:
    QStringList entries_;
};

}  // namespace mirabel
