// The user guide in a window of the program's own: a rich-text browser with Back, Forward and
// Contents, used when the desktop has no program to open the guide with. Links inside the guide
// stay in the window; links to anything else go to the desktop.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;
class QToolButton;

namespace mirabel {

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows the guide at path from its start; false when the file cannot be read.
    bool Load(const QString& path);

    // Opens a link that leads out of the guide (a web address, mail); true when it was opened.
    using OpenExternal = std::function<bool(const QUrl&)>;
    void SetOpenExternal(OpenExternal open) { openExternal_ = std::move(open); }

    QTextBrowser* browser() const { return browser_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }
    QToolButton* contentsButton() const { return contents_; }

private:
    void Follow(const QUrl& link);

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* contents_ = nullptr;
    OpenExternal openExternal_;
};

}  // namespace mirabel
