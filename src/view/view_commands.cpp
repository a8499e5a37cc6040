/*
 * Fills the command table with pairs of handlers, one that acts and one that updates the menu
 * item. Each handler holds its own copy of the callback and asks it for the view every time it
 * runs, so commands follow a change of active view and do nothing when it returns null.
 */
#include "view/view_commands.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "view/mirabel_view.h"
#include "view/view_geometry.h"

namespace mirabel {

void RegisterViewCommands(CommandTable& commands, ActiveView active) {
    commands.Register(
        cmd::kToolZoomIn,
        [active] {
            if (CMirabelView* v = active()) v->ZoomIn();
        },
        [active](CommandUi& ui) {
            CMirabelView* v = active();
            // Disabled at the last step, where zooming in further would change nothing.
            ui.Enable(v && v->zoom() != kMaxZoom);
        });
    commands.Register(
        cmd::kToolZoomOut,
        [active] {
            if (CMirabelView* v = active()) v->ZoomOut();
        },
        [active](CommandUi& ui) {
            CMirabelView* v = active();
            ui.Enable(v && v->zoom() != kMinZoom);
        });
    // Two command ids share one action. Actual size is greyed out at zoom 1 instead of being
    // check-marked like the fixed zooms below.
    for (int id : {cmd::kToolActualSize, cmd::kViewActualSize}) {
        commands.Register(
            id,
            [active] {
                if (CMirabelView* v = active()) v->SetZoom(1);
            },
            [active](CommandUi& ui) {
                CMirabelView* v = active();
                ui.Enable(v && v->zoom() != 1);
            });
    }
    // 2x .. 8x and 1/2x .. 1/8x: each marked while it is the current zoom.
    for (int n = 2; n <= 8; ++n) {
        for (int zoom : {n, -n}) {
            // The ids of each series must be consecutive and in step with n: n = 3 gives kZoomIn2
            // + 1 for zoom 3 and kZoomOut2 + 1 for zoom -3.
            const int id = zoom > 0 ? cmd::kZoomIn2 + (n - 2) : cmd::kZoomOut2 + (n - 2);
            commands.Register(
                id,
                [active, zoom] {
                    if (CMirabelView* v = active()) v->SetZoom(zoom);
                },
                [active, zoom](CommandUi& ui) {
                    CMirabelView* v = active();
                    ui.Enable(v != nullptr);
                    ui.SetCheck(v && v->zoom() == zoom);
                });
        }
    }
    commands.Register(
        cmd::kFilePrint,
        [active] {
            if (CMirabelView* v = active()) v->OnFilePrint();
        },
        [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
    commands.Register(
        cmd::kFilePrintPreview,
        [active] {
            if (CMirabelView* v = active()) v->OnFilePrintPreview();
        },
        [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
}

}  // namespace mirabel
