// The About box: program icon, version line and four links whose targets come from a small
// configuration file.
#pragma once

#include <QDialog>
#include <QString>

namespace mirabel {

class CLinkLabel;

struct AboutLinks {
    QString sales = QStringLiteral("mailto:sales@tolvane.example");
    QString support = QStringLiteral("mailto:support@tolvane.example");
    QString author = QStringLiteral("mailto:author@tolvane.example");
    QString website = QStringLiteral("https://www.tolvane.example/mirabel/");
};

// Reads the [Links] group of an INI file (keys Sales, Support, Author, WebSite); a missing file
// or key keeps the built-in default.
AboutLinks LoadAboutLinks(const QString& iniPath);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const AboutLinks& links, QWidget* parent = nullptr);

    QList<CLinkLabel*> links() const { return links_; }

private:
    QList<CLinkLabel*> links_;
};

}  // namespace mirabel
