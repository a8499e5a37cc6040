/*
 * Undoes and redoes pixel changes by trading blocks between an action and the buffers it recorded.
 * Recording stores a buffer with its previous block, and each exchange puts the stored block in
 * the buffer and keeps the one that comes out. The same code therefore serves undo and redo, and
 * no pixels are copied. The actions differ in how many buffers they hold and in whether they also
 * restore positions and selection.
 */
#include "undo/image_actions.h"

#include <array>
#include <string_view>

namespace mirabel {
namespace {

// SetDib hands back the block it replaces, so the entry holds the other state afterwards. An entry
// that never received a buffer is left alone.
void Swap(RecordedImage& r) {
    if (r.buffer) r.dib = r.buffer->SetDib(std::move(r.dib));
}

// The kind is the index into the table, so texts must stay in the order of the enum values. A
// value past the end gets the first text.
template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& texts, std::uint32_t kind) {
    return kind < N ? texts[kind] : texts[0];
}

}  // namespace

// With a null buffer nothing is stored, and the previous block is released on return.
void CImageReplaceAction::RecordImage(CPixelBuffer* buffer, DibPtr previous) {
    if (buffer) images_.push_back({RefPtr<CPixelBuffer>(buffer), std::move(previous)});
}

void CImageReplaceAction::RecordPosition(CImageObject* object, Point previous) {
    if (object) positions_.push_back({RefPtr<CImageObject>(object), previous});
}

std::string_view CImageReplaceAction::Text() const {
    static constexpr std::array<std::string_view, 6> kTexts{"trim Object(s)", "delete", "cut",
                                                            "paint line",     "flood",  "rotate"};
    return Pick(kTexts, static_cast<std::uint32_t>(kind_));
}

void CImageReplaceAction::Exchange(DocumentObserver& document) {
    // Has to come before the loops, which mark the affected buffers again one by one.
    document.Picture().ClearSelection();
    // The objects whose pixels or position change end up selected, and only those.
    for (RecordedImage& r : images_) {
        Swap(r);
        if (r.buffer) r.buffer->SetSelected(true);
    }
    for (Position& p : positions_) {
        // Read before SetPosition overwrites it. If (10, 20) was recorded and the object is now at
        // (40, 20), undo moves it to (10, 20) and keeps (40, 20) for redo.
        const Point current = p.object->Position();
        p.object->SetPosition(p.position.x, p.position.y);
        p.position = current;
        if (p.object->Buffer()) p.object->Buffer()->SetSelected(true);
    }
    document.RefreshObjectsPanel();
    document.RepaintView();
}

void CImageAction::RecordImage(CPixelBuffer* buffer, DibPtr previous) {
    // A set buffer doubles as the sign that recording is done, so a later call is ignored even for
    // a different buffer.
    if (!buffer || image_.buffer) return;
    image_ = {RefPtr<CPixelBuffer>(buffer), std::move(previous)};
}

std::string_view CImageAction::Text() const {
    static constexpr std::array<std::string_view, 2> kTexts{"erase", "flood"};
    return Pick(kTexts, static_cast<std::uint32_t>(kind_));
}

void CImageAction::Exchange(DocumentObserver& document) {
    // Does nothing to the pixels if no buffer was recorded. Unlike the multi-object replacement,
    // this leaves the selection as it is.
    Swap(image_);
    document.RepaintView();
    document.RefreshObjectsPanel();
}

void CPixelAction::RecordImage(CPixelBuffer* buffer, DibPtr previous) {
    if (buffer) images_.push_back({RefPtr<CPixelBuffer>(buffer), std::move(previous)});
}

std::string_view CPixelAction::Text() const {
    static constexpr std::array<std::string_view, 12> kTexts{"Negative",
                                                             "Gray",
                                                             "Mirror horizontally",
                                                             "Mirror vertically",
                                                             "Adjust red/green/blue",
                                                             "Adjust Hue/Saturation/Lightness",
                                                             "Adjust Brightness/Contrast",
                                                             "Blur",
                                                             "Gaussian Blur",
                                                             "Sharpness",
                                                             "Emboss",
                                                             "Sunspot"};
    return Pick(kTexts, static_cast<std::uint32_t>(kind_));
}

void CPixelAction::Exchange(DocumentObserver& document) {
    for (RecordedImage& r : images_) Swap(r);
    document.RepaintView();
    document.RefreshObjectsPanel();
}

}  // namespace mirabel
