// The view's opaque checkerboard against the model's FillCheckerboard for any phase.
#include <gtest/gtest.h>

#include "dib/dib.h"
#include "view/picture_render.h"

namespace mirabel {
namespace {

TEST(OpaqueCheckerboard, MatchesTheModelsCheckerboardWithFullAlpha) {
    // The phases cover zero, offsets inside a square, whole multiples of 8 and negative values,
    // where a plain remainder would turn negative.
    for (Point phase :
         {Point{0, 0}, Point{5, 3}, Point{8, 16}, Point{-3, -9}, Point{-8, 7}, Point{1000, 13}}) {
        // None of these sizes is a multiple of 8, so rows and columns end in partial squares.
        for (auto [w, h] : {std::pair{1, 1}, {7, 30}, {33, 17}}) {
            DibPtr ours = CreateDib(w, h, 32, 0);
            DibPtr model = CreateDib(w, h, 32, 0);
            FillOpaqueCheckerboard(ours.get(), phase);
            FillCheckerboard(model.get(), 255, 255, 255, 212, 212, 212, phase.x, phase.y);
            // Only the colours must agree, so the comparison forces the model's alpha byte to 255.
            const ConstDib32View a = ConstView32(ours.get()), b = ConstView32(model.get());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(a.Row(y)[x], b.Row(y)[x] | 0xFF000000u)
                        << "phase " << phase.x << "," << phase.y << " at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace mirabel
