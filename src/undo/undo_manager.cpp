#include "undo/undo_manager.h"

namespace mirabel {

void CUndoManager::AddAction(std::unique_ptr<CUndoAction> action) {
    if (!action) return;
    const std::int32_t limit = settings_ ? EffectiveUndoLimit(*settings_) : 26;
    if (undo_.size() > static_cast<std::size_t>(limit)) undo_.erase(undo_.begin());
    // Re-applying an undone state to a picture that has changed since would swap in a stale
    // stack order or stale pixels, so recording a new change drops what could be redone.
    redo_.clear();
    undo_.push_back(std::move(action));
}

bool CUndoManager::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    redo_.back()->Undo();
    return true;
}

bool CUndoManager::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    undo_.back()->Redo();
    return true;
}

void CUndoManager::Clear() {
    undo_.clear();
    redo_.clear();
}

std::string CUndoManager::UndoMenuText() const {
    const CUndoAction* a = PeekUndo();
    return a ? a->Label() : std::string("Can't &Undo");
}

std::string CUndoManager::RedoMenuText() const {
    const CUndoAction* a = PeekRedo();
    return a ? a->Label() : std::string("Can't &Redo");
}

}  // namespace mirabel
