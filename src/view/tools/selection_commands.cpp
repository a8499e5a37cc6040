/*
 * Registers three commands that replace the active view's selected area through
 * ReplaceSelectedArea, so each becomes a selection step. active is called anew inside every
 * handler and state check, because the view can change or be absent between registration and use.
 */
#include "view/tools/selection_commands.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "view/mirabel_view.h"
#include "view/tools/selection_tool.h"

namespace mirabel {
namespace {

SelectionRegion Canvas(const CPicture& picture) {
    return SelectionRegion::FromRect({0, 0, picture.canvasWidth, picture.canvasHeight});
}

}  // namespace

void RegisterSelectionCommands(CommandTable& commands, ActiveView active) {
    auto hasView = [active](CommandUi& ui) {
        CMirabelView* v = active();
        ui.Enable(v && v->picture());
    };
    // An area without pixels still counts here, so after inverting the whole canvas both commands
    // stay enabled.
    auto hasArea = [active](CommandUi& ui) {
        CMirabelView* v = active();
        ui.Enable(v && v->picture() && v->selectedArea());
    };
    commands.Register(
        cmd::kEditSelectAll,
        [active] {
            CMirabelView* v = active();
            if (!v || !v->picture()) return;
            ReplaceSelectedArea(*v, std::make_unique<SelectionRegion>(Canvas(*v->picture())),
                                SelectionKind::SelectAll);
        },
        hasView);
    commands.Register(
        cmd::kEditUnselectAll,
        [active] {
            // The handler repeats the test made by hasArea, so it does nothing if it runs without
            // the state having been checked.
            CMirabelView* v = active();
            if (!v || !v->picture() || !v->selectedArea()) return;
            ReplaceSelectedArea(*v, nullptr, SelectionKind::UnselectAll);
        },
        hasArea);
    commands.Register(
        cmd::kEditInvert,
        [active] {
            // With the left 40 columns of a 100-pixel-wide canvas selected, the new area is the
            // other 60.
            CMirabelView* v = active();
            if (!v || !v->picture() || !v->selectedArea()) return;
            // Pixels outside the canvas drop out; the whole canvas inverts to an area without
            // pixels, which is still an area.
            ReplaceSelectedArea(*v,
                                std::make_unique<SelectionRegion>(
                                    Canvas(*v->picture()).Subtracted(*v->selectedArea())),
                                SelectionKind::Invert);
        },
        hasArea);
}

}  // namespace mirabel
