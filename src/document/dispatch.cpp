/*
 * Picks the code that reads, previews or writes a picture file from the file's extension, and
 * flattens pictures for the codecs that store a single image. Three tables hold the choices:
 * readers and preview readers start with built-in rows, while the writer table starts empty and is
 * filled through registration. Opening goes from the row to its read function and then applies the
 * follow-up steps the row asks for. Saving tries a registered writer first and otherwise draws the
 * picture onto a filled canvas, reduces its colours and hands it to the codec.
 */
#include "document/dispatch.h"

#include "effects/depth.h"
#include "model/composite.h"
#include "model/dib_convert.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "platform/codec/image.h"

namespace mirabel {

namespace {

template <typename Row>
const Row* FindRow(const std::vector<Row>& rows, const std::string& path) {
    const std::string ext = UpperExtension(path);
    if (ext.empty()) return nullptr;
    // Searches from the newest row back, so a row registered later for "PNG" wins over the
    // built-in one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        for (const std::string& e : it->extensions)
            if (e == ext) return &*it;
    return nullptr;
}

using CodecLoad = DibPtr (CImage::*)(const std::string&, ProgressSink*);

// The loader is a template argument, so each instantiation is a plain function with the signature
// a table row expects. A failed load arrives in AppendSingleImage as null and is reported as
// false.
template <CodecLoad Load>
bool ReadSingleImage(const std::string& path, CPicture& picture, ProgressSink* progress) {
    CImage image;
    return AppendSingleImage(picture, (image.*Load)(path, progress));
}

template <CodecLoad Load>
bool PreviewSingleImage(const std::string& path, CPicture& picture) {
    CImage image;
    DibPtr dib = (image.*Load)(path, nullptr);
    if (!dib) return false;
    // The size is read before the block is moved into the buffer. Unlike AppendSingleImage, a
    // preview keeps the bit depth the loader delivered and gives the object no name.
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    picture.canvasWidth = w;
    picture.canvasHeight = h;
    picture.objects.AddTail(object.get());
    return true;
}

std::vector<PictureReaderRow>& Readers() {
    // A function-local static is built on first use, so rows can be registered at any time, even
    // during static initialisation.
    static std::vector<PictureReaderRow> rows = {
        {{"BMP", "DIB"}, ReadSingleImage<&CImage::LoadBmpFile>},
        {{"JPG", "JPEG"}, ReadSingleImage<&CImage::LoadJPGFile>},
        {{"PCX"}, ReadSingleImage<&CImage::LoadPCXFile>},
        {{"PNG"}, ReadSingleImage<&CImage::LoadPNGFile>},
        {{"TGA"}, ReadSingleImage<&CImage::LoadTGAFile>},
        {{"TIF", "TIFF"}, ReadSingleImage<&CImage::LoadTIFFFile>},
    };
    return rows;
}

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

std::vector<PictureWriterRow>& Writers() {
    static std::vector<PictureWriterRow> rows;
    return rows;
}

}  // namespace

// Adding a row may reallocate the table, so a row pointer obtained earlier from a Find function
// must not be kept across a registration.
void RegisterPictureReader(PictureReaderRow row) { Readers().push_back(std::move(row)); }
void RegisterPictureWriter(PictureWriterRow row) { Writers().push_back(std::move(row)); }
void RegisterPreviewReader(PreviewReaderRow row) { PreviewReaders().push_back(std::move(row)); }

const PictureReaderRow* FindPictureReader(const std::string& path) {
    return FindRow(Readers(), path);
}
const PictureWriterRow* FindPictureWriter(const std::string& path) {
    return FindRow(Writers(), path);
}

bool AppendSingleImage(CPicture& picture, DibPtr dib) {
    if (!dib) return false;
    // Objects added here hold 32-bit pixels; any other depth is converted first, and a failed
    // conversion leaves the picture unchanged.
    if (DibBitCount(dib.get()) != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
        if (!dib) return false;
    }
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    if (ObjectNamer* namer = picture.Namer()) buffer->SetName(namer->NextObjectName());
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(0, 0);
    // The object starts hidden. OpenImageFile shows the first object afterwards if the reader's
    // row asks for it; a caller of LoadImageFile has to decide that from the outcome.
    object->SetVisible(false);
    picture.gifBackgroundIndex = 0;
    picture.gifTransparentIndex = 0;
    // The canvas takes the size of the newest image, even when the picture already held objects.
    picture.canvasWidth = w;
    picture.canvasHeight = h;
    picture.objects.AddTail(object.get());
    return true;
}

bool LoadImageFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                   LoadOutcome* outcome) {
    const PictureReaderRow* row = FindPictureReader(path);
    if (!row || !row->read) return false;
    // Filled in before the read, so the outcome is set even if reading then fails; without a
    // usable row it stays untouched.
    if (outcome) *outcome = {row->renameObjects, row->showFirstObject};
    return row->read(path, picture, progress);
}

bool OpenImageFile(CPicture& picture, const std::string& path, ProgressSink* progress) {
    LoadOutcome outcome;
    if (!LoadImageFile(picture, path, progress, &outcome)) return false;
    if (outcome.renameObjects) picture.NameAllObjects();
    if (outcome.showFirstObject) picture.ShowFirstObject();
    return true;
}

bool LoadPreviewImage(CPicture& picture, const std::string& path) {
    // Happens before the lookup, so the old contents are gone even when no preview reader fits the
    // path.
    picture.Reset();
    const PreviewReaderRow* row = FindRow(PreviewReaders(), path);
    if (!row || !row->read) return false;
    return row->read(path, picture);
}

DibPtr ExportCanvas(const CPicture& picture, std::uint32_t backgroundColor) {
    // The top byte of the colour is masked off and alpha is passed separately as 255, so the
    // canvas starts opaque whatever that byte held.
    DibPtr canvas = CreateFilledDib(picture.canvasWidth, picture.canvasHeight,
                                    backgroundColor & 0x00FFFFFFu, 255);
    if (!canvas) return nullptr;
    picture.Draw(canvas.get(), Point{0, 0}, 1);
    return canvas;
}

bool SaveWithCodec(const CPicture& picture, const std::string& path, std::uint32_t flags,
                   Point hotSpot, ProgressSink* progress, std::uint32_t backgroundColor) {
    // A registered writer receives the picture itself with its objects and the hot spot. The codec
    // path below gets only the flattened image, and only that path uses the background colour.
    if (const PictureWriterRow* row = FindPictureWriter(path); row && row->write)
        return row->write(picture, path, flags, hotSpot, progress);
    DibPtr canvas = ExportCanvas(picture, backgroundColor);
    if (!canvas) return false;
    DibPtr rgb = ConvertTo24Bit(canvas.get(), nullptr, 0);
    // Released early so that the 32-bit canvas and the later copies are not all held at once.
    canvas.reset();
    if (!rgb) return false;
    // A null result means no palette version was made, and the 24-bit image is saved as it is.
    if (DibPtr palettised = BuildExactPalette(rgb.get())) rgb = std::move(palettised);
    return CImage().SaveImageFile(path, rgb.get(), flags, progress) != 0;
}

DibPtr ReduceForBmp(const std::uint8_t* canvas, BmpColors mode) {
    switch (mode) {
    case BmpColors::k256Colors: return ConvertTo256Colors(canvas, 256, nullptr, 0);
    case BmpColors::k16Colors: return ConvertTo16Colors(canvas, 16, nullptr, 0);
    case BmpColors::kBlackWhite: return ConvertToBlackWhite(canvas);
    case BmpColors::kHighColors: return ConvertTo16Bit(canvas, nullptr, 0);
    case BmpColors::kTrueColors: return ConvertTo24Bit(canvas, nullptr, 0);
    case BmpColors::k16Grays: return ConvertTo16Grays(canvas, 16, nullptr, 0);
    case BmpColors::k256Grays: return ConvertTo256Grays(canvas, 256, nullptr, 0);
    }
    // Reached only by a mode value outside the cases above; SaveBmp then returns false without
    // writing a file.
    return nullptr;
}

bool SaveBmp(const CPicture& picture, const std::string& path, BmpColors mode,
             ProgressSink* progress, std::uint32_t backgroundColor) {
    DibPtr canvas = ExportCanvas(picture, backgroundColor);
    if (!canvas) return false;
    DibPtr reduced = ReduceForBmp(canvas.get(), mode);
    // The reduced copy stands on its own, so the canvas can go before the file is written.
    canvas.reset();
    if (!reduced) return false;
    return CImage().SaveImageFile(path, reduced.get(), 85, progress) != 0;
}

}  // namespace mirabel
