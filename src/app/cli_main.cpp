// The program's entry point: window-less export and info when the arguments ask for them; the
// editor otherwise, by starting `mirabel-gui` from the same folder in this process's place. The
// command line thus loads only what a conversion needs, never the widget libraries.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/export_options.h"
#include "dispatch/format_rows.h"
#include "platform/profile/qsettings_store.h"
#include "platform/settings/settings.h"

namespace {

// Replaces this process by the editor beside it, with the same arguments; returns only when
// that fails.
int StartEditor(char** argv) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) {
        std::fprintf(stderr, "mirabel: cannot find the program's folder: %s\n",
                     std::strerror(errno));
        return 1;
    }
    self.resize(static_cast<std::size_t>(n));
    const std::string editor = self.substr(0, self.find_last_of('/') + 1) + "mirabel-gui";
    ::execv(editor.c_str(), argv);
    std::fprintf(stderr, "mirabel: cannot start %s: %s\n", editor.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!mirabel::IsCommandLineRequest(args)) return StartEditor(argv);
    // A conversion allocates and frees several image-sized blocks in turn; keeping them in the
    // heap lets each one reuse the pages of the last instead of faulting in fresh ones.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The workers allocate from the same heap: an arena per thread would keep its own freed pages
    // (a deflate state and output piece each), resident beside the picture until the end.
    mallopt(M_ARENA_MAX, 1);
    // Export options start from the user's settings, read and never written back.
    // A settings file that is not a regular file (a FIFO would hang the start) is left alone.
    std::string problem;
    const std::unique_ptr<mirabel::ProfileStore> profile = mirabel::OpenProfileStore(problem);
    if (!problem.empty())
        std::fprintf(stderr, "mirabel: %s; starting with the default settings\n", problem.c_str());
    mirabel::AppSettings settings = mirabel::LoadSettings(*profile);
    // Layered PSD files open as the setting says; the command line never asks.
    mirabel::FormatRowsContext rows;
    rows.psdOpenFashion = &settings.PSDOpenFashion;
    rows.showPsdOpenFashionTip = &settings.ShowPSDOpenFashionTip;
    rows.defaultBackgroundColor = &settings.DefaultBackgroundColor;
    // An export to a single-image format only draws the picture: hidden images need no pixels.
    bool drawnOnly = false;
    rows.loadDrawnOnly = &drawnOnly;
    mirabel::RegisterFormatRows(rows);
    const mirabel::ExportOptions defaults = mirabel::ExportOptionsFromSettings(settings);
    try {
        return mirabel::RunCommandLine(args, stdout, stderr, defaults, &drawnOnly);
    } catch (const std::bad_alloc&) {
        // Loading and saving fail with their own messages; anything else that runs out of
        // memory still ends with an error line and status, never with an abort.
        std::fputs("mirabel: not enough memory\n", stderr);
        return 1;
    }
}
