// Colour of TIFF samples: one stored row of grey, palette, RGB, CMYK or CIELab samples at 1 to 16
// bits, with or without alpha (associated or not), into 8-bit palette indices or blue, green,
// red (and alpha) bytes. Associated alpha is removed at the samples' own precision, so that
// 16-bit colour under a low alpha keeps its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirabel::codec {

enum class TiffModel { Grey, Palette, Rgb, Cmyk, CieLab, IccLab };

struct TiffColourFormat {
    TiffModel model = TiffModel::Grey;
    unsigned bits = 8;                   // per sample, 1 to 16
    bool minIsWhite = false;             // grey: 0 is white
    bool alpha = false;                  // one alpha sample follows the colour samples
    bool associated = false;             // colour premultiplied by that alpha
    bool indexed = false;                // the output is one palette index per pixel
    std::vector<std::uint8_t> map;       // palette: blue, green, red for each of 2^bits entries
    double white[2] = {0.3457, 0.3585};  // Lab: chromaticity of the white point (D50 unless set)
};

// Colour samples per pixel of a model (1, 3 or 4).
int ColourSamples(TiffModel model);

class TiffColour {
public:
    explicit TiffColour(TiffColourFormat format);

    // Bytes per output pixel: 1 (indexed), 3 or 4 (alpha).
    int OutBytes() const { return format_.indexed ? 1 : format_.alpha ? 4 : 3; }

    // Converts `count` pixels. Pixel x's colour samples are at data[x * stride + offsets[i]],
    // its alpha at data[x * stride + offsets[colour samples]].
    void Convert(const std::uint8_t* data, std::size_t stride, const int* offsets,
                 std::uint32_t count, std::uint8_t* out) const;
    void Convert(const std::uint16_t* data, std::size_t stride, const int* offsets,
                 std::uint32_t count, std::uint8_t* out) const;

private:
    void LabMatrix();
    template <typename T>
    void Run(const T* data, std::size_t stride, const int* offsets, std::uint32_t count,
             std::uint8_t* out) const;
    template <typename T>
    void Lab(const T* data, std::size_t stride, const int* offsets, std::uint32_t count,
             std::uint8_t* out) const;

    TiffColourFormat format_;
    unsigned max_;
    std::vector<std::uint8_t> ink8_;    // CMYK up to 8 bits: [black][ink] -> channel byte
    std::vector<std::uint8_t> scale_;   // sample value -> 8 bits, rounded
    std::vector<std::uint8_t> encode_;  // linear light in kLinearSteps steps -> sRGB byte
    double white_[3] = {};              // Lab: XYZ of the white point
    double toRgb_[3][3] = {};           // Lab: XYZ to linear sRGB, adapted to D65
};

}  // namespace mirabel::codec
