// The Transform commands that open an effect dialog: blur, Gaussian blur, sharpness, emboss,
// sunspot, the three colour adjustments and the six rotations. Each checks the object command's
// preconditions on the active document, then runs its dialog on the visible, selected objects.
#pragma once

#include <functional>

class QWidget;

namespace mirabel {

class CommandTable;
class CMirabelDoc;

using ActiveEffectDocument = std::function<CMirabelDoc*()>;
// The main window the dialogs belong to and sit in the corner of (may return null).
using EffectDialogParent = std::function<QWidget*()>;

void RegisterEffectCommands(CommandTable& commands, ActiveEffectDocument active,
                            EffectDialogParent parent);

}  // namespace mirabel
