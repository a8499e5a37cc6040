/*
 * Decodes AVI video into a picture's image objects, one 32-bit image per frame. The main header is
 * parsed directly for the frame count and size, while FFmpeg does the demuxing, decoding and
 * colour conversion. Both entry points at the end probe the header, load FFmpeg, open the input
 * and then share one loop that pulls frames until it gets null. Moving from one video stream to
 * the next happens inside the frame getter, so that loop sees a single sequence. FFmpeg is reached
 * through one process-wide pointer, which must be set before an input is opened.
 */
#include "formats/avi_reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "formats/ffmpeg_api.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/load_limits.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

// FFmpeg once an AVI has been opened in this process; null before.
std::atomic<const FfmpegApi*> g_ffmpeg{nullptr};

// Dereferences without a check: LoadedFfmpeg must have succeeded once before any caller gets here.
// CloseAll tests the pointer itself because it also runs for readers that never opened anything.
const FfmpegApi& Ff() { return *g_ffmpeg.load(); }

bool LoadedFfmpeg(Failure* failure) {
    std::string reason;
    const FfmpegApi* api = LoadFfmpeg(&reason);
    if (!api) return Fail(failure, "AVI: " + reason);
    g_ffmpeg.store(api);
    return true;
}

}  // namespace

// Accepts only the layout in which the hdrl list is the first chunk and avih the first in it; the
// chunk lengths are skipped, not used. info is written only on success.
bool ProbeAviHeader(const std::uint8_t* data, std::size_t size, AviHeaderInfo& info,
                    Failure* failure) {
    bytes::ByteReader r(data, size);
    if (!r.SkipTag("RIFF") || !r.Skip(4) || !r.SkipTag("AVI "))
        return Fail(failure, "AVI: no \"RIFF\" \"AVI \" header");
    if (!r.SkipTag("LIST") || !r.Skip(4) || !r.SkipTag("hdrl") || !r.SkipTag("avih") || !r.Skip(4))
        return Fail(failure, "AVI: no \"hdrl\" \"avih\" main header");
    std::uint32_t f[14];
    // The fields start at byte 32 of the file, so f[4] lies at byte 48, f[8] at 64 and f[9] at 68;
    // all fourteen need 88 bytes.
    for (std::uint32_t& v : f) v = r.U32LE();
    if (!r.Ok()) return Fail(failure, "AVI: main header cut short");
    info.totalFrames = f[4];
    info.width = f[8];
    info.height = f[9];
    return true;
}

// FFmpeg state: the demuxer (over the file or over bytes in memory), the decoder of the
// current stream and the converter to 32 bits.
struct CAviReader::Impl {
    std::string path;
    // The demuxer reads from this copy through ReadPacket, so it must stay unchanged while io is
    // open.
    std::vector<std::uint8_t> memory;
    bool fromMemory = false;
    std::size_t memoryPos = 0;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;  // index among all the file's streams
    // Set once the packets have run out and the decoder has been told so; from then on no more
    // packets are read for this stream.
    bool flushing = false;

    ~Impl() { CloseAll(); }

    // Read callback for data in memory. It may return less than asked: with 10 bytes left and
    // 32768 wanted it delivers 10, and the next call reports the end with AVERROR_EOF.
    static int ReadPacket(void* opaque, std::uint8_t* buf, int size) {
        auto* self = static_cast<Impl*>(opaque);
        const std::size_t left = self->memory.size() - self->memoryPos;
        if (left == 0) return AVERROR_EOF;
        const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
        std::memcpy(buf, self->memory.data() + self->memoryPos, n);
        self->memoryPos += n;
        return static_cast<int>(n);
    }
    // Seek callback, sharing memoryPos with ReadPacket. A target equal to the size is allowed and
    // makes the next read report the end; one outside 0..size returns -1 and leaves the position
    // alone. With 1000 bytes, SEEK_END and -100 give 900.
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Impl*>(opaque);
        const auto size = static_cast<std::int64_t>(self->memory.size());
        // FFmpeg asks for the total size this way; the position must not move.
        if (whence & AVSEEK_SIZE) return size;
        std::int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                base = 0;
                break;
            case SEEK_CUR:
                base = static_cast<std::int64_t>(self->memoryPos);
                break;
            case SEEK_END:
                base = size;
                break;
            default:
                return -1;
        }
        const std::int64_t pos = base + offset;
        if (pos < 0 || pos > size) return -1;
        self->memoryPos = static_cast<std::size_t>(pos);
        return pos;
    }

    // Drops only what belongs to the current stream; the demuxer, packet, frame and converter stay
    // for the next one.
    void CloseDecoder() {
        if (decoder) Ff().avcodec_free_context(&decoder);
        stream = -1;
        flushing = false;
    }
    // Can be called repeatedly, since every pointer is null afterwards. The demuxer is closed
    // before io because it reads through it.
    void CloseAll() {
        if (!g_ffmpeg.load()) return;  // nothing was ever opened
        CloseDecoder();
        if (format) Ff().avformat_close_input(&format);
        if (io) {
            // The buffer is freed through io, not through the pointer first allocated, because
            // FFmpeg may have replaced it; avio_context_free does not release it.
            Ff().av_freep(&io->buffer);
            Ff().avio_context_free(&io);
        }
        Ff().sws_freeContext(sws);
        // sws_freeContext takes the pointer by value, so it has to be cleared here.
        sws = nullptr;
        Ff().av_packet_free(&packet);
        Ff().av_frame_free(&frame);
    }

    // Opens the demuxer from the start of the data.
    bool OpenInput() {
        if (format) Ff().avformat_close_input(&format);
        if (io) {
            Ff().av_freep(&io->buffer);
            Ff().avio_context_free(&io);
        }
        format = Ff().avformat_alloc_context();
        if (!format) return false;
        if (fromMemory) {
            memoryPos = 0;
            constexpr int kBuffer = 32768;
            auto* buffer = static_cast<std::uint8_t*>(Ff().av_malloc(kBuffer));
            if (!buffer) return false;
            io = Ff().avio_alloc_context(buffer, kBuffer, 0, this, &Impl::ReadPacket, nullptr,
                                         &Impl::Seek);
            if (!io) {
                // Without an io context nothing else owns the buffer yet.
                Ff().av_free(buffer);
                return false;
            }
            // Must be set before avformat_open_input, which then reads through the callbacks and
            // needs no path.
            format->pb = io;
        }
        const AVInputFormat* avi = Ff().av_find_input_format("avi");
        if (Ff().avformat_open_input(&format, fromMemory ? nullptr : path.c_str(), avi, nullptr) <
            0) {
            format = nullptr;  // freed by the failed open
            return false;
        }
        if (Ff().avformat_find_stream_info(format, nullptr) < 0) return false;
        // Packet and frame are kept when the input is reopened for a later stream.
        if (!packet) packet = Ff().av_packet_alloc();
        if (!frame) frame = Ff().av_frame_alloc();
        return packet && frame;
    }
};

CAviReader::CAviReader() : impl_(std::make_unique<Impl>()) {}
CAviReader::~CAviReader() = default;

bool CAviReader::ReadHeader(const std::string& path, Failure* failure) {
    return ReadFileWith(
        path,
        [&](const std::uint8_t* d, std::size_t n) {
            return ProbeAviHeader(d, n, header_, failure);
        },
        failure);
}

// Does not read the main header: header_ is filled by ReadHeader, which has to run first when the
// size or frame count is needed.
bool CAviReader::Open(const std::string& path) {
    if (!LoadedFfmpeg(nullptr)) return false;
    Ff().av_log_set_level(AV_LOG_QUIET);
    impl_->CloseAll();
    impl_->fromMemory = false;
    impl_->path = path;
    return impl_->OpenInput();
}

bool CAviReader::OpenMemory(const std::uint8_t* data, std::size_t size, Failure* failure) {
    if (!LoadedFfmpeg(failure)) return false;
    Ff().av_log_set_level(AV_LOG_QUIET);
    // Comes before the memory is replaced, as an open demuxer would still be reading from the old
    // bytes.
    impl_->CloseAll();
    impl_->fromMemory = true;
    impl_->memory.assign(data, data + size);
    if (!ProbeAviHeader(data, size, header_, failure)) return false;
    if (!impl_->OpenInput()) return Fail(failure, "AVI: the video data cannot be opened");
    return true;
}

// videoIndex counts video streams only, while m.stream counts all: with audio, video, video, index
// 1 selects stream 2. The old decoder is closed first, so after a failure GetNextFrame returns
// null.
bool CAviReader::OpenStream(int videoIndex) {
    Impl& m = *impl_;
    m.CloseDecoder();
    if (!m.format) return false;
    // Every stream restarts from the beginning of the file, but only when there is one: the
    // file is not opened and probed again just to find that no further video stream exists.
    int videoStreams = 0;
    for (unsigned i = 0; i < m.format->nb_streams; ++i)
        if (m.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++videoStreams;
    if (videoIndex >= videoStreams) return false;
    if (videoIndex > 0 && !m.OpenInput()) return false;
    int seen = 0;
    for (unsigned i = 0; i < m.format->nb_streams; ++i) {
        const AVStream* s = m.format->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (seen++ != videoIndex) continue;
        const AVCodec* codec = Ff().avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec) return false;
        m.decoder = Ff().avcodec_alloc_context3(codec);
        if (!m.decoder || Ff().avcodec_parameters_to_context(m.decoder, s->codecpar) < 0 ||
            Ff().avcodec_open2(m.decoder, codec, nullptr) < 0) {
            m.CloseDecoder();
            return false;
        }
        m.stream = static_cast<int>(i);
        // The time base serves as the frame duration, scale_ / rate_ seconds; negative parts
        // become 0.
        scale_ = static_cast<std::uint32_t>(std::max(0, s->time_base.num));
        rate_ = static_cast<std::uint32_t>(std::max(0, s->time_base.den));
        streamIndex_ = videoIndex;
        frameIndex_ = 0;
        return true;
    }
    return false;
}

bool CAviReader::OpenFirstStream() {
    // Both stay at -1 when no stream can be opened.
    frameIndex_ = streamIndex_ = -1;
    return OpenStream(0);
}

// Frame duration in hundredths of a second, rounded to nearest and limited to 0..65535. 1/25 gives
// floor(4 + 0.5) = 4, and 1001/30000 gives floor(3.34 + 0.5) = 3. A rate of 0 counts as 1.
std::uint32_t CAviReader::FrameDelay() const {
    const double rate = rate_ == 0 ? 1.0 : rate_;
    const double d = std::floor(static_cast<double>(scale_) * 100.0 / rate + 0.5);
    return static_cast<std::uint32_t>(std::clamp(d, 0.0, 65535.0));
}

namespace {

DibPtr ToDib32(const AVFrame* f, SwsContext*& sws) {
    // Checks the decoded frame's own size, which need not match the main header.
    if (!bytes::ImageSizeAllowed(f->width, f->height)) return nullptr;
    DibPtr dib = CreateDib(f->width, f->height, 32, 0);
    if (!dib) return nullptr;
    // Returns the same converter while size and format stay the same, otherwise frees it and makes
    // a new one. The result must therefore go back into the caller's pointer, even when it is
    // null.
    sws = Ff().sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                    f->width, f->height, AV_PIX_FMT_BGRA,
                                    SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                    nullptr, nullptr);
    if (!sws) return nullptr;
    const Dib32View v = View32(dib.get());
    // Top row first into bottom-up storage: start at the last stored row, step backwards.
    std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(v.Row(0)), nullptr, nullptr, nullptr};
    int dstStride[4] = {-4 * f->width, 0, 0, 0};
    if (Ff().sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride) != f->height)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(f->width) * f->height;
    // Makes every pixel opaque, whatever alpha the conversion produced.
    for (std::size_t i = 0; i < n; ++i) v.bits[i] |= 0xFF000000u;
    return dib;
}

}  // namespace

// Asks the decoder for a frame first and feeds it one packet only when it wants input, because a
// packet need not yield a frame at once. Each pass returns a frame, feeds the decoder or changes
// stream.
DibPtr CAviReader::GetNextFrame() {
    Impl& m = *impl_;
    while (m.decoder) {
        const int got = Ff().avcodec_receive_frame(m.decoder, m.frame);
        if (got == 0) {
            DibPtr dib = ToDib32(m.frame, m.sws);
            Ff().av_frame_unref(m.frame);
            ++frameIndex_;
            if (dib) return dib;
            return nullptr;  // a frame that cannot be converted ends the import
        }
        if (got == AVERROR(EAGAIN) && !m.flushing) {
            const int read = Ff().av_read_frame(m.format, m.packet);
            if (read < 0) {
                m.flushing = true;
                // A null packet starts draining, so frames the decoder still holds back come out
                // before the stream counts as ended.
                Ff().avcodec_send_packet(m.decoder, nullptr);
                continue;
            }
            // Packets of other streams, such as audio, are read and dropped.
            if (m.packet->stream_index == m.stream) Ff().avcodec_send_packet(m.decoder, m.packet);
            Ff().av_packet_unref(m.packet);
            continue;
        }
        // The stream has ended (or cannot go on): the next video stream, from its first frame.
        if (!OpenStream(streamIndex_ + 1)) {
            m.CloseDecoder();
            return nullptr;
        }
    }
    return nullptr;
}

void CAviReader::Close() { impl_->CloseAll(); }

namespace {

// Succeeds with no images when no video stream can be opened. A null frame ends the loop and keeps
// the frames read so far; only a bad frame size or an exceeded pixel budget is a failure.
bool ReadFrames(CAviReader& reader, CPicture& picture, ProgressSink* progress, Failure* failure) {
    if (const std::string problem = bytes::SizeProblem(reader.Width(), reader.Height());
        !problem.empty())
        return Fail(failure, "AVI: frame size " + problem);
    picture.canvasWidth = static_cast<std::int32_t>(reader.Width());
    picture.canvasHeight = static_cast<std::int32_t>(reader.Height());
    if (!reader.OpenFirstStream()) {
        reader.Close();
        return true;
    }
    const std::uint64_t divisor = std::max<std::uint32_t>(reader.TotalFrames(), 1);
    std::uint64_t total = 0;
    bytes::PixelBudget budget;
    for (;;) {
        DibPtr dib = reader.GetNextFrame();
        total += 100;
        // With 50 announced frames the third call reports 300 / 50 = 6 percent. The cap is needed
        // because the final null call counts too and further streams can exceed the announced
        // number.
        ReportProgress(progress, static_cast<int>(std::min<std::uint64_t>(total / divisor, 100)));
        if (!dib) break;
        // The budget runs over all frames together, so many small frames can exhaust it as well.
        // The frames already added are then removed.
        if (!budget.Take(DibWidth(dib.get()), DibHeight(dib.get()))) {
            Fail(failure, "AVI: frame " + std::to_string(picture.objects.Count() + 1) + ": " +
                              budget.Problem(DibWidth(dib.get()), DibHeight(dib.get())));
            reader.Close();
            picture.objects.RemoveAll();
            return false;
        }
        picture.objects.AddTail(MakeImageObject(std::move(dib)).get());
        // Overwritten with each frame, so the stream that delivered the last frame decides the
        // picture's delay.
        picture.frameDelay = reader.FrameDelay();
    }
    reader.Close();
    return true;
}

}  // namespace

bool ReadAviFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                 Failure* failure) {
    CAviReader reader;
    // Probing first refuses a file without an AVI header before FFmpeg is loaded, and supplies the
    // size and frame count ReadFrames uses.
    if (!reader.ReadHeader(path, failure)) return false;
    if (!LoadedFfmpeg(failure)) return false;
    if (!reader.Open(path)) return Fail(failure, "AVI: the video data cannot be opened");
    return ReadFrames(reader, picture, progress, failure);
}

bool ReadAviMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                   ProgressSink* progress, Failure* failure) {
    CAviReader reader;
    if (!reader.OpenMemory(data, size, failure)) return false;
    return ReadFrames(reader, picture, progress, failure);
}

}  // namespace mirabel
