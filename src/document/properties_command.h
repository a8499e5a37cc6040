// Object > Properties: the rule, and opening the properties dialog for one object.
#pragma once

namespace mirabel {

class CImageObject;
class CMirabelDoc;
class CPicture;

// The object the command edits: the first in stack order that is visible and selected.
CImageObject* PropertiesTarget(const CPicture& picture);

// The command: "Please select only one visible object!" when several selected objects are
// visible, otherwise the dialog for the target (nothing without one).
void OnObjectProperties(CMirabelDoc& document);

// The dialog for one object; its OK records the action when anything changed.
void EditObjectProperties(CMirabelDoc& document, CImageObject& object);

}  // namespace mirabel
