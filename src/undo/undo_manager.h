// The document's linear history: two stacks of actions, the last entry of each being the next
// to undo or redo. The manager owns every action in its stacks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/settings.h"
#include "undo/undo_action.h"

namespace mirabel {

class CUndoManager {
public:
    // The limit is read from settings->UndoMaxTimes each time an action is added; without
    // settings it is 26.
    explicit CUndoManager(const AppSettings* settings = nullptr) : settings_(settings) {}
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    void SetSettings(const AppSettings* settings) { settings_ = settings; }

    // Appends the action. When the undo stack already holds more than the limit, the oldest
    // entry is deleted first (one per call, so the stack holds up to limit + 1 actions). A new
    // action ends the redo branch: the redo stack is emptied.
    void AddAction(std::unique_ptr<CUndoAction> action);

    CUndoAction* PeekUndo() const { return undo_.empty() ? nullptr : undo_.back().get(); }
    CUndoAction* PeekRedo() const { return redo_.empty() ? nullptr : redo_.back().get(); }

    // Moves the last undo entry to the redo stack and undoes it; false with an empty stack.
    bool Undo();
    // Moves the last redo entry to the undo stack and redoes it; false with an empty stack.
    bool Redo();
    // Deletes every action of both stacks.
    void Clear();

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    const CUndoAction* UndoAt(std::size_t i) const { return undo_[i].get(); }

    // The Edit menu texts: the waiting action's label, or "Can't &Undo" / "Can't &Redo".
    std::string UndoMenuText() const;
    std::string RedoMenuText() const;

private:
    const AppSettings* settings_;
    std::vector<std::unique_ptr<CUndoAction>> undo_;
    std::vector<std::unique_ptr<CUndoAction>> redo_;
};

}  // namespace mirabel
