/*
 * Hosts a document's view in an MDI sub-window and keeps the caption in step with the document's
 * title and modified signals. Closing first lets the document save or refuse. The destroying
 * signal goes out from closeEvent, or from the destructor when the frame is deleted without being
 * closed.
 */
#include "platform/framework/child_frame.h"

#include <QCloseEvent>

#include "platform/framework/document.h"

namespace mirabel {

CChildFrame::CChildFrame(CDocument* document, QWidget* view, QWidget* parent)
    : QMdiSubWindow(parent), document_(document) {
    setAttribute(Qt::WA_DeleteOnClose);
    // No system menu: the frame is always maximised inside the tabbed area.
    setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
    setSystemMenu(nullptr);
    setWidget(view);
    if (document_) {
        connect(document_, &CDocument::titleChanged, this, &CChildFrame::UpdateTitle);
        connect(document_, &CDocument::modifiedChanged, this, &CChildFrame::UpdateTitle);
    }
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { emit frameActivated(this); });
    UpdateTitle();
}

CChildFrame::~CChildFrame() {
    // Set by closeEvent, so a frame that was closed normally is not announced a second time when
    // it is deleted.
    if (!announcedDestroy_) emit frameDestroying(this);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (document_ && !document_->SaveModified()) {
        // SaveModified returned false: the frame stays open and nothing is announced.
        event->ignore();
        return;
    }
    announcedDestroy_ = true;
    emit frameDestroying(this);
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (!isMaximized()) showMaximized();
}

void CChildFrame::UpdateTitle() {
    if (!document_) return;
    // "[*]" is where Qt puts the modified mark.
    setWindowTitle(document_->title() + QStringLiteral("[*]"));
    setWindowModified(document_->IsModified());
}

}  // namespace mirabel
