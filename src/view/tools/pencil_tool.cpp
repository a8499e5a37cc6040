/*
 * Collects a stroke in a separate floating image and merges it into the target object when the
 * gesture ends. A freehand gesture goes through BeginFreehand, then Segment for each piece, then
 * Finish; for a click or a straight line Finish makes the first two calls itself. It tells the
 * cases apart by floating_, which Commit therefore moves out so that the next gesture starts with
 * none. area_ ties the floating image's pixels to picture coordinates throughout.
 */
#include "view/tools/pencil_tool.h"

#include <new>

#include "model/composite.h"
#include "platform/settings/settings.h"
#include "undo/image_actions.h"

namespace mirabel {

PenSettings PencilTool::Pen(ToolContext& context) const {
    PenSettings pen;
    if (const AppSettings* s = context.settings()) {
        pen.width = s->PaintLineWidth;
        pen.softening = SofteningSize(s->LineSmoothDegree, s->PaintLineWidth);
        pen.roundCap = s->PaintRoundCap != 0;
        pen.beeline = s->PaintBeeline != 0;
    }
    return pen;
}

void PencilTool::BeginFreehand(ToolContext& context) {
    const AppSettings* s = context.settings();
    allowTransparent_ = !s || s->AllowPaintTransparence != 0;
    const CPicture* picture = context.picture();
    area_ = allowTransparent_ ? Rect{0, 0, picture->canvasWidth, picture->canvasHeight}
                              : target_->GetRect();
    // The whole image gets the pen colour at alpha 0, so the segments need to raise only the alpha
    // and the empty parts stay invisible.
    floating_ = CreateFilledDib(static_cast<std::int32_t>(area_.Width()),
                                static_cast<std::int32_t>(area_.Height()),
                                context.colors().foreground & 0xFFFFFF, 0);
    if (!floating_) return;
    context.SetFloatingImage(
        {target_.get(),
         floating_.get(),
         {static_cast<std::int32_t>(area_.left), static_cast<std::int32_t>(area_.top)},
         target_->Transparency()});
}

void PencilTool::Segment(ToolContext& context, Point from, Point to) {
    if (!floating_) return;
    const PenSettings pen = Pen(context);
    const AppSettings* s = context.settings();
    // LineOpacity counts down from opaque: 0 gives an amount of 255, 55 gives 200.
    const std::int32_t amount = 255 - (s ? s->LineOpacity : 0);
    const Point origin{static_cast<std::int32_t>(area_.left), static_cast<std::int32_t>(area_.top)};
    const AreaRects* region = AreaIn(context, origin);
    try {
        const auto mask = BuildStrokeMask(
            {static_cast<std::int32_t>(area_.Width()), static_cast<std::int32_t>(area_.Height())},
            {from.x - origin.x, from.y - origin.y}, {to.x - origin.x, to.y - origin.y}, pen.width,
            pen.softening, pen.roundCap, region);
        if (mask) {
            // The guide limits the stroke to pixels where the object has alpha. Since area_ is
            // then the object's own rectangle, both images line up pixel for pixel.
            const std::uint8_t* guide = allowTransparent_ ? nullptr : target_->Buffer()->Dib();
            AddMaskAlpha(floating_.get(), *mask, amount, pen.softening, region, guide);
        }
    } catch (const std::bad_alloc&) {
        // No room for this segment's mask: the segment is left out.
    }
    context.RepaintAll();
}

void PencilTool::Finish(ToolContext& context, Point release, bool) {
    if (!target_) return;
    if (!floating_) {
        // A click, or a straight line: one segment from the press to the release point.
        BeginFreehand(context);
        if (!floating_) return;
        Segment(context, press_, release);
    }
    Commit(context);
}

void PencilTool::Commit(ToolContext& context) {
    DibPtr floating = std::move(floating_);
    Point position{static_cast<std::int32_t>(area_.left), static_cast<std::int32_t>(area_.top)};
    if (allowTransparent_) {
        // Cropping keeps the merge from covering the whole canvas. A stroke whose margins start at
        // (30, 12) in a canvas-sized image is merged at position (30, 12); one without visible
        // pixels ends here with no undo step.
        const Margins m = FindTransparentMargins(floating.get());
        const ConstDib32View v = ConstView32(floating.get());
        if (m.left >= v.width || m.top >= v.height) {
            context.SetFloatingImage({});
            context.RepaintAll();
            return;
        }
        floating = CropDib(floating.get(), m.left, m.top, m.right, m.bottom);
        if (!floating) {
            context.SetFloatingImage({});
            context.RepaintAll();
            return;
        }
        position.x += m.left;
        position.y += m.top;
    }
    CPixelBuffer* buffer = target_->Buffer();
    MergedImage merged =
        MergeTwo(buffer->Dib(), target_->Position(), 0, floating.get(), position, 0);
    context.SetFloatingImage({});
    if (merged.dib) {
        auto action = std::make_unique<CImageReplaceAction>(ImageReplaceKind::PaintLine);
        // The old position has to be recorded before SetPosition overwrites it, as undo needs it
        // together with the old image.
        action->RecordPosition(target_.get(), target_->Position());
        action->RecordImage(buffer, buffer->SetDib(std::move(merged.dib)));
        target_->SetPosition(merged.position.x, merged.position.y);
        context.RecordAction(std::move(action));
    }
    context.RepaintAll();
    context.ObjectRowsChanged();
}

}  // namespace mirabel
