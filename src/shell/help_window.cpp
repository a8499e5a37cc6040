/*
 * Displays a local rich-text guide in a top-level window, leaving page loading and history to a
 * QTextBrowser. The constructor wires the browser's signals to the buttons and the title, and Load
 * then sets the first page. A clicked link goes through Follow, which loads it when it resolves to
 * an existing local file and otherwise hands it to the callback given to SetOpenExternal.
 */
#include "shell/help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirabel {

namespace {

QToolButton* MakeButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Help Topics"));
    back_ = MakeButton(this, QStringLiteral("Back"), QStyle::SP_ArrowBack);
    forward_ = MakeButton(this, QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    contents_ = MakeButton(this, QStringLiteral("Contents"), QStyle::SP_DirHomeIcon);
    // Both start disabled because there is no history yet; the browser's availability signals
    // switch them from then on.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    browser_ = new QTextBrowser(this);
    // Links are followed here, so that only the guide's own pages load into the window.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &CHelpWindow::Follow);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help Topics") : title);
    });
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QToolButton::clicked, browser_, &QTextBrowser::home);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(contents_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    // About 110 characters wide (the guide's widest example lines) and 40 lines high, never
    // larger than the screen.
    const QFontMetrics metrics(browser_->font());
    QSize size(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 42);
    // Width and height are capped separately: an available area of 1000 by 700 reduces 960 by 672
    // to 900 by 630.
    if (QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

bool CHelpWindow::Load(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return false;
    browser_->clearHistory();
    browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    // setSource returns nothing, so an empty document stands for a failed load; a readable but
    // empty guide gives false too.
    return !browser_->document()->isEmpty();
}

void CHelpWindow::Follow(const QUrl& link) {
    // Resolving against the current page turns a bare "#top" into that page's own URL plus the
    // fragment, so it passes the file test below.
    const QUrl target = browser_->source().resolved(link);
    // A place in the guide, or another page of it: shown here.
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile()) {
        browser_->setSource(target);
        return;
    }
    if (openExternal_) openExternal_(target);
}

}  // namespace mirabel
