/*
 * Makes a QLabel act as a hyperlink. A left click or a key press leads to Follow, which calls the
 * opener and either marks the link visited or passes the error text to the error callback. Both
 * callbacks can be replaced, so the label works without a desktop or a message box. The look
 * depends on hot_ and visited_, and Restyle must run after either changes.
 */
#include "shell/link_label.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

namespace mirabel {

QString LinkErrorText(int code) {
    QString reason;
    switch (code) {
        case kLinkFileNotFound:
            reason = QStringLiteral("The specified file was not found.");
            break;
        case kLinkNoHandler:
            reason = QStringLiteral("There is no application associated with this link.");
            break;
        default:
            reason = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
            break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + reason;
}

int CLinkLabel::OpenWithDesktop(const QString& target) {
    QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid()) return kLinkFileNotFound;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return kLinkFileNotFound;
    return QDesktopServices::openUrl(url) ? kLinkOk : kLinkNoHandler;
}

CLinkLabel::CLinkLabel(const QString& text, const QString& target, QWidget* parent)
    : QLabel(text, parent), target_(target), opener_(&CLinkLabel::OpenWithDesktop) {
    showError_ = [](QWidget* p, const QString& message) {
        QMessageBox::warning(p, QApplication::applicationDisplayName(), message);
    };
    setCursor(Qt::PointingHandCursor);
    setToolTip(target_);
    setFocusPolicy(Qt::TabFocus);
    setTextFormat(Qt::PlainText);
    Restyle();
}

// The pointer takes precedence: a visited link under it shows the highlight colour and turns
// purple again when it leaves.
QColor CLinkLabel::CurrentColor() const {
    if (hot_) return palette().color(QPalette::Highlight);
    return visited_ ? QColor(85, 26, 139) : QColor(0, 0, 238);
}

// An empty function is ignored, so opener_ can be called without a check; calling an empty
// std::function would throw.
void CLinkLabel::SetOpener(Opener opener) {
    if (opener) opener_ = std::move(opener);
}

void CLinkLabel::SetShowError(ShowError show) {
    if (show) showError_ = std::move(show);
}

// Only a successful opening marks the link visited. After a failure the colour stays, and the
// message gets the top-level window as its parent.
void CLinkLabel::Follow() {
    const int result = opener_(target_);
    if (result == kLinkOk) {
        visited_ = true;
        Restyle();
        return;
    }
    showError_(window(), LinkErrorText(result));
}

void CLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    hot_ = true;
    Restyle();
}

void CLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    hot_ = false;
    Restyle();
}

// A widget that took the press also gets the release when the pointer has moved off it, so the
// position is tested: dragging away before letting go cancels the click.
void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Follow();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CLinkLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Follow();
        return;
    }
    QLabel::keyPressEvent(event);
}

// Only WindowText is replaced, which leaves the palette's Highlight entry intact for CurrentColor
// to read on the next call.
void CLinkLabel::Restyle() {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CurrentColor());
    setPalette(p);
}

}  // namespace mirabel
