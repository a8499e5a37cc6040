/*
 * Picks objects with the mouse and drags the selected ones. A press runs Pick and arms a drag if
 * something is selected; the first move goes through StartMoving, which checks locks and notes the
 * start positions, and further moves shift the objects step by step. EndDrag closes the gesture
 * from whichever event ends it and records a single undo action.
 */
#include "view/tools/default_tool.h"

#include "platform/services/ui_services.h"
#include "platform/settings/settings.h"
#include "undo/object_actions.h"

namespace mirabel {

namespace {

// An object without a pixel buffer silently stays as it was.
void SetMark(CImageObject& object, bool selected) {
    if (CPixelBuffer* buffer = object.Buffer()) buffer->SetSelected(selected);
}

}  // namespace

void DefaultTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    CPicture* picture = context.picture();
    if (!picture) return;
    // A press while a drag still runs (its button-up was lost) ends that drag first.
    if (dragging_) EndDrag(context);
    last_ = event.picture;
    Pick(context, *picture, event);
    // Counted after Pick, so a Ctrl click that takes away the last mark arms nothing, while one
    // that leaves other objects marked still does.
    if (picture->CountSelectedVisible() > 0) dragging_ = pending_ = true;
}

void DefaultTool::Pick(ToolContext& context, CPicture& picture, const ToolEvent& event) {
    CImageObject* hit = picture.HitTestVisible(event.picture);
    if (!hit) {
        picture.ClearSelection();
        context.ObjectSelectionChanged();
        context.RepaintAll();
    } else if (event.modifiers & Qt::ControlModifier) {
        SetMark(*hit, !hit->Selected());
        context.ObjectSelectionChanged();
        // Only this object's look changed, so its rectangle is enough; the branches that clear the
        // selection may change others and repaint everything.
        context.InvalidateCanvasRect(hit->GetRect());
    } else if (event.modifiers & Qt::ShiftModifier) {
        if (hit->Selected()) return;
        SetMark(*hit, true);
        context.ObjectSelectionChanged();
        context.InvalidateCanvasRect(hit->GetRect());
    } else if (!hit->Selected()) {
        // A plain click on a selected object keeps the whole selection, so that it can be
        // dragged together.
        picture.ClearSelection();
        SetMark(*hit, true);
        context.ObjectSelectionChanged();
        context.RepaintAll();
    }
}

bool DefaultTool::StartMoving(ToolContext& context, CPicture& picture) {
    pending_ = false;
    // Checked before any position is noted or changed. The drag is switched off before the message
    // opens, so that mouse events handled meanwhile find none running.
    if (picture.AnySelectedLocked()) {
        dragging_ = false;
        if (UiServices* ui = context.ui())
            ui->MessageBox(kLockedObjectsMessage, "", MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    starts_.clear();
    // The references keep the objects alive until EndDrag has compared their positions.
    for (const RefPtr<CImageObject>& object : picture.objects)
        if (object->Visible() && object->Selected())
            starts_.push_back({object, {object->X(), object->Y()}});
    return true;
}

void DefaultTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (!dragging_) return;
    CPicture* picture = context.picture();
    if (!picture) return;
    // A move without the button means its button-up went elsewhere.
    if (!(event.buttons & Qt::LeftButton)) {
        EndDrag(context);
        return;
    }
    if (pending_ && !StartMoving(context, *picture)) return;
    // Each step is measured from the previous event: a press at 10 and moves to 13 and 11 shift by
    // 3 and then -2.
    const std::int64_t dx = std::int64_t{event.picture.x} - last_.x;
    const std::int64_t dy = std::int64_t{event.picture.y} - last_.y;
    last_ = event.picture;
    if (dx != 0 || dy != 0)
        picture->MoveSelected(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
}

void DefaultTool::OnMouseUp(ToolContext& context, const ToolEvent&) {
    if (dragging_) EndDrag(context);
}

void DefaultTool::EndDrag(ToolContext& context) {
    if (!dragging_) return;
    // Must be read before the flags are reset: a drag still pending was a mere click and has
    // nothing to record.
    const bool moving = !pending_;
    dragging_ = pending_ = false;
    // State is taken out of the members first, so a nested call would return at once.
    std::vector<Start> starts = std::move(starts_);
    starts_.clear();
    if (moving) {
        bool moved = false;
        for (const Start& s : starts)
            moved = moved || s.object->X() != s.position.x || s.object->Y() != s.position.y;
        // Compares the end with the start, so a drag out and back leaves no undo step.
        if (moved) {
            auto action = std::make_unique<CMoveObjectsAction>();
            for (const Start& s : starts) action->RecordPosition(s.object.get(), s.position);
            context.RecordAction(std::move(action));
            const AppSettings* settings = context.settings();
            if (!settings || settings->ShowDetails) context.ObjectRowsChanged();
        }
    }
    context.RepaintAll();
}

}  // namespace mirabel
