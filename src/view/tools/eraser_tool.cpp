#include "view/tools/eraser_tool.h"

#include <new>

#include "platform/settings/settings.h"

namespace mirabel {

PenSettings EraserTool::Pen(ToolContext& context) const {
    PenSettings pen;
    if (const AppSettings* s = context.settings()) {
        pen.width = s->EraseLineWidth;
        pen.softening = SofteningSize(s->EraseSmoothDegree, s->EraseLineWidth);
        pen.roundCap = s->EraseRoundCap != 0;
        pen.beeline = s->EraseBeeline != 0;
    }
    return pen;
}

void EraserTool::BeginFreehand(ToolContext& context) {
    CPixelBuffer* buffer = target_->Buffer();
    DibPtr before = CopyDib(buffer->Dib());
    // Without room for the undo copy the gesture erases nothing.
    recorded_ = before != nullptr;
    if (!recorded_) return;
    auto action = std::make_unique<CImageAction>(ImageKind::Erase);
    action->RecordImage(buffer, std::move(before));
    context.RecordAction(std::move(action));
}

bool EraserTool::Erase(ToolContext& context, Point from, Point to) {
    const PenSettings pen = Pen(context);
    const AppSettings* s = context.settings();
    const std::int32_t amount = s ? s->EraseTransparence : 255;
    const Point origin = target_->Position();
    const Size size = target_->GetSize();
    const AreaRects* region = AreaIn(context, origin);
    try {
        const auto mask = BuildStrokeMask(size, {from.x - origin.x, from.y - origin.y},
                                          {to.x - origin.x, to.y - origin.y}, pen.width,
                                          pen.softening, pen.roundCap, region);
        if (!mask) return false;
        SubtractMaskAlpha(target_->Buffer()->Dib(), *mask, amount, pen.softening, region);
    } catch (const std::bad_alloc&) {
        return false;  // no room for this segment's mask: the segment is left out
    }
    context.InvalidateCanvasRect(target_->GetRect());
    return true;
}

void EraserTool::Segment(ToolContext& context, Point from, Point to) {
    if (recorded_) Erase(context, from, to);
}

void EraserTool::Finish(ToolContext& context, Point, bool clicked) {
    if (!target_) return;
    if (clicked) {
        // A click or a straight line: one segment from the press to the last point seen while
        // moving, recorded only when it touched the object's box.
        CPixelBuffer* buffer = target_->Buffer();
        DibPtr before = CopyDib(buffer->Dib());
        if (before && Erase(context, press_, last_)) {
            auto action = std::make_unique<CImageAction>(ImageKind::Erase);
            action->RecordImage(buffer, std::move(before));
            context.RecordAction(std::move(action));
        }
    }
    context.RepaintAll();
    context.ObjectRowsChanged();
}

}  // namespace mirabel
