// The size arithmetic of the object properties dialog, free of any window: the Width and Height
// fields in pixels or in percent of the object's size when the dialog opened, their limits, and
// how a new value in one field moves the other. Divisions truncate toward zero.
#pragma once

namespace mirabel {

enum class SizeUnit { Percentage = 0, Pixels = 1 };

struct SizeField {
    int minimum = 1;
    int maximum = 1;
    int value = 1;
};

class PropertiesSizing {
public:
    // An image of w0 x h0 (both at least 1); starts in pixels with the ratio preserved.
    PropertiesSizing(int w0, int h0);

    SizeUnit unit() const { return unit_; }
    // Converts both fields to the new unit; the pixel size stays.
    void SetUnit(SizeUnit unit);
    bool preserveRatio() const { return preserveRatio_; }
    void SetPreserveRatio(bool on) { preserveRatio_ = on; }

    // The fields as shown, in the current unit.
    const SizeField& widthField() const { return width_; }
    const SizeField& heightField() const { return height_; }
    // A field takes a value (clamped to its range) and the pixel size follows.
    void SetWidth(int v);
    void SetHeight(int v);

    // The size the image is scaled to.
    int width() const { return widthPx_; }
    int height() const { return heightPx_; }
    bool IsInitialSize() const { return widthPx_ == w0_ && heightPx_ == h0_; }

private:
    void Set(bool isWidth, int v);
    void ShowFields();

    int w0_, h0_;
    SizeUnit unit_ = SizeUnit::Pixels;
    bool preserveRatio_ = true;
    int widthPx_, heightPx_;
    SizeField width_, height_;
};

}  // namespace mirabel
