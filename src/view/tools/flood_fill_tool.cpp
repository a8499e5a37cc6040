/*
 * Pours a colour from one clicked canvas point into one object and records the change for undo.
 * Fill picks the object, reads the settings and looks at the alpha of the pixel under the click.
 * Above zero, FloodFillColor changes the object's own image in place, so the undo copy is taken
 * first. At zero, TransparentFill works on a canvas-sized image and swaps a merged result into the
 * object. Both ways clip to the selected area through SelectedAreaRects.
 */
#include "view/tools/flood_fill_tool.h"

#include <new>

#include "effects/flood_fill.h"
#include "model/composite.h"
#include "platform/services/ui_services.h"
#include "platform/settings/settings.h"
#include "undo/image_actions.h"
#include "view/tools/selected_area_rects.h"

namespace mirabel {

namespace {

void Tell(ToolContext& context, const char* text) {
    if (UiServices* ui = context.ui())
        ui->MessageBox(text, "", MessageIcon::Warning, MessageButtons::Ok);
}

struct FloodSettings {
    std::int32_t similarity = 32;
    bool connected = true;
    std::uint8_t alpha = 255;
    bool transparent = true;
};

FloodSettings Read(const AppSettings* s) {
    FloodSettings f;
    if (!s) return f;
    f.similarity = s->FloodSimilarity;
    f.connected = s->FloodAdjacentArea != 0;
    // The setting counts the other way round from alpha: 0 gives a fill alpha of 255, 200 gives
    // 55. Clamping first keeps the result inside the byte.
    f.alpha = static_cast<std::uint8_t>(255 - std::clamp(s->FloodOpacity, 0, 255));
    f.transparent = s->FloodTransparence != 0;
    return f;
}

// Fills the transparent pixels on a canvas-sized work image that holds the object's pixels, so
// that the fill can reach past the object; the object then takes the merge of both.
void TransparentFill(ToolContext& context, const CPicture& picture, CImageObject& target, Point p,
                     std::uint32_t color, const FloodSettings& f) {
    CPixelBuffer* buffer = target.Buffer();
    // Starts as a full copy and ends up showing just the pixels that lie off the canvas, since the
    // loop clears the alpha of each pixel it moves to work. The object itself stays untouched
    // until SetDib, so an early return leaves it as it was.
    DibPtr remaining = CopyDib(buffer->Dib());
    DibPtr work = CreateTransparentDib(picture.canvasWidth, picture.canvasHeight);
    if (!remaining || !work) return;
    const Dib32View from = View32(remaining.get());
    const Dib32View to = View32(work.get());
    const Point pos = target.Position();
    for (std::int32_t y = 0; y < from.height; ++y) {
        const std::int64_t cy = std::int64_t{pos.y} + y;
        if (cy < 0 || cy >= to.height) continue;
        std::uint32_t* row = from.Row(y);
        std::uint32_t* out = to.Row(static_cast<std::int32_t>(cy));
        for (std::int32_t x = 0; x < from.width; ++x) {
            const std::int64_t cx = std::int64_t{pos.x} + x;
            if (cx < 0 || cx >= to.width || AlphaOf(row[x]) == 0) continue;
            out[cx] = row[x];
            row[x] &= 0x00FFFFFFu;
        }
    }
    AreaRects rects;
    // The work image is already in canvas coordinates, so the click point and the selected area go
    // in without a shift.
    FloodFillTransparent(work.get(), p, f.connected, color, f.alpha,
                         SelectedAreaRects(context, {}, rects));
    const Margins m = FindTransparentMargins(work.get());
    if (m.left >= to.width || m.top >= to.height) return;  // nothing to show: nothing changes
    DibPtr cut = CropDib(work.get(), m.left, m.top, m.right, m.bottom);
    if (!cut) return;
    MergedImage merged = MergeTwo(remaining.get(), pos, 0, cut.get(), {m.left, m.top}, 0);
    if (!merged.dib) return;
    // With the position unchanged, restoring the image alone undoes the fill. If the merged image
    // starts elsewhere, the object moves too, and its old position has to be recorded with the
    // image.
    if (merged.position == pos) {
        auto action = std::make_unique<CImageAction>(ImageKind::Flood);
        action->RecordImage(buffer, buffer->SetDib(std::move(merged.dib)));
        context.RecordAction(std::move(action));
    } else {
        auto action = std::make_unique<CImageReplaceAction>(ImageReplaceKind::Flood);
        action->RecordPosition(&target, pos);
        action->RecordImage(buffer, buffer->SetDib(std::move(merged.dib)));
        target.SetPosition(merged.position.x, merged.position.y);
        context.RecordAction(std::move(action));
    }
}

}  // namespace

void FloodFillTool::Fill(ToolContext& context, Point p, std::uint32_t color) {
    CPicture* picture = context.picture();
    if (!picture) return;
    if (p.x < 0 || p.y < 0 || p.x >= picture->canvasWidth || p.y >= picture->canvasHeight) return;
    if (picture->CountVisible() == 0) return Tell(context, kFloodNoObject);
    const SelectionRegion* area = context.selectedArea();
    if (area && !area->IsEmpty() && !area->Contains(p)) return Tell(context, kFloodOutsideArea);
    // A selected object under the click wins over an unselected one, and a click on no object
    // falls back to the frontmost visible one.
    CImageObject* target = picture->HitTestSelected(p);
    if (!target) target = picture->HitTestVisible(p);
    if (!target) target = picture->FrontmostVisible();
    if (!target || !target->Buffer() || !target->Buffer()->Dib()) return;
    if (!target->Selected()) {
        picture->ClearSelection();
        target->Buffer()->SetSelected(true);
        context.ObjectSelectionChanged();
    }
    const FloodSettings f = Read(context.settings());
    CPixelBuffer* buffer = target->Buffer();
    const Point seed{p.x - target->X(), p.y - target->Y()};
    const ConstDib32View image = ConstView32(buffer->Dib());
    // The fallback object need not lie under the click: with the object at (50, 40), a click at
    // (20, 45) gives the seed (-30, 5), which is outside the image and counts as transparent.
    const std::uint32_t seedPixel = image.Contains(seed.x, seed.y) ? image.Row(seed.y)[seed.x] : 0;
    if (AlphaOf(seedPixel) == 0) {
        if (!f.transparent) return Tell(context, kFloodTransparentRefused);
        try {
            TransparentFill(context, *picture, *target, p, color, f);
        } catch (const std::bad_alloc&) {
            // Out of memory before the object changed: nothing is recorded.
        }
    } else {
        DibPtr before = CopyDib(buffer->Dib());
        if (!before) return;  // no room for the undo copy: nothing changes
        auto action = std::make_unique<CImageAction>(ImageKind::Flood);
        action->RecordImage(buffer, std::move(before));
        context.RecordAction(std::move(action));
        AreaRects rects;
        try {
            FloodFillColor(buffer->Dib(), seed, f.similarity, f.connected, color, f.alpha,
                           SelectedAreaRects(context, target->Position(), rects));
        } catch (const std::bad_alloc&) {
            // Out of memory part way: what was filled stays, the step is already recorded.
        }
    }
    context.RepaintAll();
    context.ObjectRowsChanged();
}

}  // namespace mirabel
