/*
 * Each action here trades state with the document, so the same call serves an undo and the redo
 * after it. The selection and canvas actions swap their stored value with the current one, while
 * the move action turns its stored offset round before applying it.
 */
#include "undo/view_actions.h"

#include <array>
#include <limits>
#include <string_view>
#include <utility>

namespace mirabel {
namespace {

// The smallest 32-bit value has no positive counterpart and negating it would overflow, so
// -2147483648 becomes 2147483647.
std::int32_t Negated(std::int32_t v) {
    return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                         : -v;
}

}  // namespace

std::string_view CSelectionAction::Text() const {
    static constexpr std::array<std::string_view, 7> kTexts{"Rectangular Selection",
                                                            "Elliptic Selection",
                                                            "Lasso Selection",
                                                            "Magic Wand Selection",
                                                            "Select All",
                                                            "Unselect All",
                                                            "Invert"};
    const auto i = static_cast<std::size_t>(kind_);
    return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

void CSelectionAction::Exchange(DocumentObserver& document) {
    region = document.ExchangeSelectedArea(std::move(region));
}

void CMoveSelectionAction::MoveBack() {
    dx = Negated(dx);
    dy = Negated(dy);
    if (document_) document_->OffsetSelectedArea(dx, dy);
}

void CCanvasSizeAction::Exchange(DocumentObserver& document) {
    CPicture& picture = document.Picture();
    std::swap(picture.canvasWidth, width);
    std::swap(picture.canvasHeight, height);
    // Told after both swaps, so that a layout made in response reads the new width and height.
    document.CanvasSizeChanged();
}

}  // namespace mirabel
