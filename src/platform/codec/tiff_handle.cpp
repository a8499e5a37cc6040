/*
 * Connects libtiff to a buffer in memory and collects what it complains about. OpenTiffMemory
 * hands libtiff a set of callbacks that share one TiffMemoryFile, whose position moves with reads,
 * writes and seeks. The TiffErrors given at opening supplies the options; libtiff calls back into
 * it by address, so it must outlive the handle.
 */
#include "platform/codec/tiff_handle.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace mirabel::codec {

TiffErrors::TiffErrors() : options_(TIFFOpenOptionsAlloc()) {
    if (!options_) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options_, OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, OnWarning, this);
}

TiffErrors::~TiffErrors() {
    if (options_) TIFFOpenOptionsFree(options_);
}

void TiffErrors::LimitAllocation(std::uint64_t bytes) {
    if (!options_) return;
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<tmsize_t>::max());
    // A larger limit is clamped first, since the cast to the signed tmsize_t could turn it
    // negative.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options_, static_cast<tmsize_t>(std::min(bytes, most)));
}

std::string TiffErrors::Reason(const char* fallback) const {
    return "TIFF: " + (message_.empty() ? std::string(fallback) : message_);
}

int TiffErrors::OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
    auto* errors = static_cast<TiffErrors*>(self);
    // A nonzero result tells libtiff the message is dealt with, so its process-wide handler stays
    // out of it.
    if (!errors || !errors->message_.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    errors->message_ = module && *module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

namespace {

tmsize_t MemoryRead(thandle_t h, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffMemoryFile*>(h);
    if (n <= 0 || f->pos >= f->size) return 0;
    // Near the end the read comes up short: at 90 of 100 bytes, a request for 20 gets 10.
    const std::uint64_t take =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(n), f->size - f->pos);
    std::memcpy(buffer, f->data + f->pos, static_cast<std::size_t>(take));
    f->pos += take;
    return static_cast<tmsize_t>(take);
}

tmsize_t MemoryWrite(thandle_t h, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffMemoryFile*>(h);
    if (!f->grow || n <= 0) return 0;
    try {
        const std::uint64_t end = f->pos + static_cast<std::uint64_t>(n);
        // A write past the end grows the buffer, and resize zeroes the gap left by an earlier
        // seek.
        if (end > f->grow->size()) f->grow->resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(f->grow->data() + f->pos, buffer, static_cast<std::size_t>(n));
    // Growing may have moved the buffer, so the pointer is taken afresh.
    f->data = f->grow->data();
    f->size = f->grow->size();
    f->pos += static_cast<std::uint64_t>(n);
    return n;
}

toff_t MemorySeek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<TiffMemoryFile*>(h);
    const std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    f->pos = base + offset;
    return f->pos;
}

int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t h) { return static_cast<TiffMemoryFile*>(h)->size; }
// Zero means no mapping, so libtiff goes through MemoryRead instead.
int MemoryMap(thandle_t, void**, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* OpenTiffMemory(TiffMemoryFile& file, const char* mode, const TiffErrors& errors) {
    if (file.grow) {
        file.data = file.grow->data();
        file.size = file.grow->size();
    }
    return TIFFClientOpenExt("memory", mode, &file, MemoryRead, MemoryWrite, MemorySeek,
                             MemoryClose, MemorySize, MemoryMap, MemoryUnmap, errors.Options());
}

}  // namespace mirabel::codec
