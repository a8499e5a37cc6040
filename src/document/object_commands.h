// The Object menu's commands on the stack of objects: New Object, Duplicate, Delete, Trim,
// Combine and Make image as single object. The objects panel's buttons and its commands menu run
// the same commands through the command table. Each change is one undoable action; a command that
// finds nothing to work on shows its message and changes nothing.
#pragma once

#include "document/doc_commands.h"

namespace mirabel {

class CMirabelDoc;

// Objects whose rows are selected in the objects panel: selected and listed by it.
int CountPanelSelected(CMirabelDoc& doc);

// Each returns true when it changed the picture (and recorded its action).
bool NewObject(CMirabelDoc& doc);
bool DuplicateObjects(CMirabelDoc& doc);
bool DeleteObjects(CMirabelDoc& doc);
bool TrimObjects(CMirabelDoc& doc);
bool CombineObjects(CMirabelDoc& doc);
bool MakeImageSingleObject(CMirabelDoc& doc);

void RegisterObjectCommands(CommandTable& commands, ActiveDocument active);

}  // namespace mirabel
