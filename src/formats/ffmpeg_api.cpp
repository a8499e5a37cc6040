/*
 * Opens four FFmpeg libraries with dlopen and fills a table of function pointers from them with
 * dlsym. Load returns the table together with a success flag and a reason. LoadFfmpeg runs it
 * once, keeps the result and hands out the table only when every lookup succeeded, so callers get
 * a complete table or null.
 */
#include "formats/ffmpeg_api.h"

#include <dlfcn.h>

#include <mutex>

namespace mirabel {

namespace {

struct Loaded {
    FfmpegApi api{};
    // Stays false on the early return, when a library cannot be opened.
    bool ok = false;
    std::string reason;
};

// Each library by the name it has at the major version of the headers we built with.
#define MIRABEL_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

Loaded Load() {
    Loaded l;
    // The order here fixes the handle indices used below; avutil leads because the other three
    // depend on it.
    const char* names[] = {MIRABEL_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
                           MIRABEL_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
                           MIRABEL_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
                           MIRABEL_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)};
    void* handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Kept loaded for the rest of the process, as if linked.
        handles[i] = ::dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* e = ::dlerror();
            l.reason = std::string("FFmpeg cannot be loaded: ") + (e ? e : names[i]);
            return l;
        }
    }
    bool ok = true;
    auto get = [&](auto& fn, void* handle, const char* name) {
        // The cast takes its type from the table's field, so each pointer has the signature the
        // FFmpeg headers declare.
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
        // The first missing function gives the reason; later lookups still run but leave it alone.
        if (!fn && ok) {
            ok = false;
            l.reason = std::string("FFmpeg lacks ") + name;
        }
    };
    void* const util = handles[0];
    void* const sws = handles[1];
    void* const codec = handles[2];
    void* const format = handles[3];
    FfmpegApi& a = l.api;
// One name serves as field and symbol: MIRABEL_FF(util, av_free) becomes get(a.av_free, util,
// "av_free").
#define MIRABEL_FF(lib, name) get(a.name, lib, #name)
    MIRABEL_FF(util, av_log_set_level);
    MIRABEL_FF(util, av_malloc);
    MIRABEL_FF(util, av_free);
    MIRABEL_FF(util, av_freep);
    MIRABEL_FF(util, av_frame_alloc);
    MIRABEL_FF(util, av_frame_free);
    MIRABEL_FF(util, av_frame_unref);
    MIRABEL_FF(codec, av_packet_alloc);
    MIRABEL_FF(codec, av_packet_free);
    MIRABEL_FF(codec, av_packet_unref);
    MIRABEL_FF(codec, avcodec_find_decoder);
    MIRABEL_FF(codec, avcodec_alloc_context3);
    MIRABEL_FF(codec, avcodec_free_context);
    MIRABEL_FF(codec, avcodec_parameters_to_context);
    MIRABEL_FF(codec, avcodec_open2);
    MIRABEL_FF(codec, avcodec_send_packet);
    MIRABEL_FF(codec, avcodec_receive_frame);
    MIRABEL_FF(format, avformat_alloc_context);
    MIRABEL_FF(format, avformat_open_input);
    MIRABEL_FF(format, avformat_find_stream_info);
    MIRABEL_FF(format, avformat_close_input);
    MIRABEL_FF(format, av_find_input_format);
    MIRABEL_FF(format, av_read_frame);
    MIRABEL_FF(format, avio_alloc_context);
    MIRABEL_FF(format, avio_context_free);
    MIRABEL_FF(sws, sws_getCachedContext);
    MIRABEL_FF(sws, sws_scale);
    MIRABEL_FF(sws, sws_freeContext);
#undef MIRABEL_FF
    l.ok = ok;
    return l;
}

}  // namespace

const FfmpegApi* LoadFfmpeg(std::string* reason) {
    // Initialised once even when threads race here; a failure is kept too, so later calls report
    // the same reason without trying again.
    static const Loaded loaded = Load();
    if (!loaded.ok && reason) *reason = loaded.reason;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace mirabel
