// The view's tool modes, one for each tool command.
#pragma once

namespace mirabel {

enum class ToolMode : int {
    Default = 0,
    RectSelect = 1,
    EllipseSelect = 2,
    LassoSelect = 3,
    MagicWand = 4,
    Text = 5,
    Pencil = 6,
    Erase = 7,
    FloodFill = 8,
    PickColor = 9,
    RectangleShape = 10,
    EllipseShape = 11,
    PolygonShape = 12,
};

}  // namespace mirabel
