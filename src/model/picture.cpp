/*
 * Answers questions about a picture's object stack and applies changes to the selected objects.
 * Hit tests walk from front to back so that the topmost object wins, while the other loops go back
 * to front. Hidden objects are left out of hits, counts and moves, but not of naming or clearing
 * the selection.
 */
#include "model/picture.h"

namespace mirabel {

void CPicture::Reset() {
    objects.RemoveAll();
    canvasWidth = canvasHeight = 0;
    gifControlFlags = 0x08;
    gifTransparentIndex = 0;
    gifImageFlags = 0x80;
    transparentColor = 0;
    gifBackgroundIndex = 0;
    frameDelay = 20;
}

CImageObject* CPicture::HitTestVisible(Point p) const {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->Visible() && (*it)->HitTest(p)) return it->get();
    return nullptr;
}

// A selected object under the point wins, but a miss still returns the frontmost selected one. A
// result that is not null therefore doesn't prove a hit; null means no visible object is selected.
CImageObject* CPicture::HitTestSelected(Point p) const {
    CImageObject* frontmostSelected = nullptr;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        CImageObject* o = it->get();
        if (!o->Visible() || !o->Selected()) continue;
        if (!frontmostSelected) frontmostSelected = o;
        if (o->HitTest(p)) return o;
    }
    return frontmostSelected;
}

CImageObject* CPicture::FrontmostVisible() const {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->Visible()) return it->get();
    return nullptr;
}

void CPicture::ClearSelection() {
    // Selection is stored in the buffer, so objects sharing one are deselected together.
    for (const auto& o : objects)
        if (o->Buffer()) o->Buffer()->SetSelected(false);
}

int CPicture::CountSelectedVisible() const {
    int n = 0;
    for (const auto& o : objects) n += (o->Visible() && o->Selected()) ? 1 : 0;
    return n;
}

int CPicture::CountVisible() const {
    int n = 0;
    for (const auto& o : objects) n += o->Visible() ? 1 : 0;
    return n;
}

bool CPicture::AnySelectedLocked() const {
    for (const auto& o : objects)
        if (o->Visible() && o->Selected() && o->Locked()) return true;
    return false;
}

void CPicture::MoveSelected(std::int32_t dx, std::int32_t dy) {
    for (const auto& o : objects) {
        if (!o->Visible() || !o->Selected()) continue;
        // The old rectangle must be read before the move, as both places need repainting.
        const Rect before = o->GetRect();
        o->SetPosition(static_cast<std::int32_t>(std::int64_t{o->X()} + dx),
                       static_cast<std::int32_t>(std::int64_t{o->Y()} + dy));
        if (observer_) {
            observer_->InvalidateCanvasRect(before);
            observer_->InvalidateCanvasRect(o->GetRect());
        }
    }
}

void CPicture::NameAllObjects() {
    if (!namer_) return;
    // An object without a buffer uses up no number.
    for (const auto& o : objects)
        if (o->Buffer()) o->Buffer()->SetName(namer_->NextObjectName());
}

void CPicture::ShowFirstObject() {
    // The head is the rearmost object; an empty list is left alone.
    if (CImageObject* head = objects.Head()) head->SetVisible(true);
}

}  // namespace mirabel
