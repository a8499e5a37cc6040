/*
 * Runs the text dialog from a press on the canvas and shows its text as a floating image until it
 * is accepted or dropped. Each preview call goes through ShowBanner, which renders anew and hands
 * the view a bare pointer to an image that banner_ owns. Accepting stores the choice and lets
 * AddBanner turn the last preview into an object; cancelling clears it. The open_ flag covers the
 * dialog's nested event loop, during which a second press or a deactivation may arrive.
 */
#include "view/tools/text_tool.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <new>

#include "effects/banner_colour.h"
#include "platform/settings/settings.h"
#include "undo/list_actions.h"
#include "view/tools/add_text_dialog.h"
#include "view/tools/tool_factory.h"

namespace mirabel {

namespace {

bool OnCanvas(const CPicture& picture, Point p) {
    return p.x >= 0 && p.y >= 0 && p.x < picture.canvasWidth && p.y < picture.canvasHeight;
}

// Moves the dialog to the corner of the screen where it covers least of the banner, which
// grows right and down from the clicked point (a dialog centred on the window would hide it).
void PlaceAwayFrom(QDialog& dialog, QWidget* parent, Point client) {
    if (!parent || !parent->screen()) return;
    const QPoint at = parent->mapToGlobal(QPoint(client.x, client.y));
    const QRect screen = parent->screen()->availableGeometry();
    // The dialog has not been shown yet, so it is laid out here to give the corners a usable size.
    dialog.adjustSize();
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
    // No text exists yet, so the banner's extent is an estimate: a dialog 400 wide gives 320, one
    // 800 wide gives 400.
    const QRect banner(at, QSize(std::max(320, size.width() / 2), 160));
    const QPoint corners[4] = {{screen.right() - size.width(), screen.bottom() - size.height()},
                               {screen.left(), screen.bottom() - size.height()},
                               {screen.right() - size.width(), screen.top()},
                               {screen.left(), screen.top()}};
    QPoint best = corners[0];
    // Below zero means no corner has been measured, so the first is taken whatever it covers. On a
    // tie the earlier corner stays, which makes the bottom right win whenever it covers nothing.
    long long bestCover = -1;
    for (const QPoint& c : corners) {
        const QRect covered = QRect(c, size).intersected(banner);
        const long long cover =
            covered.isEmpty() ? 0 : static_cast<long long>(covered.width()) * covered.height();
        if (bestCover < 0 || cover < bestCover) {
            bestCover = cover;
            best = c;
        }
    }
    dialog.move(best);
}

}  // namespace

// A missing mask and a failed allocation both give an empty result, which ShowBanner treats as no
// banner, so running out of memory while rendering does not throw into the dialog's preview call.
BannerImage BuildBannerImage(const std::vector<TextRun>& runs, const BannerChoice& choice) {
    try {
        BannerImage banner;
        DibPtr mask =
            RenderBanner(runs, choice.line, choice.align, choice.vertical, &banner.origin);
        if (!mask) return {};
        banner.image = ColourBanner(mask.get(), choice.colours(), choice.smooth);
        return banner;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void TextTool::ShowBanner(ToolContext& context, const std::vector<TextRun>* runs,
                          const BannerChoice& choice) {
    // Kept in a member because AddBanner gives it to the finished object, which then matches the
    // last preview.
    transparency_ = static_cast<std::uint8_t>(choice.transparency);
    BannerImage next = runs ? BuildBannerImage(*runs, choice) : BannerImage{};
    origin_ = next.origin;
    // The view shows the new image before the old one goes.
    context.SetFloatingImage({nullptr, next.image.get(), Corner(), transparency_});
    banner_ = std::move(next.image);
    context.RepaintAll();
}

void TextTool::ClearBanner(ToolContext& context) {
    // The view lets go of its pointer before the image is freed.
    context.SetFloatingImage({});
    banner_.reset();
    context.RepaintAll();
}

void TextTool::OnDeactivate(ToolContext& context) {
    // A banner must outlive a deactivation while the dialog is open, because OnMouseDown still
    // uses it after exec returns.
    if (banner_ && !open_) ClearBanner(context);
}

// Needs banner_ to be set. False means that the banner has no visible pixel, which tells
// OnMouseDown to keep this tool active.
bool TextTool::AddBanner(ToolContext& context) {
    CPicture* picture = context.picture();
    // The local owner keeps the pixels alive for the cropping below, after the view has dropped
    // them.
    DibPtr image = std::move(banner_);
    context.SetFloatingImage({});
    const Margins m = FindTransparentMargins(image.get());
    const ConstDib32View v = ConstView32(image.get());
    if (m.left >= v.width || m.top >= v.height) {
        context.RepaintAll();
        return false;
    }
    DibPtr cropped = CropDib(image.get(), m.left, m.top, m.right, m.bottom);
    if (!cropped || !picture) {
        context.RepaintAll();
        return true;
    }
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::AddText);
    // Taken before the other objects are deselected and the new one is added, so that the action
    // starts from the earlier state.
    action->Snapshot(picture->objects);
    for (const auto& object : picture->objects)
        if (object->Buffer()) object->Buffer()->SetSelected(false);
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(cropped));
    buffer->SetName(context.NextObjectName());
    buffer->SetSelected(true);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    // Adding the cropped margins keeps the visible pixels where the preview had them: 3 empty
    // columns and 5 empty rows put the object at Corner() plus (3, 5).
    object->SetPosition(Corner().x + m.left, Corner().y + m.top);
    object->SetVisible(true);
    object->SetTransparency(transparency_);
    picture->objects.AddTail(object.get());
    context.RecordAction(std::move(action));
    context.ObjectListChanged();
    context.RepaintAll();
    return true;
}

void TextTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    const CPicture* picture = context.picture();
    if (open_ || !picture || !OnCanvas(*picture, event.picture)) return;
    position_ = event.picture;
    AppSettings* settings = context.settings();
    const BannerChoice start = settings ? BannerChoiceFromSettings(*settings) : BannerChoice{};
    transparency_ = static_cast<std::uint8_t>(start.transparency);

    CAddTextDialog dialog(start, context.dialogParent());
    // Capturing the context by reference works because the dialog is a local that ends before this
    // method returns.
    dialog.SetPreviewSink(
        [this, &context](const std::vector<TextRun>* runs, const BannerChoice& choice) {
            ShowBanner(context, runs, choice);
        });
    PlaceAwayFrom(dialog, context.dialogParent(), event.client);
    open_ = true;
    const bool ok = dialog.exec() == QDialog::Accepted;
    open_ = false;
    if (!ok) {
        ClearBanner(context);
        context.ChangeTool(ToolMode::Default, CreateTool(ToolMode::Default));
        return;
    }
    if (settings) StoreBannerChoice(dialog.choice(), *settings);
    // Accepting without any banner skips AddBanner and goes straight to the default tool.
    if (banner_ && !AddBanner(context)) return;  // nothing visible: the tool stays
    context.ChangeTool(ToolMode::Default, CreateTool(ToolMode::Default));
}

}  // namespace mirabel
