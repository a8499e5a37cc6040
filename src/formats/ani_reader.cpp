// Animated cursors: a RIFF "ACON" file whose "icon" chunks each hold a one-image cursor file.
// Chunks are walked by their lengths, so an image never runs past its chunk and tags inside
// another chunk's data are never taken for chunks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/icon_reader.h"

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
    bool haveHeader = false;
    std::uint32_t frames = 0;
    std::uint32_t defaultRate = 0;
    bool haveRate = false;
    std::uint32_t firstRate = 0;
    bool previewDone = false;
};

bool ReadIconChunk(AniScan& s, const std::uint8_t* data, std::size_t length) {
    // A one-image icon or cursor file: 6-byte header and one directory entry, then the image.
    if (length < 22) return false;
    formats::ByteReader icon(data, length);
    icon.Seek(22);
    return ReadIconImage(s.picture, icon, length - 22, !s.preview, !s.preview, s.context);
}

// Walks the chunks of [data, data + size); false on a structural failure.
constexpr int kMaxListDepth = 4;

bool WalkChunks(AniScan& s, const std::uint8_t* base, std::size_t begin, std::size_t end,
                int depth) {
    formats::ByteReader r(base, end);
    r.Seek(begin);
    while (!s.previewDone) {
        if (r.Remaining() < 4) return true;  // end of the data: the scan has ended
        char tag[4];
        r.Read(tag, 4);
        std::uint32_t len;
        if (!r.U32LE(len)) return false;
        if (len > r.Remaining()) return false;
        const std::size_t body = r.Position();
        const std::size_t next = body + len + (len & 1);
        if (std::memcmp(tag, "LIST", 4) == 0) {
            // The list's type ("fram", "INFO") comes first, then its chunks.
            if (len < 4 || depth >= kMaxListDepth) return false;
            if (!WalkChunks(s, base, body + 4, body + len, depth + 1)) return false;
        } else if (std::memcmp(tag, "anih", 4) == 0) {
            if (len < 36) return false;
            formats::ByteReader h(base + body, len);
            std::uint32_t headerSize;
            h.U32LE(headerSize);
            h.U32LE(s.frames);
            h.Skip(20);
            h.U32LE(s.defaultRate);
            s.haveHeader = true;
        } else if (std::memcmp(tag, "rate", 4) == 0) {
            // One rate per step; only the first is used.
            if (len >= 4 && !s.haveRate) {
                formats::ByteReader rate(base + body, len);
                rate.U32LE(s.firstRate);
                s.haveRate = true;
            }
        } else if (std::memcmp(tag, "icon", 4) == 0) {
            // A file announcing fewer frames is refused before its surplus frames are read.
            if (s.haveHeader && s.picture.objects.Count() >= s.frames) return false;
            if (!ReadIconChunk(s, base + body, len)) return false;
            if (s.preview) s.previewDone = true;
            if (s.fileSize) ReportProgress(s.progress, static_cast<int>(body * 100 / s.fileSize));
        }
        // Anything else ("seq ", "INAM", "IART", "JUNK", ...) is passed over by its length.
        if (next > end) return r.Position() + len == end;  // a final odd chunk without its pad
        r.Seek(next);
    }
    return true;
}

bool ReadAniBytes(CPicture& picture, const std::uint8_t* data, std::size_t size,
                  ProgressSink* progress, PngBlockDecoder png, bool preview) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "ACON", 4) != 0)
        return false;
    AniScan s{picture, {}, preview, progress, size};
    s.context.png = png;
    ReportProgress(progress, static_cast<int>(8 * 100 / size));
    if (!WalkChunks(s, data, 12, size, 0)) return false;
    if (preview) return s.previewDone;
    if (!s.haveHeader || s.frames == 0 || picture.objects.Count() != s.frames) return false;
    picture.frameDelay = AniRateToDelay(s.haveRate ? s.firstRate : s.defaultRate);
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool ReadAnimatedCursorMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                              ProgressSink* progress, PngBlockDecoder png) {
    if (ReadAniBytes(picture, data, size, progress, png, false)) return true;
    picture.Reset();
    return false;
}

bool ReadAnimatedCursorFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                            PngBlockDecoder png) {
    std::vector<std::uint8_t> bytes;
    if (!formats::ReadWholeFile(path, bytes)) return false;
    return ReadAnimatedCursorMemory(picture, bytes.data(), bytes.size(), progress, png);
}

bool ReadAnimatedCursorPreview(CPicture& picture, const std::string& path, PngBlockDecoder png) {
    std::vector<std::uint8_t> bytes;
    if (!formats::ReadWholeFile(path, bytes)) return false;
    if (ReadAniBytes(picture, bytes.data(), bytes.size(), nullptr, png, true)) return true;
    picture.Reset();
    return false;
}

}  // namespace mirabel
