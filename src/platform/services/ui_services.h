// What document logic, undo actions and file dispatch ask of the user interface. The shell
// implements it with real dialogs; tests install a fake that records messages and returns
// scripted answers. Features that need a question of their own add their own small interface.
#pragma once

#include <string>

namespace mirabel {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UiServices {
public:
    virtual ~UiServices() = default;
    // A message box; caption empty means the application title. informative, when not empty,
    // is shown under the text (why a file did not open, say).
    virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     MessageIcon icon, MessageButtons buttons,
                                     const std::string& informative = {}) = 0;
};

}  // namespace mirabel
