// The editor's document: the framework's document and a picture at once. It owns the picture's
// objects and its undo history, reads and writes files, and runs the commands that concern the
// whole picture or its selected objects. Its one view attaches itself through PictureViewLink.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "model/picture.h"
#include "platform/framework/document.h"
#include "undo/document_observer.h"
#include "undo/image_actions.h"
#include "undo/undo_manager.h"

namespace mirabel {

struct AppSettings;
class DocumentUi;

// What the document needs of its view.
class PictureViewLink {
public:
    virtual ~PictureViewLink() = default;
    virtual void RepaintAll() = 0;
    virtual void InvalidateCanvasRect(const Rect& canvasRect) = 0;
    // The canvas size changed: recompute the scroll sizes and repaint.
    virtual void CanvasSizeChanged() = 0;
    virtual std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) = 0;
    virtual void OffsetSelectedArea(std::int32_t dx, std::int32_t dy) = 0;
    // A file is being loaded: drop the selected area, its outline and the vertex list.
    virtual void ClearSelectionState() = 0;
};

// Shared by every document of the program: the settings and the naming counter of the
// application, the user interface, and whether the first new document was made yet.
struct DocumentContext {
    AppSettings* settings = nullptr;
    ObjectNamer* namer = nullptr;
    DocumentUi* ui = nullptr;
    bool firstNewDone = false;
};

class CMirabelDoc : public CDocument,
                    public CPicture,
                    public DocumentObserver,
                    public PictureObserver {
    Q_OBJECT
public:
    explicit CMirabelDoc(DocumentContext& context, QObject* parent = nullptr);
    ~CMirabelDoc() override;

    CUndoManager& history() { return history_; }
    DocumentContext& context() const { return context_; }
    void AttachView(PictureViewLink* view) { view_ = view; }
    PictureViewLink* view() const { return view_; }

    // Notes of the last open, for the export commands.
    bool nativeFileLoaded() const { return nativeLoaded_; }
    bool psdLayersLoaded() const { return psdLayersLoaded_; }

    // New, open and the save prompt's Yes.
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    // Yes in the save prompt: rewrites an existing writable native file, else asks as Save does.
    bool DoFileSave() override;

    // The Save command: always asks for a name, proposing the path with ".mrb".
    bool OnFileSave();
    // The name Save proposes: the path with its extension (if any) replaced by ".mrb".
    static QString ProposedSaveName(const QString& path);

    // Add Image(s) and Add AVI: a dialog, then AddImageFiles.
    void OnAddImages();
    void OnAddAvi();
    // Appends every object of each file in order; stops at the first file that fails to load.
    bool AddImageFiles(const QStringList& paths, bool fromImages);

    void OnEditUndo();
    void OnEditRedo();
    bool CanUndo() const { return history_.PeekUndo() != nullptr; }
    bool CanRedo() const { return history_.PeekRedo() != nullptr; }
    QString UndoMenuText() const;
    QString RedoMenuText() const;

    // The object commands' preconditions; shows the message and returns false when one fails.
    bool CheckObjectCommand();
    void OnGray();
    void OnNegative();
    void OnMirrorHorizontally();
    void OnMirrorVertically();
    void OnResizeImage();

    // Adds a finished action to the history and marks the document modified.
    void RecordAction(std::unique_ptr<CUndoAction> action);

    // DocumentObserver and PictureObserver.
    CPicture& Picture() override { return *this; }
    void RepaintView() override;
    void InvalidateCanvasRect(const Rect& canvasRect) override;
    void CanvasSizeChanged() override;
    void RefillObjectsPanel() override;
    void RefreshObjectsPanel() override;
    bool PanelListsAllObjects() const override;
    bool PanelListsObject(const CImageObject& object) const override;
    void ObjectSelectionChanged() override;
    std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) override;
    void OffsetSelectedArea(std::int32_t dx, std::int32_t dy) override;

signals:
    // The objects panel rebuilds its rows (refilled) or updates them (refreshed).
    void objectsRefilled();
    void objectsRefreshed();
    // The selected marks changed in the view; the panel's row selection follows them.
    void objectSelectionChanged();

private:
    using Kernel = DibPtr (*)(const std::uint8_t*);
    void ApplyPixelKernel(PixelKind kind, Kernel kernel);
    bool WriteNative(const QString& path);
    // An error message box; reason, when not empty, is its informative text.
    void ShowError(const QString& text, const std::string& reason = {});

    DocumentContext& context_;
    CUndoManager history_;
    PictureViewLink* view_ = nullptr;
    bool nativeLoaded_ = false;
    bool psdLayersLoaded_ = false;
};

}  // namespace mirabel
