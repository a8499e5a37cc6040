/*
 * Clears or copies the pixels of visible, selected objects that lie inside a selection area. Areas
 * and object rectangles are in canvas coordinates, while pixel rows are addressed from the
 * object's own corner; ForEachRunInside translates between the two. Clearing prepares all new
 * images first and then swaps them in, recording the old state in the action. Copying gives either
 * one item per object or a single image merged in list order. Running out of memory throws
 * std::bad_alloc.
 */
#include "document/area_operations.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/composite.h"

namespace mirabel {
namespace {

bool Takes(const CImageObject& object) { return object.Visible() && object.Selected(); }

// Calls f(x0, x1, y) in object pixels for every run of the object's pixels inside the area.
template <typename F>
void ForEachRunInside(const CImageObject& object, const SelectionRegion& area, const Rect& within,
                      F f) {
    // The rectangle within must lie inside the object, or the runs would leave its pixel rows. For
    // an object at (10, 20) and an area of x 12 to 15, y 21 to 23, the calls are f(2, 5, 1) and
    // f(2, 5, 2).
    const Rect rect = object.GetRect();
    for (const Rect& r : area.Rects()) {
        const Rect part = r.Intersect(within);
        if (part.IsEmpty()) continue;
        for (std::int64_t y = part.top; y < part.bottom; ++y)
            f(static_cast<std::int32_t>(part.left - rect.left),
              static_cast<std::int32_t>(part.right - rect.left),
              static_cast<std::int32_t>(y - rect.top));
    }
}

// The object's pixels inside the area, over the intersection of the object and the area's
// bounding box; null when they do not meet.
DibPtr CutOut(const CImageObject& object, const SelectionRegion& area, Point* at) {
    // Callers must have checked that the object has a buffer. Only bounding boxes are compared
    // here, so an area with a gap where the object lies gives a fully transparent image, not null.
    const Rect rect = object.GetRect();
    const Rect box = rect.Intersect(area.Bounds());
    if (box.IsEmpty()) return nullptr;
    DibPtr out = CreateTransparentDib(static_cast<std::int32_t>(box.Width()),
                                      static_cast<std::int32_t>(box.Height()));
    if (!out) throw std::bad_alloc();
    const ConstDib32View src = ConstView32(object.Buffer()->Dib());
    const Dib32View dst = View32(out.get());
    // Runs count from the object's corner, but the output starts at the box: with the object at x
    // 10 and the box at 12, dx is 2 and object column 2 lands in column 0.
    const auto dx = static_cast<std::int32_t>(box.left - rect.left);
    const auto dy = static_cast<std::int32_t>(box.top - rect.top);
    ForEachRunInside(object, area, box, [&](std::int32_t x0, std::int32_t x1, std::int32_t y) {
        std::memcpy(dst.Row(y - dy) + (x0 - dx), src.Row(y) + x0, std::size_t{4} * (x1 - x0));
    });
    if (at) *at = {static_cast<std::int32_t>(box.left), static_cast<std::int32_t>(box.top)};
    return out;
}

}  // namespace

bool ClearSelectedArea(CPicture& picture, const SelectionRegion& area,
                       CImageReplaceAction& action) {
    const Rect bounds = area.Bounds();
    struct Change {
        CImageObject* object;
        DibPtr pixels;
        Point position;
    };
    // Every new image is made before any object changes, so that running out of memory
    // leaves the picture as it was.
    std::vector<Change> changes;
    for (const RefPtr<CImageObject>& object : picture.objects) {
        if (!Takes(*object) || !object->Buffer()) continue;
        const Rect box = object->GetRect().Intersect(bounds);
        if (box.IsEmpty()) continue;
        // Works on a copy, since the object must stay unchanged until every image is ready.
        DibPtr pixels = CopyDib(object->Buffer()->Dib());
        if (!pixels) throw std::bad_alloc();
        const Dib32View view = View32(pixels.get());
        ForEachRunInside(*object, area, box, [&](std::int32_t x0, std::int32_t x1, std::int32_t y) {
            std::uint32_t* row = view.Row(y);
            // Only the alpha is cleared; the colour bits stay.
            for (std::int32_t x = x0; x < x1; ++x) row[x] &= 0x00FFFFFFu;
        });
        const Margins m = FindTransparentMargins(pixels.get());
        Point position = object->Position();
        // An image with nothing left keeps its full size, because cropping would leave no pixels:
        // margins of 4 and 6 on a width of 10 add up to all of it.
        const bool allClear = m.left + m.right >= view.width || m.top + m.bottom >= view.height;
        if (!allClear && (m.left > 0 || m.top > 0 || m.right > 0 || m.bottom > 0)) {
            pixels = CropDib(pixels.get(), m.left, m.top, m.right, m.bottom);
            if (!pixels) throw std::bad_alloc();
            // Moving by the cropped margin keeps the remaining pixels in place: cropping 3 columns
            // on the left takes x from 10 to 13.
            position = {position.x + m.left, position.y + m.top};
        }
        changes.push_back({object.get(), std::move(pixels), position});
    }
    for (Change& c : changes) {
        CPixelBuffer& buffer = *c.object->Buffer();
        // The old position must be recorded before SetPosition overwrites it, and the block that
        // SetDib returns goes to the action.
        action.RecordPosition(c.object, c.object->Position());
        action.RecordImage(&buffer, buffer.SetDib(std::move(c.pixels)));
        c.object->SetPosition(c.position.x, c.position.y);
    }
    return !changes.empty();
}

std::vector<ClipboardItem> CopySelectedArea(const CPicture& picture, const SelectionRegion* area) {
    std::vector<ClipboardItem> items;
    for (const RefPtr<CImageObject>& object : picture.objects) {
        if (!Takes(*object) || !object->Buffer()) continue;
        // Null means two things: from CutOut that the object misses the area and is skipped, from
        // CopyDib that memory ran out. Without an area whole objects are copied, even parts beyond
        // the canvas.
        DibPtr pixels = area ? CutOut(*object, *area, nullptr) : CopyDib(object->Buffer()->Dib());
        if (!area && !pixels) throw std::bad_alloc();
        if (pixels) items.push_back({std::move(pixels), object->Transparency()});
    }
    return items;
}

std::optional<ClipboardItem> CopyMergedArea(const CPicture& picture, const SelectionRegion* area) {
    // Without an area the merge is limited to the canvas, unlike CopySelectedArea.
    const SelectionRegion canvas =
        SelectionRegion::FromRect({0, 0, picture.canvasWidth, picture.canvasHeight});
    const SelectionRegion& region = area ? *area : canvas;
    std::optional<ClipboardItem> merged;
    Point mergedAt;
    for (const RefPtr<CImageObject>& object : picture.objects) {
        if (!Takes(*object) || !object->Buffer()) continue;
        Point at;
        DibPtr piece = CutOut(*object, region, &at);
        if (!piece) continue;
        // The first piece is kept as it is, with its own transparency, because that must still
        // count when a second piece is merged over it.
        if (!merged) {
            merged = ClipboardItem{std::move(piece), object->Transparency()};
            mergedAt = at;
            continue;
        }
        // After the first merge the accumulated image's transparency counts as 0.
        MergedImage m = MergeTwo(merged->dib.get(), mergedAt, merged->transparency, piece.get(), at,
                                 object->Transparency());
        if (!m.dib) throw std::bad_alloc();
        merged = ClipboardItem{std::move(m.dib), 0};
        // The merged image may start at another corner than either piece, so the next merge needs
        // its new position.
        mergedAt = m.position;
    }
    // The single image goes out with transparency 0 in every case.
    if (merged) merged->transparency = 0;
    return merged;
}

}  // namespace mirabel
