// The layout page of the options panel, the page of the default mode: eleven icon buttons that
// change the order of the selected objects ("Sequence") or align and centre them ("Layout").
// Each button runs its command of the command table and is enabled by the command's rule.
#pragma once

#include <QWidget>

namespace mirabel {

class CImageButton;
class CommandTable;

class CLayoutObjPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 11;

    explicit CLayoutObjPage(CommandTable* commands, QWidget* parent = nullptr);

    // The button of a command id; null for any other id.
    CImageButton* button(int commandId) const;

private:
    CommandTable* commands_;
    CImageButton* buttons_[kButtonCount] = {};
};

}  // namespace mirabel
