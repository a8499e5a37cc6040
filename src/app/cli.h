// The command line without a window: `--export` converts a file through the same reader and
// writer as opening and Save As, `--info` describes what a file opens as.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/cli_effects.h"
#include "app/export_options.h"
#include "model/picture.h"

namespace mirabel {

enum class CliMode { Export, Info, Help };

struct CliRequest {
    CliMode mode = CliMode::Help;
    std::string input;
    std::string output;  // --export only
    ExportOptions options;
    std::vector<CliEffect> effects;  // --effect, in the order given
    int threads = 0;                 // --threads; 0 leaves the count as it is
    bool sync = false;               // --sync: wait until the output is on disk
};

// Parses the arguments after the program name, starting from the given export options; nullopt
// with a reason on bad usage.
std::optional<CliRequest> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                           const ExportOptions& defaults = ExportOptions());

// True for an export to a format that holds one merged image (BMP, JPG, PNG, PCX, TIFF, TGA):
// only what the picture draws reaches the file, so objects that load hidden need no pixels.
bool ExportsDrawnImageOnly(const CliRequest& request);

// True when the arguments ask for a window-less run: any long option (--export, --info, --help,
// or a mistyped one, which then gets the usage text) or -h. Otherwise the editor starts.
bool IsCommandLineRequest(const std::vector<std::string>& args);

extern const char kCliUsage[];

// The picture as one JSON object: canvas, frame delay and the objects in stack order.
std::string PictureInfoJson(const CPicture& picture);

// Runs a request; messages go to err, JSON and help to out. Returns the exit status: 0 success,
// 1 a failed load or save, 2 bad usage.
// drawnOnly, when given, is set before the input is read to whether the request only draws the
// picture (ExportsDrawnImageOnly), for the readers that can then skip hidden images.
int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   const ExportOptions& defaults = ExportOptions(), bool* drawnOnly = nullptr);

}  // namespace mirabel
