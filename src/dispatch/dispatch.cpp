#include "dispatch/dispatch.h"

#include <malloc.h>

#include "dib/rgb_rows.h"
#include "effects/depth.h"
#include "formats/native_format.h"
#include "model/composite.h"
#include "model/dib_convert.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "platform/codec/image.h"
#include "platform/services/out_of_memory.h"

namespace mirabel {

namespace {

// Walks backwards so that a later row beats an earlier one: a second "PNG" row appended to
// Readers() is found before the built-in one. The comparison is exact, so rows must list their
// extensions in upper case. The result points into the vector and holds only until the next
// registration, which may reallocate it.
template <typename Row>
const Row* FindRow(const std::vector<Row>& rows, const std::string& path) {
    const std::string ext = UpperExtension(path);
    if (ext.empty()) return nullptr;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        for (const std::string& e : it->extensions)
            if (e == ext) return &*it;
    return nullptr;
}

using CodecLoad = DibPtr (CImage::*)(const std::string&, ProgressSink*);
using CodecLoadWithReason = DibPtr (CImage::*)(const std::string&, ProgressSink*, Failure*);

// A codec's image as the picture's one object, with the loader's reason when it fails.
template <CodecLoadWithReason Load>
bool ReadSingleImage(const std::string& path, CPicture& picture, ProgressSink* progress,
                     Failure* failure) {
    CImage image;
    return AppendSingleImage(picture, (image.*Load)(path, progress, failure), failure);
}

// Unlike AppendSingleImage, this keeps the block at the depth the loader gave it and draws no
// name, so a preview neither pays for a conversion nor advances the naming counter.
template <CodecLoad Load>
bool PreviewSingleImage(const std::string& path, CPicture& picture) {
    CImage image;
    DibPtr dib = (image.*Load)(path, nullptr);
    if (!dib) return false;
    // Both sizes must be read before the block is moved into the object.
    picture.canvasWidth = DibWidth(dib.get());
    picture.canvasHeight = DibHeight(dib.get());
    picture.objects.AddTail(MakeImageObject(std::move(dib)).get());
    return true;
}

// Built at the first call, so a registration made during static initialisation still lands behind
// the built-in rows and takes precedence over them. The last two values of a row are renameObjects
// and showFirstObject; rows that omit them get true for both.
std::vector<PictureReaderRow>& Readers() {
    static std::vector<PictureReaderRow> rows = {
        // Native files record names and visibility.
        {{"MRB"}, ReadPictureFile, false, false},
        {{"BMP", "DIB"}, ReadSingleImage<&CImage::LoadBmpFile>},
        {{"JPG", "JPEG"}, ReadSingleImage<&CImage::LoadJPGFile>},
        {{"PCX"}, ReadSingleImage<&CImage::LoadPCXFile>},
        {{"PNG"}, ReadSingleImage<&CImage::LoadPNGFile>},
        {{"TGA"}, ReadSingleImage<&CImage::LoadTGAFile>},
        {{"TIF", "TIFF"}, ReadSingleImage<&CImage::LoadTIFFFile>},
    };
    return rows;
}

// PSD has a row here but none in Readers(), so the codec alone can preview one, while opening one
// needs a registered reader.
std::vector<PreviewReaderRow>& PreviewReaders() {
    static std::vector<PreviewReaderRow> rows = {
        {{"BMP", "DIB"}, PreviewSingleImage<&CImage::LoadBmpFile>},
        {{"JPG", "JPEG"}, PreviewSingleImage<&CImage::LoadJPGFile>},
        {{"PCX"}, PreviewSingleImage<&CImage::LoadPCXFile>},
        {{"PNG"}, PreviewSingleImage<&CImage::LoadPNGFile>},
        {{"TGA"}, PreviewSingleImage<&CImage::LoadTGAFile>},
        {{"TIF", "TIFF"}, PreviewSingleImage<&CImage::LoadTIFFFile>},
        {{"PSD"}, PreviewSingleImage<&CImage::LoadPSDFile>},
    };
    return rows;
}

// Starts empty: until a writer is registered, SaveWithCodec sends every extension to the codec.
std::vector<PictureWriterRow>& Writers() {
    static std::vector<PictureWriterRow> rows;
    return rows;
}

}  // namespace

void RegisterPictureReader(PictureReaderRow row) { Readers().push_back(std::move(row)); }
void RegisterPictureWriter(PictureWriterRow row) { Writers().push_back(std::move(row)); }
void RegisterPreviewReader(PreviewReaderRow row) { PreviewReaders().push_back(std::move(row)); }

const PictureReaderRow* FindPictureReader(const std::string& path) {
    return FindRow(Readers(), path);
}
const PictureWriterRow* FindPictureWriter(const std::string& path) {
    return FindRow(Writers(), path);
}

// 24 bits to the working format with alpha 255: the same result as ConvertToRgba32 without a
// mask, in one pass over whole rows, since large photographs take this path.
DibPtr Rgb24ToRgba32(const std::uint8_t* dib24) {
    const std::int32_t w = DibWidth(dib24), h = DibHeight(dib24);
    DibPtr out = CreateDib(w, h, 32, 0);
    if (!out) return nullptr;
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    const std::uint8_t* src = DibBits(dib24);
    std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(DibBits(out.get()));
    for (std::int32_t y = 0; y < h; ++y)
        WidenRgbRow(src + static_cast<std::size_t>(y) * stride,
                    reinterpret_cast<std::uint8_t*>(dst + static_cast<std::size_t>(y) * w), w);
    return out;
}

bool AppendSingleImage(CPicture& picture, DibPtr dib, Failure* failure) {
    if (!dib) return false;
    const BitmapInfoHeader header = DibHeader(dib.get());
    if (header.biBitCount == 24 && header.biHeight > 0 && header.biCompression == kBiRgb) {
        // Large photographs take this path: widened inside their own block, they are not held
        // twice; a block with a colour table, or one that cannot grow, is copied instead. The
        // pages of what the reader freed (the file's bytes) go back first: the command line
        // keeps freed blocks in its heap, where they would stay resident beside the picture.
        malloc_trim(0);
        if (!WidenRgb24ToRgba32InPlace(dib)) dib = Rgb24ToRgba32(dib.get());
    } else if (header.biBitCount != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
    }
    // The decoded image fitted, its 32-bit working copy did not.
    if (!dib) return Fail(failure, "not enough memory to hold the picture at 32 bits");
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    ObjectNamer* namer = picture.Namer();
    RefPtr<CImageObject> object =
        MakeImageObject(std::move(dib), namer ? namer->NextObjectName() : std::string());
    picture.gifBackgroundIndex = 0;
    picture.gifTransparentIndex = 0;
    picture.canvasWidth = w;
    picture.canvasHeight = h;
    picture.objects.AddTail(object.get());
    return true;
}

bool LoadImageFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                   LoadOutcome* outcome, Failure* failure) {
    const PictureReaderRow* row = FindPictureReader(path);
    if (!row || !row->read) return false;
    if (outcome) *outcome = {row->renameObjects, row->showFirstObject};
    // A reader that runs out of memory fails the load; objects it had appended go again.
    const std::size_t before = picture.objects.Count();
    try {
        return row->read(path, picture, progress, failure);
    } catch (const std::bad_alloc&) {
        while (picture.objects.Count() > before) picture.objects.RemoveAt(before);
        return Fail(failure, kNotEnoughMemory);
    }
}

bool OpenImageFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                   Failure* failure) {
    // Opening restarts the naming counter, and the opened objects count from 1 whatever names
    // the readers drew while loading.
    if (picture.Namer()) picture.Namer()->Reset();
    LoadOutcome outcome;
    if (!LoadImageFile(picture, path, progress, &outcome, failure)) return false;
    if (outcome.renameObjects) {
        // AppendSingleImage already drew a name while loading, so without this second reset a lone
        // PNG would be renamed with the counter's second name instead of its first.
        if (picture.Namer()) picture.Namer()->Reset();
        picture.NameAllObjects();
    }
    if (outcome.showFirstObject) picture.ShowFirstObject();
    return true;
}

bool LoadPreviewImage(CPicture& picture, const std::string& path) {
    picture.Reset();
    const PreviewReaderRow* row = FindRow(PreviewReaders(), path);
    if (!row || !row->read) return false;
    return FailOnAllocation(nullptr, [&] { return row->read(path, picture); });
}

namespace {

// The export canvas, borrowed from the picture when drawing would only copy: one visible opaque
// object at (0, 0) covering the whole canvas, drawn as stored (transparency 0, every alpha 255).
struct CanvasRef {
    // Null when dib is borrowed from an object; otherwise dib points into this block and becomes
    // invalid once it is released. A borrowed dib must not outlive the object's buffer or be
    // written to.
    DibPtr owned;
    const std::uint8_t* dib = nullptr;
};

CImageObject* SoleOpaqueCoverObject(const CPicture& picture) {
    CImageObject* only = nullptr;
    for (const auto& o : picture.objects) {
        if (!o->Visible() || !o->Buffer()) continue;
        if (only) return nullptr;
        only = o.get();
    }
    if (!only || only->X() != 0 || only->Y() != 0 || only->Transparency() != 0) return nullptr;
    const CPixelBuffer* b = only->Buffer();
    const std::uint8_t* dib = b->Dib();
    if (!dib || b->BitCount() != 32 || DibHeader(dib).biHeight <= 0 ||
        DibWidth(dib) != picture.canvasWidth || DibHeight(dib) != picture.canvasHeight)
        return nullptr;
    const ConstDib32View v = ConstView32(dib);
    const std::size_t n = static_cast<std::size_t>(v.width) * v.height;
    std::uint32_t all = 0xFF000000u;
    for (std::size_t i = 0; i < n; ++i) all &= v.bits[i];
    return (all & 0xFF000000u) == 0xFF000000u ? only : nullptr;
}

const std::uint8_t* SoleOpaqueCover(const CPicture& picture) {
    const CImageObject* only = SoleOpaqueCoverObject(picture);
    return only ? only->Buffer()->Dib() : nullptr;
}

CanvasRef ExportCanvasRef(const CPicture& picture, std::uint32_t backgroundColor) {
    CanvasRef ref;
    ref.dib = SoleOpaqueCover(picture);
    if (!ref.dib) {
        // When drawing fails, both members stay null, and callers test dib for that.
        ref.owned = ExportCanvas(picture, backgroundColor);
        ref.dib = ref.owned.get();
    }
    return ref;
}

// The export canvas of a picture that is not used afterwards: the sole opaque cover's block taken
// out of its object, or else the drawn canvas.
DibPtr TakeExportCanvas(CPicture& picture, std::uint32_t backgroundColor) {
    if (CImageObject* only = SoleOpaqueCoverObject(picture)) return only->Buffer()->SetDib(nullptr);
    return ExportCanvas(picture, backgroundColor);
}

// The canvas at 24 bits: an owned block is narrowed where it lies, a borrowed one copied.
DibPtr CanvasTo24Bit(CanvasRef canvas) {
    if (canvas.owned && NarrowRgba32ToRgb24InPlace(canvas.owned)) return std::move(canvas.owned);
    return ConvertTo24Bit(canvas.dib, nullptr, 0);
}

}  // namespace

DibPtr ExportCanvas(const CPicture& picture, std::uint32_t backgroundColor) {
    DibPtr canvas = CreateFilledDib(picture.canvasWidth, picture.canvasHeight,
                                    backgroundColor & 0x00FFFFFFu, 255);
    if (!canvas) return nullptr;
    picture.Draw(canvas.get(), Point{0, 0}, 1);
    return canvas;
}

DibPtr ReduceForBmp(const std::uint8_t* canvas, BmpColors mode) {
    switch (mode) {
        case BmpColors::k256Colors:
            return ConvertTo256Colors(canvas, 256, nullptr, 0);
        case BmpColors::k16Colors:
            return ConvertTo16Colors(canvas, 16, nullptr, 0);
        case BmpColors::kBlackWhite:
            return ConvertToBlackWhite(canvas);
        case BmpColors::kHighColors:
            return ConvertTo16Bit(canvas, nullptr, 0);
        case BmpColors::kTrueColors:
            return ConvertTo24Bit(canvas, nullptr, 0);
        case BmpColors::k16Grays:
            return ConvertTo16Grays(canvas, 16, nullptr, 0);
        case BmpColors::k256Grays:
            return ConvertTo256Grays(canvas, 256, nullptr, 0);
    }
    // Reached only by a value outside the enumeration, such as a stored number cast to BmpColors.
    return nullptr;
}

namespace {

// SaveWithCodec's work on the canvas: 24 bits, palettised when it has at most 256 colours.
bool SaveCanvas(CanvasRef canvas, const std::string& path, std::uint32_t flags,
                ProgressSink* progress, Failure* failure) {
    if (!canvas.dib) return Fail(failure, "the canvas is empty or too large to draw");
    DibPtr rgb = CanvasTo24Bit(std::move(canvas));
    if (!rgb) return Fail(failure, "not enough memory to convert the canvas");
    // The codec writer's reason is not passed on yet, as for the codec's loaders above.
    if (DibPtr palettised = BuildExactPalette(rgb.get())) rgb = std::move(palettised);
    return CImage().SaveImageFile(path, rgb.get(), flags, progress, failure) != 0;
}

bool SaveReducedCanvas(CanvasRef canvas, const std::string& path, BmpColors mode,
                       ProgressSink* progress, Failure* failure) {
    if (!canvas.dib) return Fail(failure, "the canvas is empty or too large to draw");
    // True colour drops the alpha byte of each pixel on the way into the file: no 24-bit copy.
    const std::string ext = UpperExtension(path);
    if (mode == BmpColors::kTrueColors && DibHeader(canvas.dib).biBitCount == 32 &&
        (ext == "BMP" || ext == "DIB"))
        return SaveTrueColourBmp(path, canvas.dib, progress, failure);
    DibPtr reduced = mode == BmpColors::kTrueColors ? CanvasTo24Bit(std::move(canvas))
                                                    : ReduceForBmp(canvas.dib, mode);
    canvas.owned.reset();
    if (!reduced) return Fail(failure, "not enough memory to reduce the colours");
    // The codec writer's reason is not passed on yet, as for the codec's loaders above.
    return CImage().SaveImageFile(path, reduced.get(), 85, progress, failure) != 0;
}

CanvasRef OwnedCanvas(DibPtr dib) {
    CanvasRef ref;
    ref.dib = dib.get();
    ref.owned = std::move(dib);
    return ref;
}

// SaveWithCodec's work: the writer of the extension's row, or the merged canvas through the codec.
bool SaveMerged(const CPicture& picture, const std::string& path, std::uint32_t flags,
                Point hotSpot, ProgressSink* progress, std::uint32_t backgroundColor,
                Failure* failure) {
    if (const PictureWriterRow* row = FindPictureWriter(path); row && row->write)
        return row->write(picture, path, flags, hotSpot, progress, failure);
    return SaveCanvas(ExportCanvasRef(picture, backgroundColor), path, flags, progress, failure);
}

bool SaveMergedConsuming(CPicture& picture, const std::string& path, std::uint32_t flags,
                         Point hotSpot, ProgressSink* progress, std::uint32_t backgroundColor,
                         Failure* failure) {
    if (const PictureWriterRow* row = FindPictureWriter(path); row && row->write)
        return row->write(picture, path, flags, hotSpot, progress, failure);
    return SaveCanvas(OwnedCanvas(TakeExportCanvas(picture, backgroundColor)), path, flags,
                      progress, failure);
}

}  // namespace

bool SaveWithCodec(const CPicture& picture, const std::string& path, std::uint32_t flags,
                   Point hotSpot, ProgressSink* progress, std::uint32_t backgroundColor,
                   Failure* failure) {
    return FailOnAllocation(failure, [&] {
        return SaveMerged(picture, path, flags, hotSpot, progress, backgroundColor, failure);
    });
}

bool SaveWithCodec(CPicture&& picture, const std::string& path, std::uint32_t flags, Point hotSpot,
                   ProgressSink* progress, std::uint32_t backgroundColor, Failure* failure) {
    return FailOnAllocation(failure, [&] {
        return SaveMergedConsuming(picture, path, flags, hotSpot, progress, backgroundColor,
                                   failure);
    });
}

bool SaveBmp(const CPicture& picture, const std::string& path, BmpColors mode,
             ProgressSink* progress, std::uint32_t backgroundColor, Failure* failure) {
    return FailOnAllocation(failure, [&] {
        return SaveReducedCanvas(ExportCanvasRef(picture, backgroundColor), path, mode, progress,
                                 failure);
    });
}

bool SaveBmp(CPicture&& picture, const std::string& path, BmpColors mode, ProgressSink* progress,
             std::uint32_t backgroundColor, Failure* failure) {
    return FailOnAllocation(failure, [&] {
        return SaveReducedCanvas(OwnedCanvas(TakeExportCanvas(picture, backgroundColor)), path,
                                 mode, progress, failure);
    });
}

}  // namespace mirabel
