// The program's entry point: window-less export and info when the arguments ask for them, the
// editor otherwise.
#include <malloc.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/export_options.h"
#include "app/gui_main.h"
#include "dispatch/format_rows.h"
#include "platform/profile/qsettings_store.h"
#include "platform/settings/settings.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!mirabel::IsCommandLineRequest(args)) return mirabel::RunGui(argc, argv);
    // A conversion allocates and frees several image-sized blocks in turn; keeping them in the
    // heap lets each one reuse the pages of the last instead of faulting in fresh ones.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Export options start from the user's settings, read and never written back.
    const mirabel::QSettingsProfileStore profile;
    mirabel::AppSettings settings = mirabel::LoadSettings(profile);
    // Layered PSD files open as the setting says; the command line never asks.
    mirabel::FormatRowsContext rows;
    rows.psdOpenFashion = &settings.PSDOpenFashion;
    rows.showPsdOpenFashionTip = &settings.ShowPSDOpenFashionTip;
    rows.defaultBackgroundColor = &settings.DefaultBackgroundColor;
    // An export to a single-image format only draws the picture: hidden images need no pixels.
    std::string unused;
    const auto request = mirabel::ParseCommandLine(args, unused);
    const bool drawnOnly = request && mirabel::ExportsDrawnImageOnly(*request);
    rows.loadDrawnOnly = &drawnOnly;
    mirabel::RegisterFormatRows(rows);
    const mirabel::ExportOptions defaults = mirabel::ExportOptionsFromSettings(settings);
    try {
        return mirabel::RunCommandLine(args, stdout, stderr, defaults);
    } catch (const std::bad_alloc&) {
        // Loading and saving fail with their own messages; anything else that runs out of
        // memory still ends with an error line and status, never with an abort.
        std::fputs("mirabel: not enough memory\n", stderr);
        return 1;
    }
}
