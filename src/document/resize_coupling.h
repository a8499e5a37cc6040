// The arithmetic of the Resize Image dialog, free of any window: the limits of its four boxes
// and how a new value in one box moves the others. Integer arithmetic, divisions truncating.
#pragma once

namespace mirabel {

struct ResizeBox {
    int minimum = 1;
    int maximum = 1;
    int value = 1;
};

enum class ResizeField { WidthPixels, HeightPixels, WidthPercent, HeightPercent };

class ResizeCoupling {
public:
    // A canvas of w0 x h0 (both at least 1): pixels start at the canvas size, percent at 100.
    ResizeCoupling(int w0, int h0, bool keepRatio);

    const ResizeBox& Box(ResizeField field) const;
    bool keepRatio() const { return keepRatio_; }
    void SetKeepRatio(bool on) { keepRatio_ = on; }

    // The box takes v (clamped to its range) and the coupled boxes follow.
    void SetValue(ResizeField field, int v);

    int width() const { return widthPx_.value; }
    int height() const { return heightPx_.value; }

private:
    ResizeBox& BoxRef(ResizeField field);

    int w0_, h0_;
    bool keepRatio_;
    ResizeBox widthPx_, heightPx_, widthPct_, heightPct_;
};

}  // namespace mirabel
