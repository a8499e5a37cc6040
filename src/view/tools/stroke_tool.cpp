/*
 * Turns a press, its moves and the release into one stroke on one image object. The press picks
 * the target and holds it; each freehand move then hands a segment to the derived tool, while a
 * straight line only updates the rubber line until the end. Release and EndGesture both clear the
 * gesture flags first, call Finish while the target is still held, and drop it last.
 */
#include "view/tools/stroke_tool.h"

#include <QPainter>

#include "platform/services/ui_services.h"
#include "view/tools/selected_area_rects.h"

namespace mirabel {

void StrokeTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    CPicture* picture = context.picture();
    if (!picture) return;
    // A press while a gesture still runs (its button-up was lost) finishes that one first.
    if (drawing_) EndGesture(context);
    if (picture->CountVisible() == 0) {
        if (UiServices* ui = context.ui())
            ui->MessageBox(RefusalText(), "", MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // Where objects overlap, a selected one under the pointer wins over an unselected one; a press
    // beside every object falls back to the frontmost visible one.
    CImageObject* target = picture->HitTestSelected(event.picture);
    if (!target) target = picture->HitTestVisible(event.picture);
    if (!target) target = picture->FrontmostVisible();
    if (!target || !target->Buffer() || !target->Buffer()->Dib()) return;
    // An unselected target becomes the sole selection, whereas a target that is already selected
    // leaves the others selected too.
    if (!target->Selected()) {
        picture->ClearSelection();
        target->Buffer()->SetSelected(true);
        context.ObjectSelectionChanged();
        context.RepaintAll();
    }
    target_ = RefPtr<CImageObject>(target);
    press_ = last_ = event.picture;
    pressView_ = lastView_ = event.view;
    scroll_ = {event.view.x - event.client.x, event.view.y - event.client.y};
    // Read once per gesture, so a settings change halfway cannot turn a freehand stroke into a
    // straight line.
    beeline_ = Pen(context).beeline;
    drawing_ = pending_ = true;
    rubberShown_ = false;
}

void StrokeTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (!drawing_) return;
    // A move without the button means its button-up went elsewhere.
    if (!(event.buttons & Qt::LeftButton)) {
        EndGesture(context);
        return;
    }
    scroll_ = {event.view.x - event.client.x, event.view.y - event.client.y};
    if (beeline_) {
        last_ = event.picture;
        lastView_ = event.view;
        rubberShown_ = true;
        context.RepaintAll();
        return;
    }
    // The flag falls before BeginFreehand runs, once per gesture. last_ still equals press_ here,
    // so the first segment starts at the pressed point.
    if (pending_) {
        pending_ = false;
        BeginFreehand(context);
    }
    const Point from = last_;
    last_ = event.picture;
    lastView_ = event.view;
    Segment(context, from, last_);
}

void StrokeTool::OnMouseUp(ToolContext& context, const ToolEvent& event) {
    if (!drawing_) return;
    const bool clicked = pending_;
    drawing_ = pending_ = false;
    rubberShown_ = false;
    // A straight line passes true even after moves, because neither BeginFreehand nor Segment has
    // run for it.
    Finish(context, event.picture, clicked || beeline_);
    target_ = nullptr;
}

void StrokeTool::EndGesture(ToolContext& context) {
    if (!drawing_) return;
    // The gesture ends where it was last seen.
    const bool clicked = pending_;
    drawing_ = pending_ = false;
    rubberShown_ = false;
    Finish(context, last_, clicked || beeline_);
    target_ = nullptr;
}

const AreaRects* StrokeTool::AreaIn(ToolContext& context, Point origin) {
    return SelectedAreaRects(context, origin, area_);
}

void StrokeTool::PaintOverlay(ToolContext&, QPainter& painter) {
    if (!drawing_ || !rubberShown_) return;
    // The rubber line inverts what lies below it.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    // Both ends are kept in view coordinates and shifted by the latest scroll offset, so the
    // pressed end stays on its picture point while the view scrolls: view x 500 at scroll 300 is
    // drawn at 200.
    painter.drawLine(QPoint(pressView_.x - scroll_.x, pressView_.y - scroll_.y),
                     QPoint(lastView_.x - scroll_.x, lastView_.y - scroll_.y));
    painter.restore();
}

}  // namespace mirabel
