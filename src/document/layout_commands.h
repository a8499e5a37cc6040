// The layout commands of the options panel's layout page: the four order commands and the seven
// align and centre commands on the selected objects. The picture logic is plain functions over
// the picture; the Run functions add the messages, the history and the repaints of a document.
#pragma once

#include <memory>

#include "document/doc_commands.h"
#include "model/picture.h"
#include "undo/list_actions.h"
#include "undo/object_actions.h"

namespace mirabel {

class CMirabelDoc;
class CommandTable;

// Why a layout command changed nothing.
enum class LayoutRefusal {
    None,
    NoObject,      // "A object must be present at least!"
    NoSelection,   // "A object must be selected at least!"
    AlreadyFront,  // "Your selected object(s) has/have been in front!"
    AlreadyBack,   // "Your selected object(s) has/have been back!"
};

// The message a refusal shows; empty for None.
const char* LayoutRefusalText(LayoutRefusal refusal);

template <class Action>
struct LayoutOutcome {
    LayoutRefusal refusal = LayoutRefusal::None;
    // The recorded action when the picture changed; null when nothing moved.
    std::unique_ptr<Action> action;
};

// Aligns or centres the selected visible objects (kind other than MoveObjects). Every moved
// object is recorded with its old position before it moves.
LayoutOutcome<CMoveObjectsAction> AlignObjects(CPicture& picture, MoveObjectsKind kind);

// Moves the selected objects (hidden ones too) up or down the stack; the action holds the whole
// order before the change.
LayoutOutcome<CReorderAction> ReorderObjects(CPicture& picture, ReorderKind kind);

// The commands on a document: the refusal's message box, or the action added to the history
// with the view and the objects panel repainted.
void RunAlign(CMirabelDoc& document, MoveObjectsKind kind);
void RunReorder(CMirabelDoc& document, ReorderKind kind);

// The eleven commands in the command table (ids of the layout page), each on the active
// document and enabled while there is one.
void RegisterLayoutCommands(CommandTable& commands, ActiveDocument active);

}  // namespace mirabel
