/*
 * Creates documents through one factory and their views through another, and joins each pair in a
 * child frame. A document that fails to initialise or load is deleted before a frame exists;
 * otherwise Attach lists it, ties its lifetime to the frame and announces it. The list drives the
 * save-all and close-all steps.
 */
#include "platform/framework/doc_template.h"

#include <QMdiArea>
#include <QWidget>

#include "platform/framework/child_frame.h"
#include "platform/framework/document.h"

namespace mirabel {

CDocTemplate::CDocTemplate(QString docName, DocumentFactory makeDocument, ViewFactory makeView,
                           QObject* parent)
    : QObject(parent),
      docName_(std::move(docName)),
      makeDocument_(std::move(makeDocument)),
      makeView_(std::move(makeView)) {}

CChildFrame* CDocTemplate::OpenNewDocument() {
    CDocument* document = makeDocument_();
    if (!document) return nullptr;
    // The count rises only after OnNewDocument succeeds, so a failed attempt does not use up a
    // number.
    document->SetTitle(docName_ + QString::number(untitledCount_ + 1));
    if (!document->OnNewDocument()) {
        delete document;
        return nullptr;
    }
    ++untitledCount_;
    return Attach(document);
}

CChildFrame* CDocTemplate::OpenDocumentFile(const QString& path) {
    CDocument* document = makeDocument_();
    if (!document) return nullptr;
    if (!document->OnOpenDocument(path)) {
        delete document;
        return nullptr;
    }
    document->SetPath(path);
    return Attach(document);
}

bool CDocTemplate::SaveAllModified() {
    // A copy, so that the loop is unaffected if documents leave the list while one is being saved.
    const QList<CDocument*> open = documents_;
    for (CDocument* document : open)
        if (!document->SaveModified()) return false;
    return true;
}

bool CDocTemplate::PrepareToCloseAll() {
    if (!SaveAllModified()) return false;
    // Flags are cleared only after all documents agreed, so one refusal leaves them untouched
    // here.
    for (CDocument* document : documents_) document->SetModifiedFlag(false);
    return true;
}

CChildFrame* CDocTemplate::Attach(CDocument* document) {
    QWidget* view = makeView_ ? makeView_(document) : new QWidget;
    auto* frame = new CChildFrame(document, view);
    // The document lives as long as its frame.
    document->setParent(frame);
    documents_.append(document);
    connect(frame, &CChildFrame::frameDestroying, this, [this, document] {
        // removeOne succeeds once per document, so a repeated signal does not report it closed
        // twice.
        if (documents_.removeOne(document)) emit documentClosed(document);
    });
    emit frameCreated(frame);
    if (area_) area_->addSubWindow(frame);
    emit documentOpened(document);
    frame->showMaximized();
    return frame;
}

}  // namespace mirabel
