/*
 * Implements the commands that add, copy, remove, crop and merge objects of a document's stack,
 * and binds them to the command table. Each command first makes the pixel blocks it needs, so that
 * running out of memory ends it before the picture changes. It then captures the old state in an
 * undo action, edits the stack and records the action. Duplicate and delete work on the rows
 * selected in the objects panel, trim and combine on the selected marks themselves, and making a
 * single object on whatever is visible.
 */
#include "document/object_commands.h"

#include <vector>

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "model/composite.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "undo/image_actions.h"
#include "undo/list_actions.h"

namespace mirabel {

namespace {

void Inform(CMirabelDoc& doc, const char* text) {
    if (DocumentUi* ui = doc.context().ui)
        ui->MessageBox(text, "", MessageIcon::Information, MessageButtons::Ok);
}

// A block that could not be made: the command ends with the out-of-memory message, having
// changed nothing.
bool OutOfMemory(CMirabelDoc& doc) {
    if (DocumentUi* ui = doc.context().ui)
        ui->MessageBox(kOutOfMemoryText, "Error", MessageIcon::Error, MessageButtons::Ok);
    // The constant result lets a command report the failure and leave in one statement.
    return false;
}

// Drawing a name advances the shared counter, so the commands call this once their pixel blocks
// exist; a failed command then uses up no number.
std::string NextName(CMirabelDoc& doc) {
    ObjectNamer* namer = doc.context().namer;
    return namer ? namer->NextObjectName() : std::string();
}

// A new object holding the block, at (x, y), visible and selected.
RefPtr<CImageObject> MakeObject(DibPtr dib, std::string name, Point position) {
    // The block may be null: duplicating an object without pixels yields a buffer that has a name
    // and a selected mark but no image.
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    buffer->SetName(std::move(name));
    buffer->SetSelected(true);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(position.x, position.y);
    object->SetVisible(true);
    return object;
}

// A selected but hidden object counts while the panel lists every object, and stops counting when
// the panel lists visible ones alone.
bool RowSelected(CMirabelDoc& doc, const CImageObject& o) {
    return o.Selected() && doc.PanelListsObject(o);
}

// Records the finished action and shows the new stack.
void Finish(CMirabelDoc& doc, std::unique_ptr<CUndoAction> action) {
    doc.RecordAction(std::move(action));
    doc.RefillObjectsPanel();
    doc.RepaintView();
}

}  // namespace

int CountPanelSelected(CMirabelDoc& doc) {
    int n = 0;
    for (const auto& o : doc.objects) n += RowSelected(doc, *o) ? 1 : 0;
    return n;
}

bool NewObject(CMirabelDoc& doc) {
    DibPtr dib = CreateTransparentDib(doc.canvasWidth, doc.canvasHeight);
    if (!dib) return OutOfMemory(doc);
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::NewObject);
    // The snapshot has to precede ClearSelection and AddTail, or undo would return to a stack
    // already changed.
    action->Snapshot(doc.objects);
    doc.ClearSelection();
    doc.objects.AddTail(MakeObject(std::move(dib), NextName(doc), {0, 0}).get());
    Finish(doc, std::move(action));
    return true;
}

bool DuplicateObjects(CMirabelDoc& doc) {
    // Copies are made first, bottom of the stack upwards, so that a failure changes nothing.
    std::vector<RefPtr<CImageObject>> copies;
    std::optional<CObjectList::Position> topmost;
    for (CObjectList::Position i = 0; i < doc.objects.Count(); ++i) {
        CImageObject* source = doc.objects.At(i);
        if (!RowSelected(doc, *source)) continue;
        // The loop runs upwards, so after it this is the index of the highest selected object.
        topmost = i;
        DibPtr pixels = source->Buffer() && source->Buffer()->Dib()
                            ? CopyDib(source->Buffer()->Dib())
                            : DibPtr();
        // A null copy is a failure just when the source had pixels; a source without any is
        // duplicated without them.
        if (source->Buffer() && source->Buffer()->Dib() && !pixels) return OutOfMemory(doc);
        RefPtr<CImageObject> copy = MakeObject(std::move(pixels), {}, source->Position());
        copy->SetLocked(source->Locked());
        copy->SetFallbackSize(source->FallbackSize().width, source->FallbackSize().height);
        copies.push_back(std::move(copy));
    }
    if (!topmost) return false;
    // Names are drawn after the last copy has succeeded, in stack order from the bottom.
    for (const auto& copy : copies) copy->Buffer()->SetName(NextName(doc));

    auto action = std::make_unique<CObjectListAction>(ObjectListKind::DuplicateObjects);
    action->Snapshot(doc.objects);
    doc.ClearSelection();
    CObjectList::Position at = *topmost;
    for (const auto& copy : copies) {
        copy->Buffer()->SetSelected(true);
        // The copies go above the topmost source as a block and keep their order. With A B C D and
        // A and C selected, topmost is 2: A' goes in after 2, C' after 3, giving A B C A' C' D.
        doc.objects.InsertAfter(at++, copy.get());
    }
    Finish(doc, std::move(action));
    return true;
}

bool DeleteObjects(CMirabelDoc& doc) {
    // The objects are collected first because removing them inside the loop would change the list
    // being walked.
    std::vector<CImageObject*> doomed;
    for (const auto& o : doc.objects)
        if (RowSelected(doc, *o)) doomed.push_back(o.get());
    if (doomed.empty()) return false;
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::DeleteObjects);
    action->Snapshot(doc.objects);  // holds a reference to every object removed below
    // Positions are looked up anew for each object, since every removal shifts the objects above
    // it.
    for (CImageObject* o : doomed)
        if (auto pos = doc.objects.Find(o)) doc.objects.RemoveAt(*pos);
    Finish(doc, std::move(action));
    return true;
}

bool TrimObjects(CMirabelDoc& doc) {
    // Every cropped block is made before any object changes, so that running out of memory
    // leaves the picture as it was.
    struct Trim {
        CImageObject* object;
        DibPtr cropped;
        Margins margins;
    };
    std::vector<Trim> trims;
    bool handled = false;
    for (const auto& o : doc.objects) {
        CPixelBuffer* buffer = o->Buffer();
        // Selection alone decides here, so hidden objects are trimmed too. Blocks that are not
        // 32-bit are passed over.
        if (!o->Selected() || !buffer || !buffer->Dib() || buffer->BitCount() != 32) continue;
        const Margins m = FindTransparentMargins(buffer->Dib());
        // A top margin as tall as the image means that every row is transparent.
        if (m.top == static_cast<std::int32_t>(buffer->Height())) {
            // Nothing would be left: the object stays as it is, but it counts as handled.
            handled = true;
            continue;
        }
        // Nothing to cut on any side. If this holds for each candidate, handled stays false and
        // the message below appears.
        if (m == Margins{}) continue;
        DibPtr cropped = CropDib(buffer->Dib(), m.left, m.top, m.right, m.bottom);
        if (!cropped) return OutOfMemory(doc);
        trims.push_back({o.get(), std::move(cropped), m});
        handled = true;
    }
    if (!handled) {
        Inform(doc, "Selected object(s) has/have no excess transparent border!");
        return false;
    }
    auto action = std::make_unique<CImageReplaceAction>(ImageReplaceKind::TrimObjects);
    for (Trim& t : trims) {
        CPixelBuffer* buffer = t.object->Buffer();
        action->RecordImage(buffer, buffer->SetDib(std::move(t.cropped)));
        // The old position is recorded before it moves. Adding the left and top margins keeps the
        // remaining pixels in place on the canvas: an object at (10, 20) with margins 3 and 5
        // moves to (13, 25).
        action->RecordPosition(t.object, t.object->Position());
        t.object->SetPosition(t.object->X() + t.margins.left, t.object->Y() + t.margins.top);
    }
    doc.RecordAction(std::move(action));
    // The stack still has the same objects, so the panel's rows are updated rather than rebuilt as
    // in Finish.
    doc.RefreshObjectsPanel();
    doc.RepaintView();
    return true;
}

bool CombineObjects(CMirabelDoc& doc) {
    // The visible selected objects, merged bottom to top with their transparency.
    MergedImage merged;
    bool first = true;
    for (const auto& o : doc.objects) {
        if (!o->Visible() || !o->Selected() || !o->Buffer() || !o->Buffer()->Dib()) continue;
        // The image merged so far goes in with transparency 0, because its pixels already carry
        // the transparency of the objects in it; each object's own value is thus applied once.
        const std::uint8_t* dib = o->Buffer()->Dib();
        // The first object merges over a fully transparent copy of itself, which bakes its
        // transparency into the pixels.
        merged = first ? MergeTwo(dib, o->Position(), o->Transparency(), dib, o->Position(), 255)
                       : MergeTwo(merged.dib.get(), merged.position, 0, dib, o->Position(),
                                  o->Transparency());
        if (!merged.dib) return OutOfMemory(doc);  // nothing changed yet
        first = false;
    }
    // Still true when no selected object was visible and had pixels, so nothing was merged.
    if (first) {
        Inform(doc, "The selection must have at least one visible object!");
        return false;
    }

    std::vector<CImageObject*> removed;
    std::optional<CObjectList::Position> topmost;
    // Takes in hidden selected objects as well: they add nothing to the merged pixels but leave
    // the stack with the others.
    for (CObjectList::Position i = 0; i < doc.objects.Count(); ++i)
        if (doc.objects.At(i)->Selected()) {
            removed.push_back(doc.objects.At(i));
            topmost = i;
        }
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::CombineAsSingle);
    action->Snapshot(doc.objects);
    // At least one removed object was visible: the merged one is.
    RefPtr<CImageObject> combined = MakeObject(std::move(merged.dib), {}, merged.position);
    // Inserted before the removals, while topmost is still a valid index. With A B C and A and C
    // selected, the result X goes in after 2, giving A B C X, and the removals leave B X. As every
    // previously selected object goes, no ClearSelection is needed.
    doc.objects.InsertAfter(*topmost, combined.get());
    for (CImageObject* o : removed)
        if (auto pos = doc.objects.Find(o)) doc.objects.RemoveAt(*pos);
    Finish(doc, std::move(action));
    return true;
}

bool MakeImageSingleObject(CMirabelDoc& doc) {
    // Flattened first, while the objects are still visible; they are hidden below.
    DibPtr flat = doc.Flatten(doc.canvasWidth, doc.canvasHeight);
    if (!flat) return OutOfMemory(doc);
    auto action = std::make_unique<CMakeSingleAction>();
    action->Snapshot(doc.objects);
    for (const auto& o : doc.objects) {
        if (!o->Visible()) continue;
        // Objects that were hidden already are skipped, so the action notes just those hidden by
        // this command and undo does not reveal the others. The originals stay in the stack
        // beneath the flat one.
        action->RecordFlag(o.get(), true);
        o->SetVisible(false);
    }
    doc.ClearSelection();
    doc.objects.AddTail(MakeObject(std::move(flat), NextName(doc), {0, 0}).get());
    Finish(doc, std::move(action));
    return true;
}

void RegisterObjectCommands(CommandTable& commands, ActiveDocument active) {
    using Rule = bool (*)(CMirabelDoc&);
    using Command = bool (*)(CMirabelDoc&);
    // The stored handlers copy active, run and enabled because they outlive this call. The
    // document is asked for each time a handler runs, so the commands follow the active document;
    // without one they are disabled and do nothing.
    auto add = [&commands, &active](int id, Command run, Rule enabled) {
        commands.Register(
            id,
            [active, run] {
                if (CMirabelDoc* doc = active()) run(*doc);
            },
            [active, enabled](CommandUi& ui) {
                CMirabelDoc* doc = active();
                ui.Enable(doc && enabled(*doc));
            });
    };
    auto always = [](CMirabelDoc&) { return true; };
    auto oneRow = [](CMirabelDoc& d) { return CountPanelSelected(d) > 0; };
    // Counts panel rows, which may belong to hidden objects, so CombineObjects still has to check
    // that a visible one is among them.
    auto twoRows = [](CMirabelDoc& d) { return CountPanelSelected(d) > 1; };
    auto twoVisible = [](CMirabelDoc& d) { return d.CountVisible() > 1; };
    add(cmd::kObjectNew, &NewObject, always);
    add(cmd::kObjectDuplicate, &DuplicateObjects, oneRow);
    add(cmd::kObjectDelete, &DeleteObjects, oneRow);
    add(cmd::kObjectTrim, &TrimObjects, oneRow);
    add(cmd::kObjectCombine, &CombineObjects, twoRows);
    add(cmd::kObjectMakeSingle, &MakeImageSingleObject, twoVisible);
}

}  // namespace mirabel
