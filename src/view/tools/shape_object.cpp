/*
 * Builds the image for a finished shape gesture and puts it into the picture. Both builders
 * rasterise the shape and pass it to Coloured, which adds the colours and keeps the position. An
 * empty optional means a shape without pixels and std::bad_alloc means memory ran out, so a caller
 * can ignore the first and report the second. AddShapeObject then takes over the image and changes
 * the object list.
 */
#include "view/tools/shape_object.h"

#include <algorithm>
#include <new>

#include "effects/shape_raster.h"
#include "model/naming.h"
#include "platform/settings/settings.h"
#include "undo/list_actions.h"

namespace mirabel {
namespace {

std::optional<ShapeObjectImage> Coloured(const std::optional<ShapeImage>& shape,
                                         const AppSettings& settings, ToolColors colors) {
    if (!shape) return std::nullopt;
    // The mode is clamped before it is narrowed to 16 bits, so a negative setting becomes 0
    // instead of wrapping to a large number.
    const ShapeColours record{colors.foreground, colors.background,
                              static_cast<std::uint16_t>(std::clamp(settings.FillShapeMode, 0, 5)),
                              0};
    DibPtr dib = ColourShapeImage(*shape, record);
    if (!dib) throw std::bad_alloc();  // the shape has pixels: only memory can be missing
    return ShapeObjectImage{std::move(dib), shape->position};
}

}  // namespace

std::optional<ShapeObjectImage> BuildShapeObjectImage(ShapeKind kind, Point a, Point b,
                                                      const AppSettings& settings,
                                                      ToolColors colors) {
    // The two points may come in any order, so the coordinates are sorted to keep the sides from
    // going negative. With sides of 100 and 45 and a RoundRadius of 25 the corner below is 25 * 45
    // / 50 = 22; the product is taken in 64 bits so that a long side cannot overflow it.
    const Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The corner size in fiftieths of the shorter side, truncated; passed for the ellipse too.
    const std::int64_t corner = std::int64_t{std::clamp(settings.RoundRadius, 0, 50)} *
                                std::min(rect.Width(), rect.Height()) / 50;
    const auto c = static_cast<std::int32_t>(corner);
    return Coloured(PaintShapeOnPic(rect, settings.PaintShapeWidth, kind == ShapeKind::Ellipse,
                                    settings.FillInsideShape != 0, {c, c}),
                    settings, colors);
}

std::optional<ShapeObjectImage> BuildPolygonObjectImage(const std::vector<Point>& vertices,
                                                        const AppSettings& settings,
                                                        ToolColors colors) {
    return Coloured(PaintPolygonOnPic(vertices.data(), vertices.size(), settings.PaintShapeWidth,
                                      settings.FillInsideShape != 0),
                    settings, colors);
}

void AddShapeObject(ToolContext& context, ShapeKind kind, ShapeObjectImage image) {
    CPicture* picture = context.picture();
    if (!picture || !image.dib) return;
    const ObjectListKind listKind = kind == ShapeKind::Rectangle ? ObjectListKind::PaintRectangle
                                    : kind == ShapeKind::Ellipse ? ObjectListKind::PaintEllipse
                                                                 : ObjectListKind::PaintPolygon;
    auto action = std::make_unique<CObjectListAction>(listKind);
    // Taken before AddTail, so that the action holds the list without the new object.
    action->Snapshot(picture->objects);
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(image.dib));
    if (ObjectNamer* namer = picture->Namer()) buffer->SetName(namer->NextObjectName());
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(image.position.x, image.position.y);
    object->SetVisible(true);
    const AppSettings* settings = context.settings();
    // The clamp keeps 256 from wrapping to 0 in the 8-bit value; without settings the transparency
    // is 0.
    object->SetTransparency(
        static_cast<std::uint8_t>(settings ? std::clamp(settings->ShapeOpacity, 0, 255) : 0));
    // Everything that allocates comes before the selection changes.
    picture->objects.AddTail(object.get());
    // The new object is already in the list, so its buffer is selected after the clearing; the
    // other order would deselect it too.
    picture->ClearSelection();
    buffer->SetSelected(true);
    context.RecordAction(std::move(action));
    context.ObjectListChanged();
}

}  // namespace mirabel
