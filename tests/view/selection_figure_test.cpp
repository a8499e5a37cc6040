// The outline figure against its definition written with region operations: the pixels of the
// zoomed region that have a 4-neighbour outside it, inside the clip, dashed along the
// diagonals; compared pixel for pixel on random areas at every kind of zoom and clip.
#include <gtest/gtest.h>

#include <random>

#include "view/selection_figure.h"

namespace mirabel {
namespace {

// Shifting the region by one pixel in each direction and intersecting leaves the pixels whose four
// neighbours all belong to it; subtracting those leaves the edge.
QRegion ReferenceEdge(const SelectionRegion& region, int zoom, std::optional<QRect> clip) {
    QRegion z = ZoomRegion(region, zoom).ToQRegion();
    // The margin of one pixel keeps the true neighbours of pixels on the clip's border. Cutting at
    // the clip itself would turn its border into a false edge wherever the region runs on past it.
    if (clip) z = z.intersected(clip->adjusted(-1, -1, 1, 1));
    const QRegion inner = z.intersected(z.translated(1, 0))
                              .intersected(z.translated(-1, 0))
                              .intersected(z.translated(0, 1))
                              .intersected(z.translated(0, -1));
    QRegion edge = z.subtracted(inner);
    // Drops the margin again, along with the false edge that the cut above made there.
    if (clip) edge = edge.intersected(*clip);
    return edge;
}

SelectionRegion RandomArea(std::mt19937& rng) {
    SelectionRegion area;
    const int shapes = 1 + int(rng() % 5);
    for (int i = 0; i < shapes; ++i) {
        const int l = int(rng() % 60) - 10, t = int(rng() % 50) - 10;
        const Rect r{l, t, l + 1 + int(rng() % 30), t + 1 + int(rng() % 30)};
        const SelectionRegion s =
            rng() % 2 ? SelectionRegion::FromRect(r) : SelectionRegion::FromEllipse(r);
        // One shape in four is taken away instead of added, which makes holes and notches. If the
        // first one is subtracted the area is still empty, so the result can be empty too.
        area = rng() % 4 == 0 ? area.Subtracted(s) : area.United(s);
    }
    return area;
}

TEST(SelectionFigure, MatchesTheRegionDefinitionAtEveryZoomAndClip) {
    std::mt19937 rng(17);
    const std::uint32_t colour = 0x00336699;  // 0x00BBGGRR
    // The same colour in 0xAARRGGBB order with the alpha 0x80 passed below: red 0x99, green 0x66,
    // blue 0x33.
    const std::uint32_t light = 0x80996633;
    int built = 0;
    for (int round = 0; round < 300; ++round) {
        const SelectionRegion area = RandomArea(rng);
        const int zooms[] = {1, 2, 3, 4, 8, -2, -3, -4};
        const int zoom = zooms[rng() % 8];
        std::optional<QRect> clip;
        if (rng() % 2)
            clip = QRect(int(rng() % 80) - 20, int(rng() % 80) - 20, 1 + int(rng() % 90),
                         1 + int(rng() % 90));
        std::optional<Rect> clipRect;
        // Rect's right and bottom are exclusive: x = 5 with width 10 gives 15, where
        // QRect::right() would give 14.
        if (clip)
            clipRect =
                Rect{clip->x(), clip->y(), clip->x() + clip->width(), clip->y() + clip->height()};
        const SelectionFigure f = CreateFigureDIB(area, zoom, colour, 0x80, clipRect);
        const QRegion edge = ReferenceEdge(area, zoom, clip);
        if (edge.isEmpty()) {
            EXPECT_EQ(f.image, nullptr) << round;
            continue;
        }
        ASSERT_NE(f.image, nullptr) << round;
        ++built;
        const QRect box = edge.boundingRect();
        ASSERT_EQ(f.origin, (Point{box.x(), box.y()})) << round;
        const ConstDib32View image = ConstView32(f.image.get());
        const ConstDib32View mask = ConstView32(f.mask.get());
        ASSERT_EQ(image.width, box.width()) << round;
        ASSERT_EQ(image.height, box.height()) << round;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                const int wx = box.x() + x, wy = box.y() + y;
                const bool on = edge.contains(QPoint(wx, wy));
                // Sums 0 to 3 are dark, 4 to 7 light, and so on. The sum uses zoomed picture
                // coordinates, not box ones, so the dashes keep their place when a clip moves the
                // box.
                const std::uint32_t want =
                    on ? (((wx + wy) & 4) ? light : 0x80000000u) : 0xFF000000u;
                ASSERT_EQ(image.Row(y)[x], want) << round << " at " << wx << "," << wy;
                ASSERT_EQ(mask.Row(y)[x], on ? 0xFF000000u : 0xFFFFFFFFu) << round;
            }
    }
    // Rounds with an empty edge skip the pixel checks, so this makes sure that enough rounds
    // reached them.
    EXPECT_GT(built, 100);
}

}  // namespace
}  // namespace mirabel
