/*
 * Registers one command per row of a static table that pairs a command id with a tool mode.
 * CreateTool decides at registration which rows count and later builds the tool that a command
 * installs. Both handlers keep their own copy of the active-view callback and call it each time
 * they run, so a command follows whichever view is active at that moment.
 */
#include "view/tools/tool_commands.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "view/mirabel_view.h"
#include "view/tools/tool_factory.h"

namespace mirabel {

void RegisterToolCommands(CommandTable& commands, ActiveView active) {
    struct Row {
        int id;
        ToolMode mode;
    };
    static constexpr Row kRows[] = {{cmd::kToolDefault, ToolMode::Default},
                                    {cmd::kToolPencil, ToolMode::Pencil},
                                    {cmd::kToolErase, ToolMode::Erase},
                                    {cmd::kToolFloodFill, ToolMode::FloodFill},
                                    {cmd::kToolPickColor, ToolMode::PickColor},
                                    {cmd::kToolRectSelect, ToolMode::RectSelect},
                                    {cmd::kToolEllipseSelect, ToolMode::EllipseSelect},
                                    {cmd::kToolLassoSelect, ToolMode::LassoSelect},
                                    {cmd::kToolMagicWand, ToolMode::MagicWand},
                                    {cmd::kToolText, ToolMode::Text},
                                    {cmd::kToolRectangle, ToolMode::RectangleShape},
                                    {cmd::kToolEllipse, ToolMode::EllipseShape},
                                    {cmd::kToolPolygon, ToolMode::PolygonShape}};
    for (const Row& row : kRows) {
        // The tool made here is only a probe and is destroyed at once.
        if (!CreateTool(row.mode)) continue;
        const ToolMode mode = row.mode;
        commands.Register(
            row.id,
            [active, mode] {
                CMirabelView* v = active();
                // Choosing the current mode again keeps the installed tool and its state, but a
                // view that has the mode and no tool still gets one.
                if (!v || (v->mode() == mode && v->tool())) return;
                v->SetTool(mode, CreateTool(mode));
            },
            [active, mode](CommandUi& ui) {
                CMirabelView* v = active();
                ui.Enable(v != nullptr);
                ui.SetCheck(v && v->mode() == mode);
            });
    }
}

}  // namespace mirabel
