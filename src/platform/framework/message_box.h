// Message boxes captioned with the application title unless the caller names a caption, and the
// user-interface services that document logic reaches them through.
#pragma once

#include <QString>

#include "platform/services/ui_services.h"

class QWidget;

namespace mirabel {

// The caption used when none is given: the application's display name.
QString AppTitle();

MessageAnswer AppMessageBox(const QString& text, const QString& caption = QString(),
                            MessageIcon icon = MessageIcon::Information,
                            MessageButtons buttons = MessageButtons::Ok, QWidget* parent = nullptr,
                            const QString& informative = QString());

class QtUiServices : public UiServices {
public:
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons, const std::string& informative = {}) override;
};

}  // namespace mirabel
