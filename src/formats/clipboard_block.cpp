/*
 * Turns 32-bit images into one byte block and back, splitting each image into colour planes whose
 * rows are packed one by one. Writing walks the pieces in order, packs their rows in parallel
 * bands and patches the data length in afterwards. Reading checks counts, sizes and lengths before
 * it allocates an image, finds the row starts in one serial pass and then unpacks in parallel. A
 * failure at any item discards the items already read.
 */
#include "formats/clipboard_block.h"

#include <array>

#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/bytes/load_limits.h"
#include "platform/bytes/packbits.h"
#include "platform/threads/parallel_rows.h"

namespace mirabel {
namespace {

// Byte of each plane inside a blue, green, red, alpha pixel, in block order.
constexpr std::array<std::size_t, 4> kPlaneByte{2, 1, 0, 3};
// All the images of one block together, as for a picture file.
constexpr std::int64_t kMaxTotalPixels = bytes::kMaxFilePixels;

}  // namespace

// The dib pointers have to stay valid until this returns, as the bands read the pixels straight
// from the callers' blocks.
std::vector<std::uint8_t> WriteClipboardBlock(const std::vector<ClipboardPiece>& pieces) {
    bytes::ByteWriter out;
    out.Bytes("MRB 2000", 8);
    out.U32LE(static_cast<std::uint32_t>(pieces.size()));
    for (const ClipboardPiece& piece : pieces) {
        const ConstDib32View view = ConstView32(piece.dib);
        out.U32LE(static_cast<std::uint32_t>(view.width));
        out.U32LE(static_cast<std::uint32_t>(view.height));
        out.U32LE(32);
        out.U32LE(piece.transparency);
        const std::size_t lengthAt = out.Pos();
        out.U32LE(0);  // filled in once the planes are written
        const std::size_t start = out.Pos();
        // The rows of the four planes, one after the other, are packed in bands across the
        // cores; each band keeps its own bytes and the bands are appended in order.
        const auto width = static_cast<std::size_t>(view.width);
        // Rows are numbered through all four planes: with a height of 10, r = 23 is plane 2, image
        // row 3, and kPlaneByte[2] = 0 picks the blue byte.
        const std::int32_t rows = 4 * view.height;
        // One slot per row, though a band fills just the slot of its first row. No two bands share
        // a vector, so no lock is needed.
        std::vector<std::vector<std::uint8_t>> bands(static_cast<std::size_t>(rows));
        ParallelRows(
            rows, static_cast<std::int64_t>(width) * 4, [&](std::int32_t first, std::int32_t last) {
                std::vector<std::uint8_t>& band = bands[static_cast<std::size_t>(first)];
                // Sized for the worst case up front, so the encoder can write through a plain
                // pointer without growing the vector.
                band.resize(PackBitsBound(width) * static_cast<std::size_t>(last - first));
                std::size_t used = 0;
                for (std::int32_t r = first; r < last; ++r) {
                    const std::size_t byte = kPlaneByte[static_cast<std::size_t>(r / view.height)];
                    const auto* samples =
                        reinterpret_cast<const std::uint8_t*>(view.Row(r % view.height)) + byte;
                    used += PackBitsEncodeRow(samples, 4, width, band.data() + used);
                }
                band.resize(used);
            });
        // Slots lie in row order whatever order the bands finished in; those that no band started
        // at are still empty and are skipped.
        for (const std::vector<std::uint8_t>& band : bands)
            if (!band.empty()) out.Bytes(band.data(), band.size());
        // Counts the packed planes alone, without the 20-byte item header; the reader relies on
        // this to step to the next item.
        out.PatchU32LE(lengthAt, static_cast<std::uint32_t>(out.Pos() - start));
    }
    return std::move(out.Buffer());
}

ClipboardRead ReadClipboardPictures(const std::uint8_t* data, std::size_t size) {
    ClipboardRead result;
    // Moves result away, so a caller has to return the value at once and not touch result again.
    auto fail = [&result](std::string reason) {
        result.items.clear();
        result.reason = std::move(reason);
        return std::move(result);
    };
    bytes::ByteReader in(data, size);
    if (!in.SkipTag("MRB ")) return fail("not a picture block: the \"MRB \" tag is missing");
    if (!in.SkipTag("2000")) return fail("unknown version: \"2000\" expected");
    const std::uint32_t count = in.U32LE();
    if (!in.Ok()) return fail("item count: data cut short");
    // Every item takes at least its header.
    if (std::uint64_t{count} * kClipboardItemHeaderSize > in.Remaining())
        return fail("item count: more items than the block holds");
    // Runs over all items, so many images that are each acceptable still cannot add up to more
    // than the limit.
    std::int64_t totalPixels = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string item = "item " + std::to_string(i + 1) + ": ";
        const std::uint32_t width = in.U32LE();
        const std::uint32_t height = in.U32LE();
        const std::uint32_t bitCount = in.U32LE();
        const std::uint32_t transparency = in.U32LE();
        const std::uint32_t length = in.U32LE();
        if (!in.Ok()) return fail(item + "header cut short");
        if (bitCount != 32 && bitCount != 24)
            return fail(item + "bit count " + std::to_string(bitCount) + " is not 32 or 24");
        if (transparency > 255) return fail(item + "transparency above 255");
        if (!bytes::ImageSizeAllowed(width, height)) return fail(item + "image size out of range");
        totalPixels += std::int64_t{width} * height;
        if (totalPixels > kMaxTotalPixels) return fail(item + "images larger than a picture");
        // Has to come before end is formed below, which would otherwise point past the buffer.
        if (length > in.Remaining()) return fail(item + "pixel data cut short");
        // 4 planes for 32 bits, 3 for 24. A 256 x 100 image of 4 planes needs at least 4 x 100 x 4
        // = 1600 bytes, so a tiny block claiming a huge image is turned down before any
        // allocation.
        const std::size_t planes = bitCount / 8;
        // Each row of each plane packs into at least two bytes per 128 samples.
        if (std::uint64_t{planes} * height * PackBitsMinimum(width) > length)
            return fail(item + "pixel data shorter than its image");
        DibPtr dib =
            CreateDib(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 32, 0);
        if (!dib) return fail(item + "out of memory");
        const Dib32View view = View32(dib.get());
        // Where each packed row starts, found without unpacking, so that the rows can then be
        // unpacked in bands across the cores.
        const std::uint8_t* at = in.Here();
        const std::uint8_t* end = at + length;
        const auto rows = static_cast<std::int32_t>(planes * height);
        std::vector<const std::uint8_t*> starts(static_cast<std::size_t>(rows));
        // Packed rows vary in length, so a start is known only after stepping over the rows before
        // it. This pass also proves that the rows end within the item's data.
        for (std::int32_t r = 0; r < rows; ++r) {
            starts[static_cast<std::size_t>(r)] = at;
            if (!PackBitsSkipRow(&at, end, width)) return fail(item + "pixel data cut short");
        }
        ParallelRows(rows, std::int64_t{width} * 4, [&](std::int32_t first, std::int32_t last) {
            for (std::int32_t r = first; r < last; ++r) {
                const std::int32_t y = r % static_cast<std::int32_t>(height);
                // Bands may work on the same image row at once, but for different planes and so on
                // different bytes of its pixels.
                auto* row = reinterpret_cast<std::uint8_t*>(view.Row(y)) +
                            kPlaneByte[static_cast<std::size_t>(r) / height];
                const std::uint8_t* from = starts[static_cast<std::size_t>(r)];
                PackBitsDecodeRow(&from, end, row, 4, width);  // cannot fail: checked above
            }
        });
        // Three planes leave the alpha byte unwritten. This waits until the bands are done, since
        // it rewrites whole pixels.
        if (planes == 3) {
            for (std::int32_t y = 0; y < view.height; ++y)
                for (std::int32_t x = 0; x < view.width; ++x) view.Row(y)[x] |= 0xFF000000u;
        }
        // The reader still stands at the start of the pixel data, as the unpacking used its own
        // pointers. Skipping the stated length also passes over bytes left after the last row.
        in.Skip(length);
        result.items.push_back({std::move(dib), static_cast<std::uint8_t>(transparency)});
    }
    // Reached with no items too: a count of 0 gives ok with an empty list.
    result.ok = true;
    return result;
}

}  // namespace mirabel
