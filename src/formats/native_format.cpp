#include "formats/native_format.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "dib/dib.h"
#include "platform/bytes/packbits.h"
#include "platform/io/file_io.h"

namespace mirabel {
namespace {

constexpr std::array<std::uint8_t, 4> kTag{'M', 'R', 'B', ' '};
constexpr std::array<std::uint8_t, 4> kVersion{'2', '0', '0', '0'};
// Byte of each plane inside a blue, green, red, alpha pixel, in file order.
constexpr std::array<std::size_t, 4> kPlaneByte{2, 1, 0, 3};
// What a file may ask for before anything is allocated.
constexpr std::int64_t kMaxTotalPixels = std::int64_t{1} << 30;
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 30;

std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// ---- reading --------------------------------------------------------------------------------

struct Record {
    std::uint32_t width, height;
    std::string name;
    std::int32_t x, y;
    bool visible, locked;
    std::uint8_t transparency;
    std::uint32_t offset;
};

bool PositionOk(std::int32_t v) { return v >= -kMaxPosition && v <= kMaxPosition; }

// Decodes the four planes of one object from data[offset..size) into a 32-bit block.
bool DecodePlanes(const std::uint8_t* data, std::size_t size, const Record& r, std::uint8_t* dib) {
    const Dib32View view = View32(dib);
    const std::uint8_t* in = data + r.offset;
    const std::uint8_t* end = data + size;
    for (const std::size_t byte : kPlaneByte) {
        for (std::uint32_t y = 0; y < r.height; ++y) {
            auto* row = reinterpret_cast<std::uint8_t*>(view.Row(static_cast<std::int32_t>(y)));
            if (!PackBitsDecodeRow(&in, end, row + byte, 4, r.width)) return false;
        }
    }
    return true;
}

}  // namespace

bool ReadPictureMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                       ProgressSink* progress) {
    if (!data || size < kNativeHeaderSize) return false;
    if (std::memcmp(data, kTag.data(), 4) != 0 || std::memcmp(data + 4, kVersion.data(), 4) != 0)
        return false;
    const std::uint32_t transparentColor = GetU32(data + 8);
    const std::int32_t backgroundIndex = GetI32(data + 12);
    const std::int32_t canvasWidth = GetI32(data + 16);
    const std::int32_t canvasHeight = GetI32(data + 20);
    const std::uint16_t frameDelay = GetU16(data + 26);
    const std::uint8_t transparentIndex = data[28];
    const std::uint8_t controlFlags = data[29];
    const std::uint8_t imageFlags = data[30];
    const std::uint32_t count = GetU32(data + 32);

    if (canvasWidth <= 0 || canvasHeight <= 0 ||
        std::int64_t{canvasWidth} * canvasHeight > kMaxImagePixels)
        return false;
    // Every record must lie inside the file before any of them is read.
    const std::uint64_t recordsEnd = kNativeHeaderSize + std::uint64_t{count} * kNativeRecordSize;
    if (recordsEnd > size) return false;

    std::vector<Record> records(count);
    std::int64_t totalPixels = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + kNativeHeaderSize + std::size_t{i} * kNativeRecordSize;
        Record& r = records[i];
        r.width = GetU32(p);
        r.height = GetU32(p + 4);
        const void* nul = std::memchr(p + 8, 0, kNativeNameSize);
        const std::size_t nameLength =
            nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (p + 8))
                : kNativeNameSize;
        r.name.assign(reinterpret_cast<const char*>(p + 8), nameLength);
        r.x = GetI32(p + 56);
        r.y = GetI32(p + 60);
        r.visible = p[64] != 0;
        r.locked = p[65] != 0;
        r.transparency = p[66];
        r.offset = GetU32(p + 68);

        if (r.width == 0 || r.height == 0) return false;
        if (r.width > kMaxImagePixels || r.height > kMaxImagePixels) return false;
        const std::int64_t pixels = std::int64_t{r.width} * r.height;
        if (pixels > kMaxImagePixels) return false;
        totalPixels += pixels;
        if (totalPixels > kMaxTotalPixels) return false;
        if (!PositionOk(r.x) || !PositionOk(r.y)) return false;
        // The planes need at least two bytes per 128 samples of every row.
        const std::uint64_t minimum = 4ull * r.height * PackBitsMinimum(r.width);
        if (r.offset > size || size - r.offset < minimum) return false;
    }

    // Objects join the picture only when the whole file has been decoded.
    std::vector<RefPtr<CImageObject>> objects;
    objects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Record& r = records[i];
        DibPtr dib = CreateDib(static_cast<std::int32_t>(r.width),
                               static_cast<std::int32_t>(r.height), 32, 0);
        if (!dib) return false;
        if (!DecodePlanes(data, size, r, dib.get())) return false;
        RefPtr<CImageObject> object(new CImageObject);
        object->SetPosition(r.x, r.y);
        object->SetVisible(r.visible);
        object->SetLocked(r.locked);
        object->SetTransparency(r.transparency);
        auto* buffer = new CPixelBuffer;
        buffer->SetDib(std::move(dib));
        buffer->SetName(r.name);
        object->SetBuffer(buffer);
        objects.push_back(std::move(object));
        ReportProgress(progress, static_cast<int>(std::uint64_t{100} * i / count));
    }

    picture.transparentColor = transparentColor;
    picture.gifBackgroundIndex = backgroundIndex;
    picture.canvasWidth = canvasWidth;
    picture.canvasHeight = canvasHeight;
    picture.frameDelay = frameDelay;
    picture.gifTransparentIndex = transparentIndex;
    picture.gifControlFlags = controlFlags;
    picture.gifImageFlags = imageFlags;
    for (const RefPtr<CImageObject>& o : objects) picture.objects.AddTail(o.get());
    return true;
}

bool ReadPictureFile(const std::string& path, CPicture& picture, ProgressSink* progress) {
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, bytes) &&
           ReadPictureMemory(bytes.data(), bytes.size(), picture, progress);
}

// ---- writing --------------------------------------------------------------------------------

namespace {

// Where the writer's bytes go: appended in order, with the record table patched at the end.
class ByteOut {
public:
    virtual ~ByteOut() = default;
    virtual bool Append(const std::uint8_t* p, std::size_t n) = 0;
    virtual bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) = 0;
};

class MemoryOut : public ByteOut {
public:
    explicit MemoryOut(std::vector<std::uint8_t>& v) : v_(v) {}
    bool Append(const std::uint8_t* p, std::size_t n) override {
        v_.insert(v_.end(), p, p + n);
        return true;
    }
    bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) override {
        if (offset + n > v_.size()) return false;
        std::memcpy(v_.data() + offset, p, n);
        return true;
    }

private:
    std::vector<std::uint8_t>& v_;
};

class FileOut : public ByteOut {
public:
    explicit FileOut(std::FILE* f) : f_(f) {}
    bool Append(const std::uint8_t* p, std::size_t n) override {
        return std::fwrite(p, 1, n, f_) == n;
    }
    bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) override {
        if (offset > static_cast<std::size_t>(std::numeric_limits<long>::max())) return false;
        if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        const bool ok = std::fwrite(p, 1, n, f_) == n;
        return std::fseek(f_, 0, SEEK_END) == 0 && ok;
    }

private:
    std::FILE* f_;
};

bool WriteNative(const CPicture& picture, ByteOut& out, ProgressSink* progress) {
    const std::size_t count = picture.objects.Count();
    if (count > std::numeric_limits<std::uint32_t>::max()) return false;
    for (const auto& o : picture.objects) {
        const CPixelBuffer* b = o->Buffer();
        if (!b || !b->Dib() || b->BitCount() != 32 || b->Width() == 0 || b->Height() == 0)
            return false;
    }

    std::array<std::uint8_t, kNativeHeaderSize> header{};
    std::memcpy(header.data(), kTag.data(), 4);
    std::memcpy(header.data() + 4, kVersion.data(), 4);
    PutU32(header.data() + 8, picture.transparentColor);
    PutU32(header.data() + 12, static_cast<std::uint32_t>(picture.gifBackgroundIndex));
    PutU32(header.data() + 16, static_cast<std::uint32_t>(picture.canvasWidth));
    PutU32(header.data() + 20, static_cast<std::uint32_t>(picture.canvasHeight));
    PutU16(header.data() + 26, static_cast<std::uint16_t>(picture.frameDelay & 0xFFFF));
    header[28] = picture.gifTransparentIndex;
    header[29] = picture.gifControlFlags;
    header[30] = picture.gifImageFlags;
    PutU32(header.data() + 32, static_cast<std::uint32_t>(count));
    if (!out.Append(header.data(), header.size())) return false;

    std::vector<std::uint8_t> records(count * kNativeRecordSize, 0);
    std::size_t i = 0;
    for (const auto& o : picture.objects) {
        std::uint8_t* r = records.data() + i * kNativeRecordSize;
        const CPixelBuffer& b = *o->Buffer();
        PutU32(r, b.Width());
        PutU32(r + 4, b.Height());
        std::memcpy(r + 8, b.Name().data(), std::min(b.Name().size(), kNativeNameSize));
        PutU32(r + 56, static_cast<std::uint32_t>(o->X()));
        PutU32(r + 60, static_cast<std::uint32_t>(o->Y()));
        r[64] = o->Visible() ? 1 : 0;
        r[65] = o->Locked() ? 1 : 0;
        r[66] = o->Transparency();
        ++i;
    }
    if (!out.Append(records.data(), records.size())) return false;

    ReportProgress(progress, 0);
    std::uint64_t position = kNativeHeaderSize + records.size();
    std::vector<std::uint8_t> packed;
    i = 0;
    for (const auto& o : picture.objects) {
        const CPixelBuffer& b = *o->Buffer();
        const std::size_t width = b.Width();
        const ConstDib32View view = ConstView32(b.Dib());
        packed.resize(4 * std::size_t{b.Height()} * PackBitsBound(width));
        std::size_t used = 0;
        for (const std::size_t byte : kPlaneByte) {
            for (std::int32_t y = 0; y < view.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint8_t*>(view.Row(y));
                used += PackBitsEncodeRow(row + byte, 4, width, packed.data() + used);
            }
        }
        // Offsets and lengths are 32-bit fields: a file that outgrows them cannot be written.
        if (position + used > std::numeric_limits<std::uint32_t>::max()) return false;
        if (!out.Append(packed.data(), used)) return false;
        std::uint8_t* r = records.data() + i * kNativeRecordSize;
        PutU32(r + 68, static_cast<std::uint32_t>(position));
        PutU32(r + 72, static_cast<std::uint32_t>(used));
        position += used;
        ++i;
        ReportProgress(progress, static_cast<int>(100 * i / count));
    }
    return records.empty() || out.Patch(kNativeHeaderSize, records.data(), records.size());
}

}  // namespace

bool WritePictureMemory(const CPicture& picture, std::vector<std::uint8_t>& out,
                        ProgressSink* progress) {
    out.clear();
    MemoryOut sink(out);
    return WriteNative(picture, sink, progress);
}

bool WritePictureFile(const std::string& path, const CPicture& picture, ProgressSink* progress) {
    if (path.empty()) return false;
    ReplacingFile file(path);
    std::FILE* f = file.Stream();
    if (!f) return false;
    FileOut sink(f);
    return WriteNative(picture, sink, progress) && file.Commit();
}

}  // namespace mirabel
