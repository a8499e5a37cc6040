// Base of the undoable actions. An action keeps the previous state of exactly what its command
// changed; Undo and Redo exchange that state with the current one, so that the action stays
// valid through any number of cycles without copying pixels.
#pragma once

#include <string>
#include <string_view>

#include "undo/document_observer.h"

namespace mirabel {

class CUndoAction {
public:
    CUndoAction() = default;
    CUndoAction(const CUndoAction&) = delete;
    CUndoAction& operator=(const CUndoAction&) = delete;
    virtual ~CUndoAction() = default;

    virtual void Undo() {}
    virtual void Redo() {}
    // Whether recording, undoing or redoing this action changes the picture, and so marks the
    // document modified. Changes of the selected area alone do not.
    virtual bool MarksModified() const { return true; }

    // "Undo ..." while waiting in the undo stack, "Redo ..." while waiting in the redo stack.
    const std::string& Label() const { return label_; }
    // Set by the document when it records the action.
    void SetDocument(DocumentObserver* document) { document_ = document; }
    DocumentObserver* Document() const { return document_; }

protected:
    void SetLabel(std::string label) { label_ = std::move(label); }

    std::string label_;
    DocumentObserver* document_ = nullptr;
};

// An action whose Undo and Redo perform the same exchange and differ only in the label they
// leave behind: Undo ends with "Redo " + text, Redo with "Undo " + text.
class CExchangeAction : public CUndoAction {
public:
    void Undo() override {
        if (document_) Exchange(*document_);
        SetLabel("Redo " + std::string(Text()));
    }
    void Redo() override {
        if (document_) Exchange(*document_);
        SetLabel("Undo " + std::string(Text()));
    }
    // The label text without its prefix.
    virtual std::string_view Text() const = 0;

protected:
    // Derived constructors call this once their kind is known.
    void InitLabel() { SetLabel("Undo " + std::string(Text())); }
    virtual void Exchange(DocumentObserver& document) = 0;
};

}  // namespace mirabel
