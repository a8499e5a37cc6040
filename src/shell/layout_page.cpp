/*
 * Turns a constant table into two groups of icon buttons. The constructor makes one button per
 * table row, and a click passes the row's command id to the command table. In the other direction,
 * the command's QAction reports its changes and the button copies the enabled state, so the page
 * holds no rules of its own. The command table must outlive the page.
 */
#include "shell/layout_page.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "controls/hover_button.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "shell/panel_icons.h"

namespace mirabel {

namespace {

// One button of the page. The row and column count within the button's own group, so both groups
// start at 0, 0.
struct ButtonDef {
    int id;
    const char* tooltip;
    int icon;   // index in the panel icon strip
    int group;  // 0 "Sequence", 1 "Layout"
    int row, column;
};

// The position in this table is also the index in buttons_, which button() relies on. The array
// size is fixed by kButtonCount: a surplus row does not compile, but a forgotten one leaves a
// zeroed entry with a null tooltip, so change both together.
constexpr ButtonDef kButtons[CLayoutObjPage::kButtonCount] = {
    {cmd::kMoveForward, "Move forward", 7, 0, 0, 0},
    {cmd::kMoveBackward, "Move backward", 8, 0, 0, 1},
    {cmd::kMoveToFront, "Move to front", 9, 0, 1, 0},
    {cmd::kMoveToBack, "Move to back", 10, 0, 1, 1},
    {cmd::kAlignLeft, "Align left", 11, 1, 0, 0},
    {cmd::kAlignRight, "Align right", 12, 1, 0, 1},
    {cmd::kAlignBottom, "Align bottom", 13, 1, 1, 0},
    {cmd::kAlignTop, "Allign top", 14, 1, 1, 1},
    {cmd::kCenterHorizontally, "Center horizontally", 15, 1, 2, 0},
    {cmd::kCenterVertically, "Center vertically", 16, 1, 2, 1},
    {cmd::kCenterBoth, "Center horizontally and vertically", 17, 1, 3, 0},
};

constexpr int kButtonWidth = 28;
constexpr int kButtonHeight = 26;

}  // namespace

CLayoutObjPage::CLayoutObjPage(CommandTable* commands, QWidget* parent)
    : QWidget(parent), commands_(commands) {
    setObjectName(QStringLiteral("layoutPage"));
    InstallPanelIconStrip();
    QGroupBox* groups[2] = {new QGroupBox(QStringLiteral("Sequence"), this),
                            new QGroupBox(QStringLiteral("Layout"), this)};
    QGridLayout* grids[2] = {new QGridLayout(groups[0]), new QGridLayout(groups[1])};
    for (QGridLayout* grid : grids) grid->setSpacing(2);

    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonDef& def = kButtons[i];
        auto* b = new CImageButton(groups[def.group]);
        b->SetIcon(def.icon);
        b->setToolTip(QString::fromLatin1(def.tooltip));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        // Reachable with the Tab key, while a mouse click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        grids[def.group]->addWidget(b, def.row, def.column);
        buttons_[i] = b;

        // A copy, since the lambdas outlive this pass of the loop.
        const int id = def.id;
        connect(b, &QPushButton::clicked, this, [this, id] { commands_->Execute(id); });
        // The button follows its command's update rule.
        QAction* action = commands_->Action(id);
        // Sets the first state, as the changed signal reports only later changes. Both tests are
        // needed: an action can be enabled while nothing handles its command.
        b->setEnabled(commands_->HasHandler(id) && action->isEnabled());
        // The button is the context object, so the connection ends with it and the lambda never
        // touches a deleted button.
        connect(action, &QAction::changed, b, [this, b, action, id] {
            b->setEnabled(commands_->HasHandler(id) && action->isEnabled());
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(groups[0]);
    layout->addWidget(groups[1]);
    layout->addStretch(1);
    // Wide enough for the panel's caption to show in full.
    setMinimumWidth(136);
}

// Searches the table for the id and returns the button at the same index. The page keeps
// ownership.
CImageButton* CLayoutObjPage::button(int commandId) const {
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].id == commandId) return buttons_[i];
    return nullptr;
}

}  // namespace mirabel
