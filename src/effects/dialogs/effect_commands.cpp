/*
 * Binds each effect command id to a factory for its dialog. When a command runs, its handler finds
 * the active document, checks that the command applies, builds a fresh dialog, gives it the
 * selected objects and runs it modally. Registration itself creates no dialog and needs no open
 * document.
 */
#include "effects/dialogs/effect_commands.h"

#include <memory>

#include "document/mirabel_doc.h"
#include "effects/dialogs/adjust_bc_dialog.h"
#include "effects/dialogs/adjust_hsl_dialog.h"
#include "effects/dialogs/adjust_rgb_dialog.h"
#include "effects/dialogs/blur_dialog.h"
#include "effects/dialogs/emboss_dialog.h"
#include "effects/dialogs/rotate_dialog.h"
#include "effects/dialogs/sharpness_dialog.h"
#include "effects/dialogs/sunspot_dialog.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"

namespace mirabel {

namespace {

using MakeDialog = std::function<std::unique_ptr<CTransformDlg>(CMirabelDoc&, QWidget*)>;

void RegisterDialog(CommandTable& commands, int id, const ActiveEffectDocument& active,
                    const EffectDialogParent& parent, MakeDialog make) {
    // The command is enabled whenever a document is active; the stricter object check is made only
    // when it runs.
    commands.Register(
        id,
        [active, parent, make] {
            // Looked up on every run, so the command follows whichever document is active then.
            CMirabelDoc* doc = active();
            if (!doc || !doc->CheckObjectCommand()) return;
            // The parent function itself may be empty, which gives a dialog without a parent.
            std::unique_ptr<CTransformDlg> dialog = make(*doc, parent ? parent() : nullptr);
            // The objects must be added before exec, which does not return until the dialog
            // closes. The dialog is destroyed when the handler ends.
            dialog->AddSelectedObjects();
            dialog->exec();
        },
        [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
}

template <class Dialog, class... Args>
MakeDialog Make(Args... args) {
    // The extra arguments are copied into the factory and follow the document and parent:
    // Make<CBlurDialog>(true) builds CBlurDialog(doc, parent, true).
    return [=](CMirabelDoc& doc, QWidget* parent) -> std::unique_ptr<CTransformDlg> {
        return std::make_unique<Dialog>(doc, parent, args...);
    };
}

}  // namespace

void RegisterEffectCommands(CommandTable& commands, ActiveEffectDocument active,
                            EffectDialogParent parent) {
    using Mode = CRotateDialog::Mode;
    const struct {
        int id;
        MakeDialog make;
    } dialogs[] = {
        {cmd::kRotateLeft45, Make<CRotateDialog>(Mode::Left45)},
        {cmd::kRotateLeft90, Make<CRotateDialog>(Mode::Left90)},
        {cmd::kRotate180, Make<CRotateDialog>(Mode::Turn180)},
        {cmd::kRotateRight45, Make<CRotateDialog>(Mode::Right45)},
        {cmd::kRotateRight90, Make<CRotateDialog>(Mode::Right90)},
        {cmd::kRotateCustom, Make<CRotateDialog>(Mode::Custom)},
        {cmd::kBrightnessContrast, Make<CAdjustBCDialog>()},
        {cmd::kAdjustRgb, Make<CAdjustRGBDialog>()},
        {cmd::kAdjustHsl, Make<CAdjustHSLDialog>()},
        {cmd::kBlur, Make<CBlurDialog>(false)},
        {cmd::kGaussianBlur, Make<CBlurDialog>(true)},
        {cmd::kSharpness, Make<CSharpnessDialog>()},
        {cmd::kEmboss, Make<CEmbossDialog>()},
        {cmd::kSunspot, Make<CSunspotDialog>()},
    };
    // Each handler keeps its own copies of the factory and both callbacks, so this local table can
    // go away afterwards.
    for (const auto& d : dialogs) RegisterDialog(commands, d.id, active, parent, d.make);
}

}  // namespace mirabel
