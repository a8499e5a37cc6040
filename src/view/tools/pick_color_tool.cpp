/*
 * Finds the colour seen at a canvas point by walking the object list from its end, the frontmost
 * object, and laying each further object under what has been gathered. Moving only shows the
 * sample, while Pick stores it as a tool colour.
 */
#include "view/tools/pick_color_tool.h"

#include "model/composite.h"

namespace mirabel {

namespace {

bool OnCanvas(const CPicture& picture, Point p) {
    return p.x >= 0 && p.y >= 0 && p.x < picture.canvasWidth && p.y < picture.canvasHeight;
}

}  // namespace

std::uint32_t SamplePictureColor(const CPicture& picture, Point p) {
    std::uint32_t gathered = 0;
    bool first = true;
    for (auto it = picture.objects.rbegin(); it != picture.objects.rend(); ++it) {
        const CImageObject& object = **it;
        if (!object.Visible() || !object.Buffer() || !object.Buffer()->Dib()) continue;
        const ConstDib32View v = ConstView32(object.Buffer()->Dib());
        const std::int64_t x = std::int64_t{p.x} - object.X(), y = std::int64_t{p.y} - object.Y();
        std::uint32_t px = 0;
        if (x >= 0 && y >= 0 && x < v.width && y < v.height)
            px = v.Row(static_cast<std::int32_t>(y))[x];
        const std::uint32_t a = AlphaOf(px), t = object.Transparency();
        // Transparency is subtracted from alpha and stops at zero: alpha 200 with transparency 50
        // leaves 150, and 40 with 50 leaves 0.
        px = (px & 0x00FFFFFFu) | ((a > t ? a - t : 0) << 24);
        // The gathered colour lies above every further object.
        gathered = first ? px : OverExact(px, gathered);
        first = false;
        // Nothing below an opaque result can show through.
        if (AlphaOf(gathered) == 255) break;
    }
    return gathered;
}

void PickColorTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    const CPicture* picture = context.picture();
    if (!picture || !OnCanvas(*picture, event.picture)) return;
    context.ShowSampledColor(SamplePictureColor(*picture, event.picture));
}

void PickColorTool::Pick(ToolContext& context, Point p, bool foreground) {
    const CPicture* picture = context.picture();
    if (!picture || !OnCanvas(*picture, p)) return;
    const std::uint32_t px = SamplePictureColor(*picture, p);
    if (AlphaOf(px) == 0) return;
    // Red and blue change places and the alpha is dropped: 0xFF102030 becomes 0x00302010.
    const std::uint32_t colorRef = ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
    context.SetToolColor(foreground, colorRef);
}

}  // namespace mirabel
