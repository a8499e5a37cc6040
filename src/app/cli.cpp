/*
 * Turns an argument list into a request, checks it, and carries it out. Parsing fills a CliRequest
 * field by field while ScannedArguments remembers which modes and bare arguments were seen; only
 * when every argument is read is that combination judged. RunCommandLine then sets the thread
 * count and disk waiting, opens the input, and either prints the picture as JSON or applies the
 * effects and exports it. Bad usage and help return before any of those settings or files are
 * touched. A parser that fails leaves its reason in the error string, which is printed above the
 * usage text.
 */
#include "app/cli.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <utility>

#include "dispatch/dispatch.h"
#include "model/image_object.h"
#include "model/pixel_buffer.h"
#include "platform/codec/image.h"
#include "platform/io/file_io.h"
#include "platform/threads/thread_pool.h"

namespace mirabel {

// The effect list promised by "list below" is not part of this text; RunCommandLine prints
// CliEffectsUsage() straight after it. The ranges and codes are written by hand, so a change to
// the checks in ParseExportOption or to kMaxThreads has to be repeated here.
const char kCliUsage[] =
    "Usage: mirabel --export OUTPUT [OPTIONS] INPUT\n"
    "       mirabel --info INPUT\n"
    "\n"
    "  --export OUTPUT          open INPUT as the editor does and write OUTPUT in the format\n"
    "                           named by its extension (mrb, bmp, dib, jpg, jpeg, png, pcx,\n"
    "                           tif, tiff, tga, and the formats added by the format libraries)\n"
    "  --info INPUT             print what INPUT opens as, as one JSON object\n"
    "  --effect NAME[=VALUES]   before writing, apply an effect to every visible object; may\n"
    "                           be repeated, effects run in the order given (list below)\n"
    "  --threads N              use at most N threads, 1..256 (default: the environment's\n"
    "                           MIRABEL_THREADS, else every processor the program may use)\n"
    "  --sync 0|1               1: wait until OUTPUT is on disk before it replaces an older\n"
    "                           file, as the editor's saves do (default 0: the system writes\n"
    "                           it out soon after; the old file is replaced in one step either\n"
    "                           way)\n"
    "\n"
    "Export options (defaults from the application's settings):\n"
    "  --background RRGGBB      fill colour of transparent areas (setting default FFFFFF)\n"
    "  --jpg-quality N          JPG quality 0..100 (setting default 85)\n"
    "  --tiff-compression CODE  1 none, 3 CCITT group 3, 4 CCITT group 4, 5 LZW, 7 JPEG,\n"
    "                           8 Adobe Deflate, 32946 Deflate (default 1)\n"
    "  --tga-rle 0|1            run-length encoded TGA (setting default 1)\n"
    "  --tga-bottom-up 0|1      TGA rows stored bottom-up (setting default 0)\n"
    "  --bmp-colors MODE        0 256 colours, 1 16 colours, 2 black and white, 3 high colours,\n"
    "                           4 true colours, 5 16 greys, 6 256 greys (default 4)\n"
    "  --interlace 0|1          interlaced GIF (setting default 0)\n"
    "  --hotspot X,Y            cursor hot spot (default 1,8 within the picture)\n"
    "\n"
    "Exit status: 0 success, 1 the file could not be read or written, 2 bad usage.\n";

namespace {

// Accepts a whole string only: "85" passes, while "85%", " 85" and "+85" fail. The range check
// comes after the conversion, so a number outside lo..hi is still left in out when the result is
// false; callers must go by the result.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// Writes out only on success, so a refused value leaves the earlier setting in place.
bool ParseFlag(const std::string& s, bool& out) {
    long long v;
    if (!ParseInt(s, 0, 1, v)) return false;
    out = v == 1;
    return true;
}

// Returns the string with its surrounding quotes, so callers add none.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, are copied
    // unchanged. As a signed char they would be negative and fall into the control character
    // branch below.
    for (const unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// "/tmp/a.png" gives "a.png"; a path without a slash is returned whole.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A progress line on a terminal: "Reading file photo.png  42%", rewritten in place.
class TerminalProgress : public ProgressSink {
public:
    TerminalProgress(std::FILE* err, std::string label) : err_(err), label_(std::move(label)) {}
    ~TerminalProgress() override {
        // Blanks the line and returns the cursor to its start, so that a message printed next
        // begins on a clean line. A drawn line is the label plus five characters (a space, three
        // digits, the percent sign), which label size + 6 covers.
        if (shown_) std::fprintf(err_, "\r%*s\r", static_cast<int>(label_.size() + 6), "");
        std::fflush(err_);
    }
    void ReportProgress(int percent) override {
        // Repeated percentages are not redrawn. last_ starts at -1, so a first report of 0 does
        // appear.
        if (percent == last_) return;
        last_ = percent;
        shown_ = true;
        std::fprintf(err_, "\r%s %3d%%", label_.c_str(), percent);
        std::fflush(err_);
    }

private:
    std::FILE* err_;
    std::string label_;
    int last_ = -1;
    bool shown_ = false;
};

}  // namespace

bool IsCommandLineRequest(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.rfind("--", 0) == 0 || a == "-h") return true;
    return false;
}

namespace {

// What the arguments said before their combination is checked.
struct ScannedArguments {
    // Kept apart from the request's paths because an empty path is still a given option: --export
    // "" counts as an export.
    bool haveExport = false, haveInfo = false;
    std::vector<std::string> positional;
};

// Invalid and Unknown are told apart so that ParseOption can name the bad value in one case and
// the bad option in the other.
enum class OptionValue { Applied, Invalid, Unknown };

// One option that sets a field of the export options.
OptionValue ParseExportOption(const std::string& a, const std::string& v, ExportOptions& o) {
    // Numeric fields are assigned even when ok is false. That does no harm as long as Invalid
    // makes ParseCommandLine drop the whole request, so a caller must not use o after anything but
    // Applied.
    long long n = 0;
    bool ok = true;
    if (a == "--background") {
        // Exactly six hex digits, checked before std::stoul, which would otherwise throw on text
        // without digits and accept a sign, leading spaces or a 0x prefix.
        ok = v.size() == 6 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (ok) {
            const auto rgb = static_cast<std::uint32_t>(std::stoul(v, nullptr, 16));
            // Swaps red and blue, because the option is written RRGGBB while the field keeps red
            // in its lowest byte: 112233 is read as 0x112233 and stored as 0x332211.
            o.backgroundColor = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
        }
    } else if (a == "--jpg-quality") {
        ok = ParseInt(v, 0, 100, n);
        o.jpgQuality = static_cast<int>(n);
    } else if (a == "--tiff-compression") {
        ok = ParseInt(v, 1, 32946, n) &&
             (n == 1 || n == 3 || n == 4 || n == 5 || n == 7 || n == 8 || n == 32946);
        o.tiffEncodeMode = static_cast<std::uint32_t>(n);
    } else if (a == "--tga-rle") {
        ok = ParseFlag(v, o.tgaEncodingRle);
    } else if (a == "--tga-bottom-up") {
        ok = ParseFlag(v, o.bottomUpOrientation);
    } else if (a == "--bmp-colors") {
        ok = ParseInt(v, 0, 6, n);
        o.bmpColors = static_cast<BmpColors>(n);
    } else if (a == "--interlace") {
        ok = ParseFlag(v, o.interlace);
    } else if (a == "--hotspot") {
        // Splits at the first comma: "10,20" gives x 10 and y 20. In "1,2,3" the second part is
        // "2,3", which ParseInt refuses, and a missing number on either side fails as an empty
        // string.
        const std::size_t comma = v.find(',');
        long long x = 0, y = 0;
        ok = comma != std::string::npos && ParseInt(v.substr(0, comma), 0, 65535, x) &&
             ParseInt(v.substr(comma + 1), 0, 65535, y);
        o.hotSpot = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        // Records that the user chose the point, since the coordinates alone cannot tell a given
        // hot spot from a default one.
        o.hotSpotGiven = true;
    } else {
        return OptionValue::Unknown;
    }
    return ok ? OptionValue::Applied : OptionValue::Invalid;
}

// One long option with its value; false with the reason on bad usage.
bool ParseOption(const std::string& a, const std::string& v, CliRequest& req,
                 ScannedArguments& scanned, std::string& error) {
    if (a == "--export") {
        scanned.haveExport = true;
        // A repeated --export replaces the earlier output path, whereas a repeated --info adds a
        // second input and is refused in CompleteRequest.
        req.output = v;
    } else if (a == "--info") {
        scanned.haveInfo = true;
        // The value of --info is the input file itself, so it joins the bare arguments and "--info
        // a b" is counted as two inputs.
        scanned.positional.push_back(v);
    } else if (a == "--effect") {
        // ParseCliEffect has already set the error when it returns nothing, so it is passed on as
        // it is.
        std::optional<CliEffect> effect = ParseCliEffect(v, error);
        if (!effect) return false;
        req.effects.push_back(std::move(*effect));
    } else if (a == "--threads") {
        long long n = 0;
        if (!ParseInt(v, 1, kMaxThreads, n)) {
            error =
                "invalid value for --threads: " + v + " (1.." + std::to_string(kMaxThreads) + ")";
            return false;
        }
        req.threads = static_cast<int>(n);
    } else if (a == "--sync") {
        if (!ParseFlag(v, req.sync)) {
            error = "invalid value for --sync: " + v;
            return false;
        }
    } else {
        // Whatever is not handled above may still be an export option; only when ParseExportOption
        // does not know it either is the name reported as unknown.
        switch (ParseExportOption(a, v, req.options)) {
            case OptionValue::Applied:
                break;
            case OptionValue::Unknown:
                error = "unknown option " + a;
                return false;
            case OptionValue::Invalid:
                error = "invalid value for " + a + ": " + v;
                return false;
        }
    }
    return true;
}

// The mode and the input once every argument is read; false with the reason on bad usage.
bool CompleteRequest(const ScannedArguments& scanned, CliRequest& req, std::string& error) {
    // The flags are equal both when neither mode was given and when both were, so one test covers
    // the two mistakes.
    if (scanned.haveExport == scanned.haveInfo) {
        error = "give either --export OUTPUT or --info INPUT";
        return false;
    }
    if (scanned.haveInfo && !req.effects.empty()) {
        error = "--effect applies only with --export";
        return false;
    }
    if (scanned.positional.size() != 1) {
        error = scanned.positional.empty() ? "no input file" : "more than one input file";
        return false;
    }
    req.mode = scanned.haveExport ? CliMode::Export : CliMode::Info;
    req.input = scanned.positional.front();
    return true;
}

}  // namespace

// Returns at the first mistake, with error set. Defaults are copied in first, so options overwrite
// only the fields they name.
std::optional<CliRequest> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                           const ExportOptions& defaults) {
    CliRequest req;
    req.options = defaults;
    ScannedArguments scanned;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins over whatever follows it, but a mistake in an earlier argument has already
        // ended the parse. The request returned here skips CompleteRequest and has no input.
        if (a == "--help" || a == "-h") {
            req.mode = CliMode::Help;
            return req;
        }
        // Everything after a bare -- is taken as a file name, which lets an input whose name
        // begins with two dashes be given.
        if (a == "--") {
            scanned.positional.insert(scanned.positional.end(),
                                      args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // Arguments with a single dash, such as "-x" or "-", are file names here, not options.
        if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
            scanned.positional.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "option " + a + " needs a value";
            return std::nullopt;
        }
        // The next argument is consumed as the value whatever it looks like, so in "--export
        // --help" the output is named "--help" and no help is shown.
        if (!ParseOption(a, args[++i], req, scanned, error)) return std::nullopt;
    }
    if (!CompleteRequest(scanned, req, error)) return std::nullopt;
    return req;
}

std::string PictureInfoJson(const CPicture& picture) {
    std::string s = "{\"canvas\":{\"width\":" + std::to_string(picture.canvasWidth) +
                    ",\"height\":" + std::to_string(picture.canvasHeight) +
                    "},\"frameDelay\":" + std::to_string(picture.frameDelay) + ",\"objects\":[";
    bool first = true;
    for (const auto& o : picture.objects) {
        // An object may have no buffer; it is still listed, with an empty name and a bit count of
        // 0.
        const CPixelBuffer* b = o->Buffer();
        const Size size = o->GetSize();
        if (!first) s += ",";
        first = false;
        s += "{\"name\":" + JsonString(b ? b->Name() : std::string()) +
             ",\"x\":" + std::to_string(o->X()) + ",\"y\":" + std::to_string(o->Y()) +
             ",\"width\":" + std::to_string(size.width) +
             ",\"height\":" + std::to_string(size.height) +
             ",\"bitCount\":" + std::to_string(b ? b->BitCount() : 0) +
             ",\"visible\":" + (o->Visible() ? "true" : "false") +
             ",\"locked\":" + (o->Locked() ? "true" : "false") +
             ",\"transparency\":" + std::to_string(o->Transparency()) + "}";
    }
    return s + "]}";
}

namespace {

// What follows the program's error message on its line: the reason in parentheses, when the
// reader or writer gave one.
std::string ReasonSuffix(const Failure& failure) {
    return failure.Empty() ? std::string() : " (" + failure.Reason() + ")";
}

}  // namespace

// Looks only at the mode and the output's extension, ignoring its case. GIF and mrb outputs give
// false, as do --info and --help.
bool ExportsDrawnImageOnly(const CliRequest& request) {
    if (request.mode != CliMode::Export) return false;
    const std::string ext = UpperExtension(request.output);
    for (const char* flat : {"BMP", "DIB", "JPG", "JPEG", "PNG", "PCX", "TIF", "TIFF", "TGA"})
        if (ext == flat) return true;
    return false;
}

int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   const ExportOptions& defaults, bool* drawnOnly) {
    std::string error;
    const std::optional<CliRequest> req = ParseCommandLine(args, error, defaults);
    if (!req) {
        std::fprintf(err, "mirabel: %s\n%s%s", error.c_str(), kCliUsage, CliEffectsUsage().c_str());
        return 2;
    }
    if (req->mode == CliMode::Help) {
        std::fputs(kCliUsage, out);
        std::fputs(CliEffectsUsage().c_str(), out);
        return 0;
    }

    // Zero means that --threads was not given, and the current count stays.
    if (req->threads > 0) SetWorkerThreadCount(req->threads);
    // Exports are made again from their input: unless asked, they do not wait for the disk.
    const bool waited = ReplaceWaitsForDisk();
    SetReplaceWaitsForDisk(req->sync);
    // The waiting setting outlives this call, so the destructor puts the former value back on
    // every return below, failures included.
    struct RestoreWait {
        bool wait;
        ~RestoreWait() { SetReplaceWaitsForDisk(wait); }
    } restore{waited};
    // Stays untouched after bad usage or help, because both return earlier.
    if (drawnOnly) *drawnOnly = ExportsDrawnImageOnly(*req);
    // Progress goes to err, so that is the stream tested; when it is redirected to a file no
    // progress is drawn.
    const bool terminal = ::isatty(::fileno(err)) == 1;
    // Opening resets the naming counter, then loads, renames and shows as a document does.
    ObjectNamer namer;
    CPicture picture;
    // The picture is given the namer's address, so namer is declared first and thereby destroyed
    // after the picture.
    picture.SetNamer(&namer);
    bool loaded;
    Failure failure;
    {
        // The inner block ends the progress object, which erases its line, before a failure
        // message is written to the same stream. Saving below uses the same arrangement.
        std::optional<TerminalProgress> progress;
        if (terminal) progress.emplace(err, "Reading file " + FileName(req->input));
        loaded = OpenImageFile(picture, req->input, progress ? &*progress : nullptr, &failure);
    }
    if (!loaded) {
        std::fprintf(err, "Load file %s fail!%s\n", req->input.c_str(),
                     ReasonSuffix(failure).c_str());
        return 1;
    }

    if (req->mode == CliMode::Info) {
        std::fprintf(out, "%s\n", PictureInfoJson(picture).c_str());
        return 0;
    }
    // Reached only for exports, and an empty list returns true at once.
    if (!ApplyCliEffects(picture, req->effects)) {
        std::fprintf(err, "mirabel: not enough memory to apply the effects\n");
        return 1;
    }

    bool saved;
    {
        std::optional<TerminalProgress> progress;
        if (terminal) progress.emplace(err, "Saving file " + FileName(req->output));
        // The picture is not used after its export, which may take its pixels over.
        saved = ExportPicture(std::move(picture), req->output, req->options,
                              progress ? &*progress : nullptr, &failure);
    }

    if (!saved) {
        std::fprintf(err, "Save to file %s fail!%s\n", req->output.c_str(),
                     ReasonSuffix(failure).c_str());
        return 1;
    }
    return 0;
}

}  // namespace mirabel
