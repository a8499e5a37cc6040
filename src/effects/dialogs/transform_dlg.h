// Base of the effect dialogs: it keeps each object's block as it was when the dialog opened,
// previews by putting freshly computed blocks into the buffers (always from the kept block,
// freeing the previous preview), puts the kept blocks back on Cancel and hands them to one undo
// action on OK. The dialog sits at the bottom-right corner of the main window.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "dib/dib.h"
#include "model/pixel_buffer.h"
#include "model/ref_object.h"
#include "undo/image_actions.h"

class QDialogButtonBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace mirabel {

class CMirabelDoc;
class ParamControl;

class CTransformDlg : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window whose bottom-right corner the dialog takes (may be null).
    CTransformDlg(CMirabelDoc& doc, QWidget* mainWindow);
    ~CTransformDlg() override;

    // Adds an entry holding the buffer and the block it holds now.
    void AddObject(CPixelBuffer* buffer);
    // Adds every visible, selected object of the document, head of the list first.
    virtual void AddSelectedObjects();

    std::size_t EntryCount() const { return entries_.size(); }
    // The block entry i's buffer held when it was added.
    const std::uint8_t* SourceBlock(std::size_t i) const { return entries_[i].source; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // How many previews ran (a repeat with unchanged parameters is skipped).
    int previewCount() const { return previewCount_; }

    void accept() override;
    void reject() override;

protected:
    using Effect = std::function<DibPtr(const std::uint8_t*)>;

    // Where a dialog puts its controls, above the OK and Cancel buttons.
    QVBoxLayout* body() const { return body_; }
    CMirabelDoc& document() const { return doc_; }

    // Each dialog's preview from the current parameters, and the OK of its own.
    virtual void Preview() = 0;
    virtual void OnOk() = 0;
    // The parameters a preview depends on; a preview with the same ones as the last is skipped.
    virtual std::vector<int> Parameters() const = 0;
    // Runs once when the dialog first shows, after its entries were added.
    virtual void Started() {}

    // Runs the preview unless the last one had the same parameters.
    void RequestPreview();
    // Connects a parameter's commits to the preview.
    void WatchParameter(ParamControl* control);
    // One row of label, slider, edit and spin.
    static void AddRow(QGridLayout* grid, int row, const QString& label, ParamControl* control);

    // Puts effect(source) into every buffer, freeing the previous previews; then repaints.
    void PreviewWith(const Effect& effect);
    // Puts every kept block back into its buffer; true when any buffer held a preview.
    bool RestoreSources();
    // Restores the sources, repaints when anything changed (no undo record).
    void ShowSources();
    // OK with parameters that change the pixels: one pixel action labelled by kind.
    void CommitWith(PixelKind kind, const Effect& effect);
    // OK with parameters that mean no change: sources back, nothing recorded.
    void FinishUnchanged();
    // OK whose results did not fit in memory: sources back, nothing recorded, the dialog
    // closes and the user is told.
    void FinishOutOfMemory();
    // Repaints the view and the objects panel.
    void Repaint();
    // True when the pictures are large enough for a wait pointer while computing.
    bool IsLarge() const;

    struct Entry {
        RefPtr<CPixelBuffer> buffer;
        const std::uint8_t* source = nullptr;  // the block the buffer held at AddObject
        DibPtr kept;                           // owns the source while a preview is shown
    };
    // Puts a new block into an entry's buffer, keeping the source or freeing a previous preview.
    static void Install(Entry& entry, DibPtr block);
    std::vector<Entry>& entries() { return entries_; }
    bool finished() const { return finished_; }
    void SetFinished() { finished_ = true; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CMirabelDoc& doc_;
    QWidget* mainWindow_ = nullptr;
    std::vector<Entry> entries_;
    QVBoxLayout* body_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<std::vector<int>> previewed_;
    int previewCount_ = 0;
    bool placed_ = false;
    bool finished_ = false;
};

// Shows a wait pointer while alive, when asked to.
class BusyPointer {
public:
    explicit BusyPointer(bool busy);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool busy_;
};

}  // namespace mirabel
