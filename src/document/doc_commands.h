// The document's menu commands in the command table: each handler and update rule works on the
// active document and does nothing (disabled) while there is none.
#pragma once

#include <functional>

namespace mirabel {

class CommandTable;
class CMirabelDoc;

using ActiveDocument = std::function<CMirabelDoc*()>;

void RegisterDocumentCommands(CommandTable& commands, ActiveDocument active);

}  // namespace mirabel
