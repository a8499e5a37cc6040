// The one multi-document template: how to make a document, its view and its child frame, and
// the list of open documents. Documents own themselves through their frame: closing the frame
// deletes the view and the document.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMdiArea;
class QWidget;

namespace mirabel {

class CDocument;
class CChildFrame;

class CDocTemplate : public QObject {
    Q_OBJECT
public:
    using DocumentFactory = std::function<CDocument*()>;
    using ViewFactory = std::function<QWidget*(CDocument*)>;

    // docName is the base of new documents' titles ("<docName>1", "<docName>2", ...).
    CDocTemplate(QString docName, DocumentFactory makeDocument, ViewFactory makeView,
                 QObject* parent = nullptr);

    void SetMdiArea(QMdiArea* area) { area_ = area; }

    // A new, empty document in a new maximised child frame; null when the document refuses.
    CChildFrame* OpenNewDocument();
    // Opens path as a new document; null when reading fails (the document reports why).
    CChildFrame* OpenDocumentFile(const QString& path);

    const QList<CDocument*>& documents() const { return documents_; }
    // Asks every modified document whether to save; false when the user cancels.
    bool SaveAllModified();
    // Before the program closes every window: asks each modified document once; when nobody
    // cancels, the documents are marked as settled so that closing their frames asks no more.
    bool PrepareToCloseAll();

signals:
    void documentOpened(mirabel::CDocument* document);
    void documentClosed(mirabel::CDocument* document);
    // A child frame was made for a document, before it is shown.
    void frameCreated(mirabel::CChildFrame* frame);

private:
    CChildFrame* Attach(CDocument* document);

    QString docName_;
    DocumentFactory makeDocument_;
    ViewFactory makeView_;
    QMdiArea* area_ = nullptr;
    QList<CDocument*> documents_;
    int untitledCount_ = 0;
};

}  // namespace mirabel
