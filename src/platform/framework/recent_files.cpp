/*
 * Keeps a short list of absolute paths without duplicates and copies it to and from numbered
 * settings keys. Add and Remove normalise their argument first, so different spellings of one path
 * meet in the same entry.
 */
#include "platform/framework/recent_files.h"

#include <QDir>
#include <QFileInfo>

namespace mirabel {

namespace {

const char kGroup[] = "Recent File List";

// Works on the text of the path without resolving links, so a file that no longer exists can still
// be matched and removed.
QString Normalised(const QString& path) {
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

void RecentFileList::Add(const QString& path) {
    const QString clean = Normalised(path);
    if (clean.isEmpty()) return;
    // Removing before prepending moves a known file to the front instead of listing it twice.
    entries_.removeAll(clean);
    entries_.prepend(clean);
    while (entries_.size() > kMaxEntries) entries_.removeLast();
}

void RecentFileList::Remove(const QString& path) { entries_.removeAll(Normalised(path)); }

void RecentFileList::Load(QSettings& settings) {
    entries_.clear();
    settings.beginGroup(QLatin1String(kGroup));
    for (int i = 1; i <= kMaxEntries; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        // Gaps and repeats close up: a, empty, a, b loads as a, b.
        if (!path.isEmpty() && !entries_.contains(path)) entries_.append(path);
    }
    settings.endGroup();
}

void RecentFileList::Save(QSettings& settings) const {
    settings.beginGroup(QLatin1String(kGroup));
    // Visits every slot, so keys left from a longer list are deleted and cannot return at the next
    // Load.
    for (int i = 1; i <= kMaxEntries; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= entries_.size())
            settings.setValue(key, entries_.at(i - 1));
        else
            settings.remove(key);
    }
    settings.endGroup();
}

QString RecentFileList::MenuText(int index, const QString& path) {
    QString name = QFileInfo(path).fileName();
    // A literal "&" in a file name must not become a mnemonic.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

}  // namespace mirabel
