/*
 * Adapts the format libraries' readers and writers to the function shapes the dispatch rows
 * expect. A load or save finds its row by extension and lands in one of the small functions here,
 * which adds what the row's arguments don't carry: the PNG decoder for icons, the colour reducer
 * for GIF, and the application's settings. The settings come through g_context, a copy of the
 * caller's pointers, so a changed setting counts from the next load or save without registering
 * again.
 */
#include "dispatch/format_rows.h"

#include "dispatch/dispatch.h"
#include "formats/avi_reader.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/icon_reader.h"
#include "formats/icon_writer.h"
#include "platform/codec/codec.h"
#include "platform/codec/image.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

FormatRowsContext g_context;

// Fits ReduceColorQuantity to the three-argument callback that WriteGifFile takes; the last two
// arguments are fixed at null and 0.
DibPtr Reduce(const std::uint8_t* dib, int bitCount, int maxColors) {
    return ReduceColorQuantity(dib, bitCount, maxColors, nullptr, 0);
}

DibPtr DecodePng(const std::uint8_t* data, std::size_t size) {
    return LoadPngMemory(data, size, nullptr);
}

// The callback OpenPsdFile gets for loading the file as one image. The CImage lives only for this
// call; the returned block is what the caller keeps.
DibPtr LoadComposite(const std::string& path, ProgressSink* progress, Failure* failure) {
    CImage image;
    return image.LoadPSDFile(path, progress, failure);
}

bool ReadGif(const std::string& path, CPicture& picture, ProgressSink* progress, Failure* failure) {
    // The pointer is tested before the flag behind it, so a context without loadDrawnOnly loads
    // every image.
    return ReadGifFile(path, picture, progress, failure,
                       g_context.loadDrawnOnly && *g_context.loadDrawnOnly);
}
bool ReadIco(const std::string& path, CPicture& picture, ProgressSink* progress, Failure* failure) {
    return ReadIconFile(picture, path, progress, DecodePng, failure);
}
bool ReadAni(const std::string& path, CPicture& picture, ProgressSink* progress, Failure* failure) {
    return ReadAnimatedCursorFile(picture, path, progress, DecodePng, failure);
}
bool ReadAvi(const std::string& path, CPicture& picture, ProgressSink* progress, Failure* failure) {
    return ReadAviFile(picture, path, progress, failure);
}
// Layers keep the visibility the file records; the composite shows its one object, which is
// what showing the first object does for every other single image.
bool ReadPsd(const std::string& path, CPicture& picture, ProgressSink* progress, Failure* failure) {
    // A null context pointer leaves the field at the value PsdOpenSettings starts with.
    PsdOpenSettings settings;
    if (g_context.psdOpenFashion) settings.psdOpenFashion = *g_context.psdOpenFashion;
    if (g_context.showPsdOpenFashionTip)
        settings.showPsdOpenFashionTip = *g_context.showPsdOpenFashionTip;
    const PsdOpenResult r =
        OpenPsdFile(picture, path, settings, g_context.psdChoice, LoadComposite, progress, failure);
    // The answer to the question is kept for the next file.
    if (g_context.psdOpenFashion) *g_context.psdOpenFashion = settings.psdOpenFashion;
    // Written back before the result is looked at, so the answer is kept even when the open then
    // fails.
    if (g_context.showPsdOpenFashionTip)
        *g_context.showPsdOpenFashionTip = settings.showPsdOpenFashionTip;
    // The PSD row is registered with showFirstObject false, so opening a document will not show
    // this object later; it has to happen here.
    if (r == PsdOpenResult::Composite && picture.objects.Head())
        picture.objects.Head()->SetVisible(true);
    return r != PsdOpenResult::Failed;
}

// Packs y into the high and x into the low 16 bits: (3, 5) gives 0x00050003. Masking before the
// shift and the OR keeps a negative x from spilling into y's half; -1 becomes 0xFFFF.
std::uint32_t HotSpotValue(Point p) {
    return (static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) |
           static_cast<std::uint32_t>(p.x & 0xFFFF);
}

bool WriteGif(const CPicture& picture, const std::string& path, std::uint32_t flags, Point,
              ProgressSink* progress, Failure* failure) {
    // Only bit 0 of the flags counts here, so 3 writes the same file as 1.
    return WriteGifFile(picture, path, (flags & 1) != 0, Reduce, progress, failure);
}
bool WriteIco(const CPicture& picture, const std::string& path, std::uint32_t, Point,
              ProgressSink* progress, Failure* failure) {
    // ICO and CUR share one writer: true with a zero hot spot value for an icon, false with the
    // packed hot spot for a cursor.
    return WriteIconFile(picture, path, true, 0, progress, failure);
}
bool WriteCur(const CPicture& picture, const std::string& path, std::uint32_t, Point hotSpot,
              ProgressSink* progress, Failure* failure) {
    return WriteIconFile(picture, path, false, HotSpotValue(hotSpot), progress, failure);
}
bool WriteAni(const CPicture& picture, const std::string& path, std::uint32_t, Point hotSpot,
              ProgressSink* progress, Failure* failure) {
    return WriteAnimatedCursorFile(picture, path, HotSpotValue(hotSpot), progress, failure);
}
bool WritePsd(const CPicture& picture, const std::string& path, std::uint32_t, Point,
              ProgressSink* progress, Failure* failure) {
    // The mask drops the top byte of the signed setting, leaving 0x00BBGGRR: a stored -1 becomes
    // 0xFFFFFF, the same white a null pointer gives.
    const std::uint32_t background =
        g_context.defaultBackgroundColor
            ? static_cast<std::uint32_t>(*g_context.defaultBackgroundColor) & 0xFFFFFF
            : 0xFFFFFF;
    return WriteLayeredPsd(picture, path, background, progress, failure);
}

// Stops at the first image that yields an object, so later ones are never read. The canvas takes
// the GIF's screen size, which can be larger than that image.
bool PreviewGif(const std::string& path, CPicture& picture) {
    CGifReader reader;
    if (!reader.Open(path)) return false;
    RefPtr<CImageObject> object;
    std::uint8_t controlFlags, imageFlags;
    std::uint16_t delay;
    int transparent;
    while (
        reader.ReadNextImage(object, controlFlags, imageFlags, delay, transparent, true, nullptr)) {
        // A successful read may still leave no object; such a step is passed over, not taken as
        // the end.
        if (!object) continue;
        picture.canvasWidth = reader.ScreenWidth();
        picture.canvasHeight = reader.ScreenHeight();
        picture.objects.AddTail(object.get());
        return true;
    }
    // Reached when reading ends before any object came; the picture has not been touched then.
    return false;
}
bool PreviewIco(const std::string& path, CPicture& picture) {
    return ReadIconPreview(picture, path, DecodePng);
}
bool PreviewAni(const std::string& path, CPicture& picture) {
    return ReadAnimatedCursorPreview(picture, path, DecodePng);
}

}  // namespace

void RegisterFormatRows(const FormatRowsContext& context) {
    static bool registered = false;
    // Replaced before the registered test, so a second call still switches the rows to the new
    // pointers while the tables stay as they are.
    g_context = context;
    if (registered) return;
    registered = true;
    RegisterPictureReader({{"GIF"}, ReadGif});
    RegisterPictureReader({{"ICO", "CUR"}, ReadIco});
    RegisterPictureReader({{"ANI"}, ReadAni});
    RegisterPictureReader({{"AVI"}, ReadAvi});
    // Layers are renamed on opening (true), but the first is not forced visible (false), which
    // would override the visibility ReadPsd leaves. The other reader rows keep both defaults.
    RegisterPictureReader({{"PSD"}, ReadPsd, true, false});
    RegisterPictureWriter({{"GIF"}, WriteGif});
    RegisterPictureWriter({{"ICO"}, WriteIco});
    RegisterPictureWriter({{"CUR"}, WriteCur});
    RegisterPictureWriter({{"ANI"}, WriteAni});
    RegisterPictureWriter({{"PSD"}, WritePsd});
    RegisterPreviewReader({{"GIF"}, PreviewGif});
    RegisterPreviewReader({{"ICO", "CUR"}, PreviewIco});
    RegisterPreviewReader({{"ANI"}, PreviewAni});
}

}  // namespace mirabel
