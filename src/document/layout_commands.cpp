/*
 * Aligns, centres and restacks the selected objects of a picture. AlignObjects works out one
 * reference point for the whole command and then moves each object by its own offset from it;
 * ReorderObjects runs passes that swap neighbours in the object list, whose tail is the front.
 * Both return either a refusal, an action that can undo the change, or neither when nothing had to
 * move. The Run functions turn that result into a message or into a history entry and repaints,
 * and the command table calls them for the active document.
 */
#include "document/layout_commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"

namespace mirabel {

namespace {

using Refusal = LayoutRefusal;

// Rectangles have 64-bit edges; the arithmetic stays in 64 bits until a position is stored.
struct Vec {
    std::int64_t x = 0, y = 0;
};

// Integer division drops the half and rounds toward zero: edges 0 and 5 give 2, edges -3 and 0
// give -1.
Vec CentreOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::int32_t ToPosition(std::int64_t v) {
    // Clamps instead of wrapping, so a far move stops at the 32-bit limit and does not jump to the
    // opposite side.
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// How far an object moves: the reference minus the edge (or centre) it is aligned by.
Vec Offset(const Rect& r, const Vec& reference, MoveObjectsKind kind) {
    // With a reference x of 640, an object spanning 40 to 100 moves by 540 for AlignRight. The
    // axis a command does not concern always gets 0.
    switch (kind) {
        case MoveObjectsKind::AlignLeft:
            return {reference.x - r.left, 0};
        case MoveObjectsKind::AlignRight:
            return {reference.x - r.right, 0};
        case MoveObjectsKind::AlignTop:
            return {0, reference.y - r.top};
        case MoveObjectsKind::AlignBottom:
            return {0, reference.y - r.bottom};
        case MoveObjectsKind::CenterHorizontally:
            return {reference.x - CentreOf(r).x, 0};
        case MoveObjectsKind::CenterVertically:
            return {0, reference.y - CentreOf(r).y};
        case MoveObjectsKind::CenterBoth: {
            const Vec c = CentreOf(r);
            return {reference.x - c.x, reference.y - c.y};
        }
        // Not an alignment, so it falls through to a zero offset, which AlignObjects treats as
        // nothing to move.
        case MoveObjectsKind::MoveObjects:
            break;
    }
    return {0, 0};
}

// The line the objects are aligned to: the canvas edge for one selected visible object, else
// the extreme edge over every selected object, hidden ones included; the canvas centre for the
// centre commands.
Vec Reference(const CPicture& picture, MoveObjectsKind kind, int selectedVisible) {
    // Only visible objects are counted here. One visible and one hidden selected object therefore
    // still align to the canvas, although the loop below would include both.
    const bool several = selectedVisible > 1;
    // The zero default already is the left and top canvas edge, so AlignLeft and AlignTop need no
    // case in the first switch.
    Vec ref;
    switch (kind) {
        case MoveObjectsKind::AlignRight:
            ref.x = picture.canvasWidth;
            break;
        case MoveObjectsKind::AlignBottom:
            ref.y = picture.canvasHeight;
            break;
        case MoveObjectsKind::CenterHorizontally:
        case MoveObjectsKind::CenterVertically:
        case MoveObjectsKind::CenterBoth:
            // Returns at once, so the centre commands use the canvas however many objects are
            // selected.
            return {picture.canvasWidth / 2, picture.canvasHeight / 2};
        default:
            break;
    }
    if (!several) return ref;
    // The first selected object sets the value outright. Starting from the canvas edge would be
    // wrong, since objects with left edges 10 and 40 must align to 10, not to 0.
    bool first = true;
    for (const RefPtr<CImageObject>& o : picture.objects) {
        if (!o->Selected()) continue;
        const Rect r = o->GetRect();
        switch (kind) {
            case MoveObjectsKind::AlignLeft:
                ref.x = first ? r.left : std::min(ref.x, r.left);
                break;
            case MoveObjectsKind::AlignTop:
                ref.y = first ? r.top : std::min(ref.y, r.top);
                break;
            case MoveObjectsKind::AlignRight:
                ref.x = first ? r.right : std::max(ref.x, r.right);
                break;
            case MoveObjectsKind::AlignBottom:
                ref.y = first ? r.bottom : std::max(ref.y, r.bottom);
                break;
            default:
                break;
        }
        first = false;
    }
    return ref;
}

bool IsSelected(const CObjectList& list, std::size_t i) { return list.At(i)->Selected(); }

// Swaps two neighbours of the list, keeping one reference each throughout.
void SwapAt(CObjectList& list, std::size_t lower) {
    // This reference keeps the object alive between its removal and its reinsertion.
    RefPtr<CImageObject> moving(list.At(lower));
    list.RemoveAt(lower);
    // After the removal the former upper neighbour sits at `lower`, so inserting after it
    // completes the swap: [A, B] with lower 0 becomes [B], then [B, A].
    list.InsertAfter(lower, moving.get());
}

// One pass from the top down: each selected object changes place with the unselected object
// directly above it, so selected objects rise one place and adjacent ones rise together.
void ForwardPass(CObjectList& list) {
    const std::size_t n = list.Count();
    // Visits n - 2 down to 0. The list must not be empty, or n - 1 would wrap around;
    // ReorderObjects checks that first. With A and B selected in [A, B, C], B swaps with C and
    // then A swaps with C, giving [C, A, B]. Going upward instead, A would be blocked by B and
    // left behind.
    for (std::size_t i = n - 1; i-- > 0;)
        if (IsSelected(list, i) && !IsSelected(list, i + 1)) SwapAt(list, i);
}

// The same from the bottom up, each selected object sinking one place.
void BackwardPass(CObjectList& list) {
    const std::size_t n = list.Count();
    // Starts at 1 because the bottom object has nothing below it. With A and B selected in [C, A,
    // B], A passes C first and then B does, giving [A, B, C].
    for (std::size_t i = 1; i < n; ++i)
        if (IsSelected(list, i) && !IsSelected(list, i - 1)) SwapAt(list, i - 1);
}

void ShowRefusal(CMirabelDoc& document, Refusal refusal) {
    // Without a user interface the refusal is silent.
    if (refusal == Refusal::None || !document.context().ui) return;
    document.context().ui->MessageBox(LayoutRefusalText(refusal), "", MessageIcon::Information,
                                      MessageButtons::Ok);
}

}  // namespace

const char* LayoutRefusalText(LayoutRefusal refusal) {
    switch (refusal) {
        case Refusal::NoObject:
            return "A object must be present at least!";
        case Refusal::NoSelection:
            return "A object must be selected at least!";
        case Refusal::AlreadyFront:
            return "Your selected object(s) has/have been in front!";
        case Refusal::AlreadyBack:
            return "Your selected object(s) has/have been back!";
        case Refusal::None:
            break;
    }
    return "";
}

LayoutOutcome<CMoveObjectsAction> AlignObjects(CPicture& picture, MoveObjectsKind kind) {
    LayoutOutcome<CMoveObjectsAction> out;
    if (picture.CountVisible() == 0) {
        out.refusal = Refusal::NoObject;
        return out;
    }
    // Hidden objects neither satisfy this check nor get moved, even though they can influence the
    // reference line.
    const int selectedVisible = picture.CountSelectedVisible();
    if (selectedVisible == 0) {
        out.refusal = Refusal::NoSelection;
        return out;
    }
    const Vec reference = Reference(picture, kind, selectedVisible);
    auto action = std::make_unique<CMoveObjectsAction>(kind);
    bool moved = false;
    for (const RefPtr<CImageObject>& o : picture.objects) {
        if (!o->Visible() || !o->Selected()) continue;
        const Vec d = Offset(o->GetRect(), reference, kind);
        // Objects already in place are left out of the action. If that is true of all of them, the
        // result carries neither a refusal nor an action, and RunAlign ends quietly.
        if (d.x == 0 && d.y == 0) continue;
        action->RecordPosition(o.get(), o->Position());
        // The sum is formed in 64 bits because the offset is 64-bit, and only then clamped to a
        // storable position.
        o->SetPosition(ToPosition(o->X() + d.x), ToPosition(o->Y() + d.y));
        moved = true;
    }
    if (moved) out.action = std::move(action);
    return out;
}

LayoutOutcome<CReorderAction> ReorderObjects(CPicture& picture, ReorderKind kind) {
    LayoutOutcome<CReorderAction> out;
    CObjectList& list = picture.objects;
    if (list.IsEmpty()) {
        out.refusal = Refusal::NoObject;
        return out;
    }
    const bool up = kind == ReorderKind::MoveForward || kind == ReorderKind::MoveToFront;
    // Testing the tail alone decides this: once any selected object is in front, the whole command
    // is refused, even if other selected objects could still rise.
    if (up && list.Tail()->Selected()) {
        out.refusal = Refusal::AlreadyFront;
        return out;
    }
    if (!up && list.Head()->Selected()) {
        out.refusal = Refusal::AlreadyBack;
        return out;
    }
    bool anySelected = false;
    for (const RefPtr<CImageObject>& o : list) anySelected = anySelected || o->Selected();
    // Also guards the loops below, which run until a selected object reaches the end of the list
    // and would never stop without one.
    if (!anySelected) {
        out.refusal = Refusal::NoSelection;
        return out;
    }
    auto action = std::make_unique<CReorderAction>(kind);
    // Must precede the passes, which change the list in place.
    action->Record(list);
    switch (kind) {
        case ReorderKind::MoveForward:
            ForwardPass(list);
            break;
        case ReorderKind::MoveBackward:
            BackwardPass(list);
            break;
        // With A and C selected in [A, B, C, D], one pass gives [B, A, D, C] and the loop ends,
        // with one object still between A and C.
        case ReorderKind::MoveToFront:
            // Each pass raises every selected object by one place, so the gaps between them stay.
            while (!list.Tail()->Selected()) ForwardPass(list);
            break;
        // The mirror image: passes repeat until the lowest selected object is at the head, so the
        // selected objects are not packed together.
        case ReorderKind::MoveToBack:
            while (!list.Head()->Selected()) BackwardPass(list);
            break;
    }
    out.action = std::move(action);
    return out;
}

void RunAlign(CMirabelDoc& document, MoveObjectsKind kind) {
    LayoutOutcome<CMoveObjectsAction> out = AlignObjects(document, kind);
    ShowRefusal(document, out.refusal);
    // Covers both a refusal and a command that moved nothing; neither adds an undo step or
    // repaints.
    if (!out.action) return;
    document.RecordAction(std::move(out.action));
    document.RepaintView();
    document.RefreshObjectsPanel();
}

void RunReorder(CMirabelDoc& document, ReorderKind kind) {
    LayoutOutcome<CReorderAction> out = ReorderObjects(document, kind);
    ShowRefusal(document, out.refusal);
    if (!out.action) return;
    // The list has already been changed at this point; the history only receives the means to undo
    // it.
    document.RecordAction(std::move(out.action));
    document.RefillObjectsPanel();
    document.RepaintView();
}

void RegisterLayoutCommands(CommandTable& commands, ActiveDocument active) {
    // One rule is copied into all the registrations. It checks only for an open document, so an
    // unsuitable selection is answered by a message when the command runs.
    auto rule = [active](CommandUi& ui) { ui.Enable(active() != nullptr); };
    const std::pair<int, ReorderKind> orders[] = {
        {cmd::kMoveForward, ReorderKind::MoveForward},
        {cmd::kMoveBackward, ReorderKind::MoveBackward},
        {cmd::kMoveToFront, ReorderKind::MoveToFront},
        {cmd::kMoveToBack, ReorderKind::MoveToBack},
    };
    // The init-capture `kind = kind` copies the value into the handler, as a structured binding
    // cannot be captured by plain name in C++17 and the array is gone once this function returns.
    for (const auto& [id, kind] : orders)
        commands.Register(
            id,
            [active, kind = kind] {
                if (CMirabelDoc* doc = active()) RunReorder(*doc, kind);
            },
            rule);
    const std::pair<int, MoveObjectsKind> aligns[] = {
        {cmd::kAlignLeft, MoveObjectsKind::AlignLeft},
        {cmd::kAlignRight, MoveObjectsKind::AlignRight},
        {cmd::kAlignBottom, MoveObjectsKind::AlignBottom},
        {cmd::kAlignTop, MoveObjectsKind::AlignTop},
        {cmd::kCenterHorizontally, MoveObjectsKind::CenterHorizontally},
        {cmd::kCenterVertically, MoveObjectsKind::CenterVertically},
        {cmd::kCenterBoth, MoveObjectsKind::CenterBoth},
    };
    // Same pattern as the order commands, with RunAlign as the target.
    for (const auto& [id, kind] : aligns)
        commands.Register(
            id,
            [active, kind = kind] {
                if (CMirabelDoc* doc = active()) RunAlign(*doc, kind);
            },
            rule);
}

}  // namespace mirabel
