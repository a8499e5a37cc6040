/*
 * Maps RGBA pixels onto a palette with dithering. RemapDithered builds one NearestColour table
 * from the palette and hands bands of rows to ParallelRows. RemapBand then walks its rows, looks
 * up the entry nearest to each pixel plus its carried error, writes that index and passes the
 * remaining error to neighbouring pixels. The table is constant once built, and a band has its own
 * error buffers and output rows, so bands can run at the same time without locks.
 */
#include "platform/transform/palette_remap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/threads/parallel_rows.h"

namespace mirabel {

namespace {

constexpr std::int32_t kBandRows = 64;

// The colour cube cut into 16 x 16 x 16 cells, each with the palette entries that can be the
// nearest for some colour inside it (every entry whose nearest point of the cell is no farther
// than the best entry's farthest point), so that a pixel is compared with a handful of entries.
class NearestColour {
public:
    NearestColour(const PaletteColour* palette, int count) : palette_(palette, palette + count) {
        for (int cell = 0; cell < kCells * kCells * kCells; ++cell) {
            const int lo[3] = {(cell / (kCells * kCells)) * kCell, (cell / kCells % kCells) * kCell,
                               (cell % kCells) * kCell};
            auto channels = [](const PaletteColour& p) {
                return std::array<int, 3>{p.r, p.g, p.b};
            };
            // Squared distance within which some entry is sure to lie, wherever in the cell the
            // colour is. In cell 0 an entry (0, 0, 0) gives 3 x 15 x 15 = 675; if that is the
            // smallest, (40, 0, 0) stays at 25 x 25 = 625 and (42, 0, 0) drops out at 27 x 27 =
            // 729.
            int bound = std::numeric_limits<int>::max();
            for (const PaletteColour& p : palette_) {
                const auto v = channels(p);
                int far = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d =
                        std::max(std::abs(v[c] - lo[c]), std::abs(v[c] - (lo[c] + kCell - 1)));
                    far += d * d;
                }
                bound = std::min(bound, far);
            }
            // The candidates of a cell run from its own start to the start of the next cell, which
            // is why the array has one element more than there are cells and is closed after the
            // loop.
            start_[std::size_t(cell)] = static_cast<std::uint32_t>(candidates_.size());
            for (int i = 0; i < count; ++i) {
                const auto v = channels(palette_[std::size_t(i)]);
                int near = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::max({0, lo[c] - v[c], v[c] - (lo[c] + kCell - 1)});
                    near += d * d;
                }
                // The entry that set the bound passes this test itself, so no cell is left empty
                // while the palette has entries. Indices are stored in a byte, so count must not
                // exceed 256.
                if (near <= bound) candidates_.push_back(std::uint8_t(i));
            }
        }
        start_.back() = static_cast<std::uint32_t>(candidates_.size());
    }

    // The entry nearest to (r, g, b), the first of equals.
    std::uint8_t Find(int r, int g, int b) const {
        // Must number the cells as the constructor does, red first, and needs channels within 0 to
        // 255. (200, 100, 30) gives 12, 6 and 1, hence cell (12 x 16 + 6) x 16 + 1 = 3169.
        const std::size_t cell = std::size_t(((r >> 4) * kCells + (g >> 4)) * kCells + (b >> 4));
        int best = std::numeric_limits<int>::max();
        std::uint8_t found = 0;
        for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
            const std::uint8_t i = candidates_[k];
            const PaletteColour& p = palette_[i];
            const int dr = p.r - r, dg = p.g - g, db = p.b - b;
            const int d = dr * dr + dg * dg + db * db;
            // Candidates are in ascending index order, so the strict comparison keeps the lowest
            // index on a tie.
            if (d < best) {
                best = d;
                found = i;
            }
        }
        return found;
    }
    const PaletteColour& Colour(std::uint8_t index) const { return palette_[index]; }

private:
    static constexpr int kCell = 16, kCells = 256 / kCell;
    std::vector<PaletteColour> palette_;
    std::vector<std::uint8_t> candidates_;
    std::array<std::uint32_t, kCells * kCells * kCells + 1> start_{};
};

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Rows [top, bottom) with serpentine Floyd-Steinberg; errors are kept in sixteenths.
void RemapBand(const std::uint8_t* rgba, std::int32_t width, std::int32_t top, std::int32_t bottom,
               const NearestColour& nearest, std::uint8_t* indices) {
    // Three channels per pixel, one pixel of margin on either side.
    std::vector<int> current(std::size_t(width + 2) * 3, 0), next(std::size_t(width + 2) * 3, 0);
    for (std::int32_t y = top; y < bottom; ++y) {
        // Direction counts from the top of the band, not of the picture, so a band depends on
        // nothing above it.
        const bool forward = ((y - top) & 1) == 0;
        const std::uint8_t* in = rgba + std::size_t(y) * std::size_t(width) * 4;
        std::uint8_t* out = indices + std::size_t(y) * std::size_t(width);
        std::fill(next.begin(), next.end(), 0);
        const int step = forward ? 1 : -1;
        for (std::int32_t i = 0; i < width; ++i) {
            const std::int32_t x = forward ? i : width - 1 - i;
            // Shifted by the one-pixel margin, so that error pushed past either end of the row
            // lands in the buffer and is never read as a pixel.
            const std::size_t at = std::size_t(x + 1) * 3;
            int want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = Clamp255(in[4 * x + c] + ((current[at + c] + 8) >> 4));
            const std::uint8_t index = nearest.Find(want[0], want[1], want[2]);
            const PaletteColour& got = nearest.Colour(index);
            out[x] = index;
            // Measured from the clamped value, so the part cut off by clamping is not carried on.
            const int error[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
            const std::size_t ahead = std::size_t(std::ptrdiff_t(at) + 3 * step);
            const std::size_t behind = std::size_t(std::ptrdiff_t(at) - 3 * step);
            // The weights 7, 3, 5 and 1 add up to 16, so an error of 10 is passed on as 160
            // sixteenths with no rounding loss here.
            for (int c = 0; c < 3; ++c) {
                current[ahead + c] += error[c] * 7;
                next[behind + c] += error[c] * 3;
                next[at + c] += error[c] * 5;
                next[ahead + c] += error[c];
            }
        }
        std::swap(current, next);
    }
}

}  // namespace

void RemapDithered(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                   const PaletteColour* palette, int count, std::uint8_t* indices,
                   ProgressSink* progress) {
    if (!rgba || !palette || count <= 0 || width <= 0 || height <= 0 || !indices) return;
    const NearestColour nearest(palette, count);
    // Rounded up: 130 rows make 3 bands, the last holding only rows 128 and 129.
    const std::int32_t bands = (height + kBandRows - 1) / kBandRows;
    ParallelRows(
        bands, std::int64_t{width} * kBandRows * 40, [&](std::int32_t first, std::int32_t last) {
            for (std::int32_t band = first; band < last; ++band) {
                const std::int32_t top = band * kBandRows;
                RemapBand(rgba, width, top, std::min(height, top + kBandRows), nearest, indices);
                // The calling thread runs the first bands: its share stands for the whole.
                if (first == 0) ReportProgress(progress, int(100 * (band + 1) / (last - first)));
            }
        });
}

}  // namespace mirabel
