#include "platform/codec/tiff_handle.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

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
    TIFFOpenOptionsSetMaxSingleMemAlloc(options_, static_cast<tmsize_t>(std::min(bytes, most)));
}

std::string TiffErrors::Reason(const char* fallback) const {
    return "TIFF: " + (message_.empty() ? std::string(fallback) : message_);
}

int TiffErrors::OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
    auto* errors = static_cast<TiffErrors*>(self);
    if (!errors || !errors->message_.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    errors->message_ = module && *module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

}  // namespace mirabel::codec
