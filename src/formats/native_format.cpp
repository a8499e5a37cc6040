/*
 * Converts a picture to and from a header, a table of fixed-size records and packed colour planes.
 * Reading parses and checks the header and the whole table first, then decodes each object from
 * the offset in its record, and changes the picture last. Writing sends the same pieces in file
 * order through a NativeOutput, so that memory and disk share one path. Offsets and packed sizes
 * are known only after packing, so the table goes out once to hold its place and is patched over
 * at the end. The public functions run this work inside FailOnAllocation, because the vectors and
 * strings on the way can throw.
 */
#include "formats/native_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dib/dib.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/bytes/load_limits.h"
#include "platform/bytes/packbits.h"
#include "platform/io/file_io.h"
#include "platform/services/out_of_memory.h"

namespace mirabel {
namespace {

using bytes::ByteReader;
using bytes::ByteWriter;

constexpr char kTag[4] = {'M', 'R', 'B', ' '};
constexpr char kVersion[4] = {'2', '0', '0', '0'};
// Byte of each plane inside a blue, green, red, alpha pixel, in file order.
constexpr std::array<std::size_t, 4> kPlaneByte{2, 1, 0, 3};

bool Refuse(Failure* failure, const std::string& reason) { return Fail(failure, "MRB: " + reason); }

// ---- the header and the records, field by field -------------------------------------------

NativeHeader ReadHeader(ByteReader& r) {
    // The reads are sequential, so their order is the file layout: 4 + 4 + 4 x 4 + 2 x 2 + 4 x 1 +
    // 4 = 36 bytes. None of them is checked here; ParseFile must have seen at least
    // kNativeHeaderSize bytes first.
    NativeHeader h{};
    r.Bytes(h.tag, 4);
    r.Bytes(h.version, 4);
    h.transparentColor = r.U32LE();
    h.backgroundIndex = r.I32LE();
    h.canvasWidth = r.I32LE();
    h.canvasHeight = r.I32LE();
    h.reserved1 = r.U16LE();
    h.frameDelay = r.U16LE();
    h.transparentIndex = r.U8();
    h.controlFlags = r.U8();
    h.imageFlags = r.U8();
    h.reserved2 = r.U8();
    h.count = r.U32LE();
    return h;
}

// Mirror of ReadHeader: a field moved in one must move in the other. The casts of signed fields
// keep the bit pattern, so -1 goes out as four 0xFF bytes and comes back from I32LE as -1.
void PutHeader(ByteWriter& w, const NativeHeader& h) {
    w.Bytes(h.tag, 4);
    w.Bytes(h.version, 4);
    w.U32LE(h.transparentColor);
    w.U32LE(static_cast<std::uint32_t>(h.backgroundIndex));
    w.U32LE(static_cast<std::uint32_t>(h.canvasWidth));
    w.U32LE(static_cast<std::uint32_t>(h.canvasHeight));
    w.U16LE(h.reserved1);
    w.U16LE(h.frameDelay);
    w.U8(h.transparentIndex);
    w.U8(h.controlFlags);
    w.U8(h.imageFlags);
    w.U8(h.reserved2);
    w.U32LE(h.count);
}

// Continues where the previous record ended and checks nothing itself; CheckHeader has already
// shown that the whole table lies inside the file.
NativeRecord ReadRecord(ByteReader& r) {
    NativeRecord rec{};
    rec.width = r.U32LE();
    rec.height = r.U32LE();
    r.Bytes(rec.name, kNativeNameSize);
    rec.x = r.I32LE();
    rec.y = r.I32LE();
    rec.visible = r.U8();
    rec.locked = r.U8();
    rec.transparency = r.U8();
    rec.reserved = r.U8();
    rec.offset = r.U32LE();
    rec.length = r.U32LE();
    return rec;
}

// Must write the fields at the same offsets as the struct has them, because WriteNative later
// patches this output at offsetof positions (68 for offset, 72 for length).
void PutRecord(ByteWriter& w, const NativeRecord& rec) {
    w.U32LE(rec.width);
    w.U32LE(rec.height);
    w.Bytes(rec.name, kNativeNameSize);
    w.U32LE(static_cast<std::uint32_t>(rec.x));
    w.U32LE(static_cast<std::uint32_t>(rec.y));
    w.U8(rec.visible);
    w.U8(rec.locked);
    w.U8(rec.transparency);
    w.U8(rec.reserved);
    w.U32LE(rec.offset);
    w.U32LE(rec.length);
}

// The stored name: up to the first NUL, or the whole field.
std::string RecordName(const NativeRecord& rec) {
    // The search is bounded by the field because a name of exactly 48 bytes has no NUL to stop at.
    const void* nul = std::memchr(rec.name, 0, kNativeNameSize);
    const std::size_t n =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rec.name) : kNativeNameSize;
    return std::string(rec.name, n);
}

// ---- reading --------------------------------------------------------------------------------

// Tag, version, canvas and the record table inside the file.
bool CheckHeader(const NativeHeader& h, std::size_t size, Failure* failure) {
    if (std::memcmp(h.tag, kTag, 4) != 0) return Refuse(failure, "no \"MRB \" tag");
    // The version field has no terminator, so the message is built with an explicit length of 4.
    if (std::memcmp(h.version, kVersion, 4) != 0)
        return Refuse(failure, "version \"" + std::string(h.version, 4) + "\"");
    if (const std::string problem = bytes::SizeProblem(h.canvasWidth, h.canvasHeight);
        !problem.empty())
        return Refuse(failure, "canvas " + problem);
    // Every record must lie inside the file before any of them is read.
    const std::uint64_t recordsEnd = kNativeHeaderSize + std::uint64_t{h.count} * kNativeRecordSize;
    // The sum is formed in 64 bits, so even the largest 32-bit count cannot wrap it. Two records
    // need 36 + 2 x 76 = 188 bytes. Passing this also bounds the table that ParseFile allocates by
    // the size of the file.
    if (recordsEnd > size)
        return Refuse(failure,
                      std::to_string(h.count) + " object records past the end of the file");
    return true;
}

// One record's size, position and data offset against the limits and the file's size.
bool CheckRecord(const NativeRecord& r, std::size_t size, bytes::PixelBudget& budget,
                 const std::string& object, Failure* failure) {
    if (const std::string problem = budget.Problem(r.width, r.height); !problem.empty())
        return Refuse(failure, object + problem);
    // The same budget passes through every record of the file, so this object is charged before
    // the next one is checked against it.
    budget.Take(r.width, r.height);
    if (!bytes::PositionAllowed(r.x, r.y))
        return Refuse(failure, object + "position " + std::to_string(r.x) + ", " +
                                   std::to_string(r.y) + " beyond the limits");
    // The planes need at least two bytes per 128 samples of every row.
    const std::uint64_t minimum = 4ull * r.height * PackBitsMinimum(r.width);
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset beyond the end. With 1000 bytes and an offset of 900, the planes have 100 bytes to
    // fit in.
    if (r.offset > size || size - r.offset < minimum)
        return Refuse(failure, object + "pixel data past the end of the file");
    return true;
}

// Decodes the four planes of one object from data[offset..size) into a 32-bit block.
bool DecodePlanes(const std::uint8_t* data, std::size_t size, const NativeRecord& r,
                  std::uint8_t* dib) {
    // One input pointer runs through all rows of all four planes: each row starts where the
    // previous one stopped. The input is bounded by the end of the file, and the record's length
    // field is not consulted.
    const Dib32View view = View32(dib);
    const std::uint8_t* in = data + r.offset;
    const std::uint8_t* end = data + size;
    for (const std::size_t byte : kPlaneByte) {
        for (std::uint32_t y = 0; y < r.height; ++y) {
            auto* row = reinterpret_cast<std::uint8_t*>(view.Row(static_cast<std::int32_t>(y)));
            // Samples land four bytes apart, starting at the plane's byte: the red plane fills
            // bytes 2, 6, 10 and so on of the row. Each plane leaves the other three bytes of a
            // pixel alone.
            if (!PackBitsDecodeRow(&in, end, row + byte, 4, r.width)) return false;
        }
    }
    return true;
}

// Messages count objects from 1, so index 0 becomes "object 1: ".
std::string ObjectLabel(std::size_t i) { return "object " + std::to_string(i + 1) + ": "; }

// The header and every record, each checked before anything is allocated.
bool ParseFile(const std::uint8_t* data, std::size_t size, NativeHeader& header,
               std::vector<NativeRecord>& records, Failure* failure) {
    // This test has to come before ReadHeader, which reads its 36 bytes without looking at the
    // size.
    if (!data || size < kNativeHeaderSize) return Refuse(failure, "header cut short");
    ByteReader r(data, size);
    header = ReadHeader(r);
    if (!CheckHeader(header, size, failure)) return false;
    // The count can be used for an allocation only now that CheckHeader has compared it with the
    // file size.
    records.resize(header.count);
    bytes::PixelBudget budget;
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i] = ReadRecord(r);
        if (!CheckRecord(records[i], size, budget, ObjectLabel(i), failure)) return false;
    }
    return true;
}

// Every object's planes, decoded into new objects.
bool DecodeObjects(const std::uint8_t* data, std::size_t size,
                   const std::vector<NativeRecord>& records,
                   std::vector<RefPtr<CImageObject>>& objects, ProgressSink* progress,
                   Failure* failure) {
    const std::size_t count = records.size();
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const NativeRecord& r = records[i];
        // Blocks are allocated only after every record has passed CheckRecord, so a bad last
        // record is refused before the first block is created.
        DibPtr dib = CreateDib(static_cast<std::int32_t>(r.width),
                               static_cast<std::int32_t>(r.height), 32, 0);
        if (!dib) return Refuse(failure, ObjectLabel(i) + "not enough memory");
        if (!DecodePlanes(data, size, r, dib.get()))
            return Refuse(failure, ObjectLabel(i) + "pixel data cut short");
        RefPtr<CImageObject> object = MakeImageObject(std::move(dib), RecordName(r));
        object->SetPosition(r.x, r.y);
        object->SetVisible(r.visible != 0);
        object->SetLocked(r.locked != 0);
        object->SetTransparency(r.transparency);
        objects.push_back(std::move(object));
        // The index is not yet advanced, so four objects report 0, 25, 50 and 75. The division
        // cannot meet a zero count, since the loop does not run then.
        ReportProgress(progress, static_cast<int>(std::uint64_t{100} * i / count));
    }
    return true;
}

bool ReadNative(const std::uint8_t* data, std::size_t size, CPicture& picture,
                ProgressSink* progress, Failure* failure) {
    NativeHeader h;
    std::vector<NativeRecord> records;
    // The header and records live in locals, so a refusal here or in DecodeObjects returns before
    // the picture is touched.
    if (!ParseFile(data, size, h, records, failure)) return false;
    // Objects join the picture only when the whole file has been decoded.
    std::vector<RefPtr<CImageObject>> objects;
    if (!DecodeObjects(data, size, records, objects, progress, failure)) return false;
    picture.transparentColor = h.transparentColor;
    picture.gifBackgroundIndex = h.backgroundIndex;
    picture.canvasWidth = h.canvasWidth;
    picture.canvasHeight = h.canvasHeight;
    picture.frameDelay = h.frameDelay;
    picture.gifTransparentIndex = h.transparentIndex;
    picture.gifControlFlags = h.controlFlags;
    picture.gifImageFlags = h.imageFlags;
    // Appending in table order keeps the stacking: the first record is the backmost object.
    for (const RefPtr<CImageObject>& o : objects) picture.objects.AddTail(o.get());
    return true;
}

}  // namespace

bool ReadPictureMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                       ProgressSink* progress, Failure* failure) {
    return FailOnAllocation(failure,
                            [&] { return ReadNative(data, size, picture, progress, failure); });
}

// The file access sits inside FailOnAllocation too, so memory that runs out while the file is
// being loaded takes the same way out as during decoding.
bool ReadPictureFile(const std::string& path, CPicture& picture, ProgressSink* progress,
                     Failure* failure) {
    return FailOnAllocation(failure, [&] {
        return ReadFileWith(
            path,
            [&](const std::uint8_t* d, std::size_t n) {
                return ReadNative(d, n, picture, progress, failure);
            },
            failure);
    });
}

// ---- writing --------------------------------------------------------------------------------

namespace {

// Where the writer's bytes go, in order, with the record table written again at the end: a
// vector in memory, or the file, row by row, so that a save never holds a second copy of the
// picture.
class NativeOutput {
public:
    virtual ~NativeOutput() = default;
    // Adds n bytes at the end; n may be 0. WriteNative gives up at the first false.
    virtual bool Append(const std::uint8_t* p, std::size_t n) = 0;
    // Overwrites bytes that were appended earlier. It must not change the total size, and later
    // appends still belong at the end.
    virtual bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) = 0;
};

// Holds a reference to the caller's vector, which must outlive this object. Append has no failure
// to return: a vector that cannot grow throws, and WritePictureMemory runs the writer inside
// FailOnAllocation for that.
class MemoryOutput : public NativeOutput {
public:
    explicit MemoryOutput(std::vector<std::uint8_t>& v) : v_(v) {}
    bool Append(const std::uint8_t* p, std::size_t n) override {
        v_.insert(v_.end(), p, p + n);
        return true;
    }
    bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) override {
        // Patching never extends the vector: 76 bytes at offset 36 need at least 112 bytes already
        // there.
        if (offset + n > v_.size()) return false;
        std::memcpy(v_.data() + offset, p, n);
        return true;
    }

private:
    std::vector<std::uint8_t>& v_;
};

// Borrows the stream without closing it; in WriteNativeFile the ReplacingFile owns it and has to
// outlive this object.
class FileOutput : public NativeOutput {
public:
    explicit FileOutput(std::FILE* f) : f_(f) {}
    bool Append(const std::uint8_t* p, std::size_t n) override {
        // An empty piece (a picture without objects has no pixel data) may come as a null
        // pointer, which fwrite must not be given.
        return n == 0 || std::fwrite(p, 1, n, f_) == n;
    }
    bool Patch(std::size_t offset, const std::uint8_t* p, std::size_t n) override {
        // fseek takes a long, so a larger offset would change its value in the cast.
        if (offset > static_cast<std::size_t>(std::numeric_limits<long>::max())) return false;
        if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        const bool ok = std::fwrite(p, 1, n, f_) == n;
        // The seek comes first in the condition so that it runs even after a failed write, putting
        // the position back at the end for further appends.
        return std::fseek(f_, 0, SEEK_END) == 0 && ok;
    }

private:
    std::FILE* f_;
};

// Runs before the first byte goes out. RecordOf and WritePlanes dereference the buffer without a
// test and rely on this pass, and HeaderOf narrows the object count to 32 bits on the strength of
// the first check.
bool CheckWritable(const CPicture& picture, Failure* failure) {
    if (picture.objects.Count() > std::numeric_limits<std::uint32_t>::max())
        return Refuse(failure, "too many objects");
    std::size_t i = 0;
    for (const auto& o : picture.objects) {
        const CPixelBuffer* b = o->Buffer();
        // The null tests must stay in front of the calls on the buffer. Only 32 bits will do,
        // because WritePlanes steps four bytes from sample to sample.
        if (!b || !b->Dib() || b->BitCount() != 32 || b->Width() == 0 || b->Height() == 0)
            return Refuse(failure, ObjectLabel(i) + "no 32-bit image");
        ++i;
    }
    return true;
}

// Starting from a zeroed struct gives the two reserved fields their 0.
NativeHeader HeaderOf(const CPicture& picture) {
    NativeHeader h{};
    std::memcpy(h.tag, kTag, 4);
    std::memcpy(h.version, kVersion, 4);
    h.transparentColor = picture.transparentColor;
    h.backgroundIndex = picture.gifBackgroundIndex;
    h.canvasWidth = picture.canvasWidth;
    h.canvasHeight = picture.canvasHeight;
    // The field holds 16 bits, so only the low half is stored: 65537 becomes 1.
    h.frameDelay = static_cast<std::uint16_t>(picture.frameDelay & 0xFFFF);
    h.transparentIndex = picture.gifTransparentIndex;
    h.controlFlags = picture.gifControlFlags;
    h.imageFlags = picture.gifImageFlags;
    h.count = static_cast<std::uint32_t>(picture.objects.Count());
    return h;
}

// The record of an object; offset and length are filled once its planes are written.
NativeRecord RecordOf(const CImageObject& o) {
    NativeRecord r{};
    const CPixelBuffer& b = *o.Buffer();
    r.width = b.Width();
    r.height = b.Height();
    // The struct was zeroed, so a short name is already padded with NULs. A name of 60 bytes keeps
    // its first 48 and no terminator, which RecordName accepts.
    std::memcpy(r.name, b.Name().data(), std::min(b.Name().size(), kNativeNameSize));
    r.x = o.X();
    r.y = o.Y();
    r.visible = o.Visible() ? 1 : 0;
    r.locked = o.Locked() ? 1 : 0;
    r.transparency = o.Transparency();
    return r;
}

// Writes the four planes of a buffer, each row packed on its own, a row at a time through one
// row's scratch space, so that a save needs no memory in proportion to the picture. Adds the
// bytes written to `used`; false when the output fails.
bool WritePlanes(const CPixelBuffer& b, NativeOutput& out, std::vector<std::uint8_t>& scratch,
                 std::uint64_t& used) {
    const std::size_t width = b.Width();
    const ConstDib32View view = ConstView32(b.Dib());
    // Room for the worst packed row of this width. The vector belongs to WriteNative and is passed
    // along from object to object, so its storage can be reused.
    scratch.resize(PackBitsBound(width));
    for (const std::size_t byte : kPlaneByte) {
        for (std::int32_t y = 0; y < view.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(view.Row(y));
            const std::size_t n = PackBitsEncodeRow(row + byte, 4, width, scratch.data());
            if (!out.Append(scratch.data(), n)) return false;
            used += n;
        }
    }
    return true;
}

// The order is fixed: check, header, table with zero offsets, planes, then the table again. The
// offsets count from the start of the output, so the output must be empty on entry.
bool WriteNative(const CPicture& picture, NativeOutput& out, ProgressSink* progress,
                 Failure* failure) {
    if (!CheckWritable(picture, failure)) return false;
    ByteWriter head;
    PutHeader(head, HeaderOf(picture));
    if (!out.Append(head.Buffer().data(), head.Pos()))
        return Fail(failure, "cannot write: " + ErrnoText());

    std::vector<NativeRecord> records;
    records.reserve(picture.objects.Count());
    for (const auto& o : picture.objects) records.push_back(RecordOf(*o));
    ByteWriter table;
    for (const NativeRecord& r : records) PutRecord(table, r);
    // Holds the place of the table; offset and length are still 0 in every record. Without objects
    // this is an append of zero bytes.
    if (!out.Append(table.Buffer().data(), table.Pos()))
        return Fail(failure, "cannot write: " + ErrnoText());

    ReportProgress(progress, 0);
    // The first object's planes follow the table directly: with two objects at 36 + 152 = 188.
    std::uint64_t position = kNativeHeaderSize + table.Pos();
    std::vector<std::uint8_t> scratch;
    std::size_t i = 0;
    for (const auto& o : picture.objects) {
        std::uint64_t used = 0;
        if (!WritePlanes(*o->Buffer(), out, scratch, used))
            return Fail(failure, "cannot write: " + ErrnoText());
        // Offsets and lengths are 32-bit fields: a file that outgrows them cannot be written.
        if (position + used > std::numeric_limits<std::uint32_t>::max())
            return Refuse(failure, "file larger than 4 GiB");
        // Changes only the table in memory. For the second object, i = 1, the offset goes to byte
        // 76 + 68 = 144 and the length to byte 148. The range check above makes both casts exact.
        table.PatchU32LE(i * kNativeRecordSize + offsetof(NativeRecord, offset),
                         static_cast<std::uint32_t>(position));
        table.PatchU32LE(i * kNativeRecordSize + offsetof(NativeRecord, length),
                         static_cast<std::uint32_t>(used));
        position += used;
        ++i;
        // The index has already been advanced, so the last object reports 100.
        ReportProgress(progress, static_cast<int>(100 * i / records.size()));
    }
    // The table has kept its size since it was appended, so this replaces exactly those bytes and
    // leaves the planes behind it untouched.
    if (!records.empty() && !out.Patch(kNativeHeaderSize, table.Buffer().data(), table.Pos()))
        return Fail(failure, "cannot write: " + ErrnoText());
    return true;
}

bool WriteNativeFile(const std::string& path, const CPicture& picture, ProgressSink* progress,
                     Failure* failure) {
    ReplacingFile file(path);
    std::FILE* f = file.Stream();
    if (!f) return Fail(failure, file.IsOpen() ? "cannot create: " + ErrnoText() : file.Reason());
    FileOutput sink(f);
    if (!WriteNative(picture, sink, progress, failure)) return false;
    // Committing comes last, after the patched table is in the stream. The returns before it leave
    // the target file as it was.
    if (!file.Commit()) return Fail(failure, file.Reason());
    return true;
}

}  // namespace

// Earlier contents of the vector are dropped even when the save then fails. Starting empty is
// required, since the table is patched at a fixed offset from the beginning.
bool WritePictureMemory(const CPicture& picture, std::vector<std::uint8_t>& out,
                        ProgressSink* progress, Failure* failure) {
    out.clear();
    MemoryOutput sink(out);
    return FailOnAllocation(failure, [&] { return WriteNative(picture, sink, progress, failure); });
}

bool WritePictureFile(const std::string& path, const CPicture& picture, ProgressSink* progress,
                      Failure* failure) {
    if (path.empty()) return Refuse(failure, "no file name");
    return FailOnAllocation(failure,
                            [&] { return WriteNativeFile(path, picture, progress, failure); });
}

}  // namespace mirabel
