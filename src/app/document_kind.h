// The program's one kind of document, put together: the picture document with its view, the
// shared document context, the dialogs they ask through, the document and view commands, and
// opening image files dropped on the main window.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "app/qt_doc_ui.h"
#include "document/mirabel_doc.h"
#include "platform/framework/doc_template.h"

namespace mirabel {

class CChildFrame;
class CMainFrame;
class CMirabelView;
class CObjectsPanelBar;
class CommandTable;

class DocumentKind : public QObject {
    Q_OBJECT
public:
    DocumentKind(AppSettings& settings, ObjectNamer& namer, std::function<CMainFrame*()> frame,
                 QString openFilter, QObject* parent = nullptr);

    CDocTemplate::DocumentFactory documentFactory();
    CDocTemplate::ViewFactory viewFactory();
    // How a file becomes a new document: the application's open (recent-file list and all).
    void SetOpener(std::function<bool(const QString&)> open) { open_ = std::move(open); }
    // The document and view commands, and "Open AVI File" through the opener.
    void RegisterCommands(CommandTable& commands);
    void OnOpenAvi();
    // Image files dropped anywhere on the main window are opened, each as its own document.
    void AcceptDrops(CMainFrame* frame);
    // The objects panel, docked on the left, following the active document's window.
    CObjectsPanelBar* InstallObjectsPanel(CMainFrame* frame);

    // Tests put a scripted user interface into the context.
    DocumentContext& context() { return context_; }
    CMirabelDoc* ActiveDocument() const;
    CMirabelView* ActiveView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CChildFrame* WorkingFrame() const;

    std::function<CMainFrame*()> frame_;
    QtDocumentUi ui_;
    DocumentContext context_;
    std::function<bool(const QString&)> open_;
    CommandTable* commands_ = nullptr;
};

}  // namespace mirabel
