/*
 * Fills the About box from a set of link targets. LoadAboutLinks starts from the defaults in
 * AboutLinks and overwrites only those the INI file gives, and the dialog's constructor turns the
 * result into one captioned CLinkLabel per target. The labels do the opening themselves, so the
 * dialog only lays them out and closes on OK.
 */
#include "shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "shell/link_label.h"
#include "shell/shell_icons.h"

namespace mirabel {

AboutLinks LoadAboutLinks(const QString& iniPath) {
    AboutLinks links;
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return links;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Links"));
    // Writes to the field only when something is left after trimming, so a key that is present but
    // blank, such as "Sales=", counts as missing and keeps its default.
    auto read = [&ini](const char* key, QString& into) {
        const QString value = ini.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty()) into = value;
    };
    read("Sales", links.sales);
    read("Support", links.support);
    read("Author", links.author);
    read("WebSite", links.website);
    return links;
}

namespace {

// The shown text of a target: the address without its scheme for mail links.
QString Shown(const QString& target) {
    // The 7 is the length of "mailto:", so "mailto:a@b" is shown as "a@b". The test is
    // case-sensitive, and a web address passes through whole.
    if (target.startsWith(QLatin1String("mailto:"))) return target.mid(7);
    return target;
}

}  // namespace

CAboutDlg::CAboutDlg(const AboutLinks& links, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tolvane Mirabel"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("programIcon"));
    icon->setPixmap(AppIcon().pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);

    auto* right = new QVBoxLayout;
    auto* version = new QLabel(QStringLiteral("Tolvane Mirabel Version  2.00"), this);
    version->setObjectName(QStringLiteral("versionLine"));
    right->addWidget(version);
    auto* grid = new QGridLayout;
    const std::pair<const char*, QString> rows[] = {
        {"Sales:", links.sales},
        {"Technical Support: ", links.support},
        {"Contact author: ", links.author},
        {"Web Site:", links.website},
    };
    int row = 0;
    for (const auto& [caption, target] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        // The label gets the shortened text to show and the full target to open, so cutting the
        // scheme does not affect what a click does.
        auto* link = new CLinkLabel(Shown(target), target, this);
        grid->addWidget(link, row, 1);
        // Kept in row order: sales, support, author, web site. The dialog owns the labels as their
        // parent; the list only points to them.
        links_.append(link);
        ++row;
    }
    right->addLayout(grid);
    top->addLayout(right, 1);
    outer->addLayout(top);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
    setSizeGripEnabled(false);
}

}  // namespace mirabel
