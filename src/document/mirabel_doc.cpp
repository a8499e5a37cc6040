/*
 * Creates, opens, saves and edits one picture, and connects its stack of objects with the undo
 * history, the view and the user interface. Commands that change the picture store the old state
 * in an undo action and hand it to RecordAction, which also marks the document modified. New and
 * open instead clear the history before the objects are replaced, since its actions refer to them.
 * View, user interface, settings and namer are optional pointers, so they are tested before use.
 * Changes are announced through the view link and the panel signals.
 */
#include "document/mirabel_doc.h"

#include <QFileInfo>

#include <new>
#include <utility>
#include <vector>

#include "dispatch/dispatch.h"
#include "document/doc_ui.h"
#include "effects/kernels.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "platform/framework/command_table.h"
#include "platform/settings/settings.h"
#include "undo/list_actions.h"
#include "undo/view_actions.h"

namespace mirabel {

namespace {

// The New Image size: a stored value outside 1..2000 falls back to its default.
int NewImageLength(int stored, int fallback) {
    // Both bounds are valid: 1 and 2000 are kept, while 0 and 2001 yield the fallback.
    return stored >= 1 && stored <= 2000 ? stored : fallback;
}

std::string ToStd(const QString& s) { return s.toStdString(); }

}  // namespace

// The context is kept by reference, so it must outlive the document. The picture gets its namer
// once, here, whereas the methods below read context_.namer at each use.
CMirabelDoc::CMirabelDoc(DocumentContext& context, QObject* parent)
    : CDocument(parent), context_(context), history_(context.settings) {
    SetNamer(context_.namer);
    SetObserver(this);
}

CMirabelDoc::~CMirabelDoc() {
    // The history goes first: its actions hold references to objects of the list.
    history_.Clear();
    objects.RemoveAll();
}

bool CMirabelDoc::OnNewDocument() {
    // Stands in when the context has no settings; whatever the dialog writes into it is lost when
    // the method returns.
    AppSettings fallback;
    AppSettings& settings = context_.settings ? *context_.settings : fallback;
    // The first new document is made from the stored settings without a question; later ones ask.
    // Leaving here, on Cancel or without a user interface, happens before anything is cleared, so
    // the current picture survives.
    if (context_.firstNewDone) {
        if (!context_.ui || !context_.ui->AskNewImage(settings)) return false;
    }
    context_.firstNewDone = true;

    const AppSettings defaults;
    const int width = NewImageLength(settings.NewImageWidth, defaults.NewImageWidth);
    const int height = NewImageLength(settings.NewImageHeight, defaults.NewImageHeight);
    const bool transparent = settings.InitTransparent != 0;

    // The counter restarts before the name of the first object is drawn below, so that the name
    // belongs to the new picture's numbering.
    if (context_.namer) context_.namer->Reset();
    history_.Clear();
    Reset();
    // The mask keeps the low 24 bits of the stored colour, for example 0x01FF8040 becomes
    // 0xFF8040. Opacity travels separately as the last argument, 0 for a transparent picture and
    // 255 for a plain colour.
    DibPtr dib = CreateFilledDib(width, height, std::uint32_t(settings.InitColor) & 0xFFFFFF,
                                 transparent ? 0 : 255);
    if (!dib) return false;
    canvasWidth = width;
    canvasHeight = height;
    RefPtr<CImageObject> object = MakeImageObject(
        std::move(dib), context_.namer ? context_.namer->NextObjectName() : std::string());
    object->Buffer()->SetSelected(true);
    object->SetVisible(true);
    objects.AddTail(object.get());
    nativeLoaded_ = psdLayersLoaded_ = false;
    SetModifiedFlag(false);
    return true;
}

// The file is read straight into this document, so selection state, history and objects of the old
// picture go first. They are not brought back when the load fails.
bool CMirabelDoc::OnOpenDocument(const QString& path) {
    DocumentUi* ui = context_.ui;
    ProgressSink* progress =
        ui ? ui->BeginProgress(QStringLiteral("Reading file ") + QFileInfo(path).fileName())
           : nullptr;
    ReportProgress(progress, 0);
    if (view_) view_->ClearSelectionState();
    history_.Clear();
    nativeLoaded_ = psdLayersLoaded_ = false;
    if (context_.namer) context_.namer->Reset();
    Reset();

    LoadOutcome outcome;
    Failure failure;
    const bool ok = LoadImageFile(*this, ToStd(path), progress, &outcome, &failure);
    // Cleared before the result is tested, so a failed open does not leave the document marked
    // modified either.
    SetModifiedFlag(false);
    // Progress ends before the error box can appear, on success and failure alike.
    if (ui) ui->EndProgress();
    if (!ok) {
        // Without a word the user could not tell a broken file from a cancelled open.
        ShowError(QStringLiteral("Load file %1 fail!").arg(path), failure.Reason());
        return false;
    }
    // The two outcome flags tell three cases apart. Without renameObjects the file counts as
    // native; with renameObjects alone it counts as layered; with both flags set it is a single
    // image and neither note is set.
    nativeLoaded_ = !outcome.renameObjects;
    psdLayersLoaded_ = outcome.renameObjects && !outcome.showFirstObject;
    if (outcome.renameObjects) {
        // Readers of single images already drew a name; the opened objects count from 1.
        if (context_.namer) context_.namer->Reset();
        NameAllObjects();
    }
    if (outcome.showFirstObject) ShowFirstObject();
    // Reached after a successful load, so a failed open does not give the document the path of a
    // file it could not read.
    SetPath(path);
    return true;
}

bool CMirabelDoc::OnSaveDocument(const QString& path) { return WriteNative(path); }

// The suffix test ignores case, so an existing writable photo.MRB is rewritten without a question.
// A photo.png, a read-only file or an empty path goes to the dialog instead, which keeps native
// data from being written over an opened image of another format.
bool CMirabelDoc::DoFileSave() {
    const QFileInfo info(path());
    if (!path().isEmpty() &&
        info.suffix().compare(QStringLiteral("mrb"), Qt::CaseInsensitive) == 0 && info.isFile() &&
        info.isWritable())
        return WriteNative(path());
    return OnFileSave();
}

// Example: "/pics/a.tar.png" has the name "a.tar.png" with its last dot at 5, so the base is
// "a.tar" and the result "/pics/a.tar.mrb". Searching the name alone keeps a dot in a directory
// from being taken for the extension.
QString CMirabelDoc::ProposedSaveName(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    // Cutting by the length of the name leaves the directory with its trailing separator, so the
    // parts can simply be joined.
    const QString dir = path.left(path.size() - name.size());
    return dir + base + QStringLiteral(".mrb");
}

bool CMirabelDoc::OnFileSave() {
    if (!context_.ui) return false;
    const QString chosen = context_.ui->AskSaveFileName(ProposedSaveName(path()));
    // An empty name means the dialog was cancelled; false tells the caller that nothing was saved.
    if (chosen.isEmpty()) return false;
    return WriteNative(chosen);
}

// The common end of the save routes. The modified flag is cleared after a successful write and
// left alone after a failure, so unsaved changes stay marked.
bool CMirabelDoc::WriteNative(const QString& target) {
    DocumentUi* ui = context_.ui;
    ProgressSink* progress =
        ui ? ui->BeginProgress(QStringLiteral("Saving file ") + QFileInfo(target).fileName())
           : nullptr;
    Failure failure;
    const bool ok = WritePictureFile(ToStd(target), *this, progress, &failure);
    if (ui) ui->EndProgress();
    if (ok) {
        SetModifiedFlag(false);
    } else {
        ShowError(QStringLiteral("Save to file %1 fail!").arg(target), failure.Reason());
    }
    return ok;
}

// Without a user interface the message is dropped, so callers report the failure through their
// return value as well.
void CMirabelDoc::ShowError(const QString& text, const std::string& reason) {
    if (context_.ui)
        context_.ui->MessageBox(ToStd(text), "Error", MessageIcon::Error, MessageButtons::Ok,
                                reason);
}

void CMirabelDoc::OnAddImages() {
    if (!context_.ui) return;
    const QStringList paths = context_.ui->AskImageFiles();
    if (!paths.isEmpty()) AddImageFiles(paths, true);
}

void CMirabelDoc::OnAddAvi() {
    if (!context_.ui) return;
    const QString path = context_.ui->AskAviFile(QStringLiteral("Add AVI"));
    if (!path.isEmpty()) AddImageFiles({path}, false);
}

bool CMirabelDoc::AddImageFiles(const QStringList& paths, bool fromImages) {
    auto action = std::make_unique<CObjectListAction>(fromImages ? ObjectListKind::AddImageFiles
                                                                 : ObjectListKind::AddAvi);
    // Taken before the selection is cleared and the first object is appended, so the action holds
    // the stack as it was.
    action->Snapshot(objects);
    ClearSelection();
    for (const QString& path : paths) {
        // Each file gets a picture of its own, so a file that fails halfway adds none of its
        // objects to the document.
        CPicture loaded;
        LoadOutcome outcome;
        Failure failure;
        if (!LoadImageFile(loaded, ToStd(path), nullptr, &outcome, &failure)) {
            ShowError(QStringLiteral("Load file %1 fail!").arg(path), failure.Reason());
            // Objects of the earlier files stay; show them, but record nothing.
            RepaintView();
            RefillObjectsPanel();
            return false;
        }
        if (outcome.showFirstObject) loaded.ShowFirstObject();
        for (const RefPtr<CImageObject>& object : loaded.objects) {
            if (CPixelBuffer* buffer = object->Buffer()) {
                // The names come from this document's counter and replace those given during
                // loading, so added objects continue its numbering.
                if (context_.namer) buffer->SetName(context_.namer->NextObjectName());
                buffer->SetSelected(true);
            }
            objects.AddTail(object.get());
        }
    }
    RecordAction(std::move(action));
    RepaintView();
    RefillObjectsPanel();
    return true;
}

void CMirabelDoc::RecordAction(std::unique_ptr<CUndoAction> action) {
    action->SetDocument(this);
    history_.AddAction(std::move(action));
    SetModifiedFlag(true);
}

// Differs from RecordAction in leaving the modified flag alone: the step can be undone, but does
// not by itself call for saving.
void CMirabelDoc::RecordSelectionAction(std::unique_ptr<CUndoAction> action) {
    action->SetDocument(this);
    history_.AddAction(std::move(action));
}

void CMirabelDoc::OnEditUndo() {
    const CUndoAction* action = history_.PeekUndo();
    // Read before Undo runs, because afterwards the top of the undo stack is no longer this
    // action. The flag is set here but never cleared, so undoing back to the saved state still
    // leaves the document modified.
    const bool marks = action && action->MarksModified();
    if (history_.Undo() && marks) SetModifiedFlag(true);
}

void CMirabelDoc::OnEditRedo() {
    const CUndoAction* action = history_.PeekRedo();
    const bool marks = action && action->MarksModified();
    if (history_.Redo() && marks) SetModifiedFlag(true);
}

QString CMirabelDoc::UndoMenuText() const {
    return QString::fromStdString(history_.UndoMenuText());
}
QString CMirabelDoc::RedoMenuText() const {
    return QString::fromStdString(history_.RedoMenuText());
}

// Visibility is tested first, so a picture with no visible object gets the first message. If one
// object is visible but just a hidden one is selected, the second message appears.
bool CMirabelDoc::CheckObjectCommand() {
    if (CountVisible() == 0) {
        if (context_.ui)
            context_.ui->MessageBox("A object must be present at least!", "",
                                    MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    if (CountSelectedVisible() == 0) {
        if (context_.ui)
            context_.ui->MessageBox("A object must be selected at least!", "",
                                    MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    return true;
}

void CMirabelDoc::ApplyPixelKernel(PixelKind kind, Kernel kernel) {
    if (!CheckObjectCommand()) return;
    // Every result is made before any object changes, so that running out of memory leaves
    // the picture as it was and says so, instead of changing some of the objects.
    std::vector<std::pair<RefPtr<CImageObject>, DibPtr>> results;
    bool complete = true;
    try {
        for (const RefPtr<CImageObject>& object : objects) {
            if (!object->Visible() || !object->Selected()) continue;
            CPixelBuffer* buffer = object->Buffer();
            if (!buffer->Dib()) continue;
            DibPtr result = kernel(buffer->Dib());
            // A null result and std::bad_alloc are treated alike: either one abandons the whole
            // command.
            if (!result) {
                complete = false;
                break;
            }
            results.emplace_back(object, std::move(result));
        }
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    if (!complete) {
        // The blocks made so far are released before the message box is shown, when memory is
        // already short.
        results.clear();
        ShowError(QString::fromLatin1(kOutOfMemoryText));
        return;
    }
    // None of the selected objects had pixels, so no empty step enters the history and the
    // document stays unmodified.
    if (results.empty()) return;
    auto action = std::make_unique<CPixelAction>(kind);
    std::vector<Rect> changed;
    changed.reserve(results.size());
    for (auto& [object, result] : results) {
        CPixelBuffer* buffer = object->Buffer();
        // SetDib takes the new block and returns the one it replaces, which the action keeps for
        // undo.
        action->RecordImage(buffer, buffer->SetDib(std::move(result)));
        changed.push_back(object->GetRect());
    }
    RecordAction(std::move(action));
    for (const Rect& r : changed) InvalidateCanvasRect(r);
    RefreshObjectsPanel();
}

void CMirabelDoc::OnGray() { ApplyPixelKernel(PixelKind::Gray, &GrayDib); }
void CMirabelDoc::OnNegative() { ApplyPixelKernel(PixelKind::Negative, &NegativeDib); }
void CMirabelDoc::OnMirrorHorizontally() {
    ApplyPixelKernel(PixelKind::MirrorHorizontally, &MirrorHorizontalDib);
}
void CMirabelDoc::OnMirrorVertically() {
    ApplyPixelKernel(PixelKind::MirrorVertically, &MirrorVerticalDib);
}

void CMirabelDoc::OnResizeImage() {
    if (!context_.ui) return;
    AppSettings fallback;
    AppSettings& settings = context_.settings ? *context_.settings : fallback;
    ResizeChoice choice;
    if (!context_.ui->AskResize(canvasWidth, canvasHeight, settings.KeepAspectWhenResizing != 0,
                                choice))
        return;
    // Stored before the size is compared, so the preference is remembered even when the dialog is
    // confirmed with an unchanged size.
    settings.KeepAspectWhenResizing = choice.keepRatio ? 1 : 0;
    if (choice.width == canvasWidth && choice.height == canvasHeight) return;
    if (choice.width < 1 || choice.height < 1) return;
    // The action must be built from the old size, before the two assignments below overwrite it.
    RecordAction(std::make_unique<CCanvasSizeAction>(canvasWidth, canvasHeight));
    canvasWidth = choice.width;
    canvasHeight = choice.height;
    CanvasSizeChanged();
}

void CMirabelDoc::RepaintView() {
    if (view_) view_->RepaintAll();
}

void CMirabelDoc::InvalidateCanvasRect(const Rect& canvasRect) {
    if (view_) view_->InvalidateCanvasRect(canvasRect);
}

void CMirabelDoc::CanvasSizeChanged() {
    if (view_) view_->CanvasSizeChanged();
}

void CMirabelDoc::RefillObjectsPanel() { emit objectsRefilled(); }
void CMirabelDoc::RefreshObjectsPanel() { emit objectsRefreshed(); }
void CMirabelDoc::ObjectSelectionChanged() { emit objectSelectionChanged(); }

bool CMirabelDoc::PanelListsAllObjects() const {
    return !context_.settings || context_.settings->ShowAllItems != 0;
}

// With ShowAllItems at 0 a hidden object has no row. The object commands use this test too, so it
// also decides which selected objects they may touch.
bool CMirabelDoc::PanelListsObject(const CImageObject& object) const {
    return PanelListsAllObjects() || object.Visible();
}

std::unique_ptr<SelectionRegion> CMirabelDoc::ExchangeSelectedArea(
    std::unique_ptr<SelectionRegion> area) {
    // With no view there is nothing to exchange with; the caller gets its own area back instead of
    // losing it.
    if (!view_) return area;
    return view_->ExchangeSelectedArea(std::move(area));
}

void CMirabelDoc::OffsetSelectedArea(std::int32_t dx, std::int32_t dy) {
    if (view_) view_->OffsetSelectedArea(dx, dy);
}

}  // namespace mirabel
