// Animated cursors: a RIFF "ACON" file whose "icon" chunks each hold a one-image cursor file.
// Chunks are walked by their lengths, so an image never runs past its chunk and tags inside
// another chunk's data are never taken for chunks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/icon_reader.h"
#include "platform/io/file_io.h"

namespace mirabel {

std::uint32_t AniRateToDelay(std::uint32_t rate) {
    const std::uint32_t r = std::min<std::uint32_t>(rate, 65535);
    return static_cast<std::uint32_t>(r * 5 * 0.33333334 + 0.5);
}

namespace {

struct AniScan {
    CPicture& picture;
    IconReadContext context;
    bool preview;
    ProgressSink* progress;
    std::size_t fileSize;
    Failure* failure;
    bool haveHeader = false;
    std::uint32_t frames = 0;
    std::uint32_t defaultRate = 0;
    bool haveRate = false;
    std::uint32_t firstRate = 0;
    bool previewDone = false;
};

bool Refuse(AniScan& s, const std::string& reason) { return Fail(s.failure, "ANI: " + reason); }

bool ReadIconChunk(AniScan& s, const std::uint8_t* data, std::size_t length) {
    const std::string icon = "icon " + std::to_string(s.picture.objects.Count() + 1) + ": ";
    // A one-image icon or cursor file: 6-byte header and one directory entry, then the image.
    if (length < 22) return Refuse(s, icon + "chunk of " + std::to_string(length) + " bytes");
    bytes::ByteReader reader(data, length);
    reader.Seek(22);
    Failure why;
    if (ReadIconImage(s.picture, reader, length - 22, !s.preview, !s.preview, s.context, &why))
        return true;
    return Refuse(s, icon + why.Reason());
}

// Walks the chunks of [data, data + size); false on a structural failure.
constexpr int kMaxListDepth = 4;

bool WalkChunks(AniScan& s, const std::uint8_t* base, std::size_t begin, std::size_t end,
                int depth);

// One chunk's body; false on a structural failure.
bool ReadChunk(AniScan& s, const char (&tag)[4], const std::uint8_t* base, std::size_t body,
               std::uint32_t len, int depth) {
    const std::string name(tag, 4);
    if (name == "LIST") {
        // The list's type ("fram", "INFO") comes first, then its chunks.
        if (len < 4) return Refuse(s, "LIST chunk of " + std::to_string(len) + " bytes");
        if (depth >= kMaxListDepth) return Refuse(s, "lists nested deeper than 4");
        return WalkChunks(s, base, body + 4, body + len, depth + 1);
    }
    if (name == "anih") {
        if (len < 36) return Refuse(s, "anih chunk of " + std::to_string(len) + " bytes");
        bytes::ByteReader h(base + body, len);
        h.U32LE();  // its own size
        s.frames = h.U32LE();
        h.Skip(20);
        s.defaultRate = h.U32LE();
        s.haveHeader = true;
    } else if (name == "rate") {
        // One rate per step; only the first is used.
        if (len >= 4 && !s.haveRate) {
            s.firstRate = bytes::ByteReader(base + body, len).U32LE();
            s.haveRate = true;
        }
    } else if (name == "icon") {
        // A file announcing fewer frames is refused before its surplus frames are read.
        if (s.haveHeader && s.picture.objects.Count() >= s.frames)
            return Refuse(s, "frame count " + std::to_string(s.frames) + " but more icons");
        if (!ReadIconChunk(s, base + body, len)) return false;
        if (s.preview) s.previewDone = true;
        if (s.fileSize) ReportProgress(s.progress, static_cast<int>(body * 100 / s.fileSize));
    }
    // Anything else ("seq ", "INAM", "IART", "JUNK", ...) is passed over by its length.
    return true;
}

bool WalkChunks(AniScan& s, const std::uint8_t* base, std::size_t begin, std::size_t end,
                int depth) {
    bytes::ByteReader r(base, end);
    r.Seek(begin);
    while (!s.previewDone) {
        if (r.Remaining() < 4) return true;  // end of the data: the scan has ended
        char tag[4] = {};
        r.Bytes(tag, 4);
        std::uint32_t len;
        if (!r.U32LE(len))
            return Refuse(s, "chunk \"" + std::string(tag, 4) + "\" without its length");
        if (len > r.Remaining())
            return Refuse(s, "chunk \"" + std::string(tag, 4) + "\" of " + std::to_string(len) +
                                 " bytes past the end of the file");
        const std::size_t body = r.Pos();
        const std::size_t next = body + len + (len & 1);
        if (!ReadChunk(s, tag, base, body, len, depth)) return false;
        if (next > end) return r.Pos() + len == end;  // a final odd chunk without its pad
        r.Seek(next);
    }
    return true;
}

bool ReadAniBytes(CPicture& picture, const std::uint8_t* data, std::size_t size,
                  ProgressSink* progress, PngBlockDecoder png, bool preview, Failure* failure) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "ACON", 4) != 0)
        return Fail(failure, "ANI: no \"RIFF\" \"ACON\" header");
    AniScan s{picture, {}, preview, progress, size, failure};
    s.context.png = png;
    ReportProgress(progress, static_cast<int>(8 * 100 / size));
    if (!WalkChunks(s, data, 12, size, 0)) return false;
    if (preview) return s.previewDone;
    if (!s.haveHeader) return Refuse(s, "no anih header");
    if (s.frames == 0 || picture.objects.Count() != s.frames)
        return Refuse(s, "frame count " + std::to_string(s.frames) + " but " +
                             std::to_string(picture.objects.Count()) + " icons");
    picture.frameDelay = AniRateToDelay(s.haveRate ? s.firstRate : s.defaultRate);
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool ReadAnimatedCursorMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                              ProgressSink* progress, PngBlockDecoder png, Failure* failure) {
    if (ReadAniBytes(picture, data, size, progress, png, false, failure)) return true;
    picture.Reset();
    return false;
}

bool ReadAnimatedCursorFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                            PngBlockDecoder png, Failure* failure) {
    return ReadFileWith(
        path,
        [&](const std::uint8_t* d, std::size_t n) {
            return ReadAnimatedCursorMemory(picture, d, n, progress, png, failure);
        },
        failure);
}

bool ReadAnimatedCursorPreview(CPicture& picture, const std::string& path, PngBlockDecoder png) {
    return ReadFileWith(path, [&](const std::uint8_t* d, std::size_t n) {
        if (ReadAniBytes(picture, d, n, nullptr, png, true, nullptr)) return true;
        picture.Reset();
        return false;
    });
}

}  // namespace mirabel
