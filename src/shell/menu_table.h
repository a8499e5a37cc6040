// The layout of the two menu bars, the two toolbars and the accelerators, as data. The main
// frame builds its menus from these tables and leaves out every command without a handler.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace mirabel {

enum class MenuItemKind { Command, Separator, Submenu, RecentFiles };

struct MenuItemDef {
    MenuItemKind kind = MenuItemKind::Command;
    int id = 0;
    const char* text = "";
    // Shown after a tab in the menu; an accelerator only when the accelerator table says so.
    const char* shortcut = "";
    std::vector<MenuItemDef> children;
};

struct MenuDef {
    const char* title;
    std::vector<MenuItemDef> items;
};

const std::vector<MenuDef>& NoDocumentMenus();
const std::vector<MenuDef>& DocumentMenus();

// Buttons of the main and the drawing toolbar, in order.
const std::vector<int>& MainToolbarCommands();
const std::vector<int>& DrawingToolbarCommands();

struct Accelerator {
    int id;
    QKeySequence keys;
};
const std::vector<Accelerator>& Accelerators();
// The single-key tool shortcuts, active while the picture view has the focus.
const std::vector<Accelerator>& ToolKeys();

// The command's string: status prompt, then "\n" and the tooltip. Empty when it has none.
QString CommandPrompt(int id);

}  // namespace mirabel
