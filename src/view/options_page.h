// The tool option pages of the options panel. A tool names the page it shows; the numbers are
// the pages' places in the panel and stay as they are.
#pragma once

namespace mirabel {

enum class OptionsPage : int {
    None = 0,
    Layout = 1,
    Selection = 2,
    FirstPen = 3,
    SecondPen = 4,
    Shape = 5,
    PickColor = 6,
    FloodFill = 7,
};

inline constexpr int kOptionsPageCount = 7;

// A page and the parameter it receives: whether the selection page offers the similarity
// field, whether the shape page offers the corner radius.
struct OptionsPageRequest {
    OptionsPage page = OptionsPage::None;
    int parameter = 0;
};

}  // namespace mirabel
