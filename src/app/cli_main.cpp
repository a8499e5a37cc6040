// The program's entry point for window-less runs.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "formats/format_rows.h"

int main(int argc, char** argv) {
    // A conversion allocates and frees several image-sized blocks in turn; keeping them in the
    // heap lets each one reuse the pages of the last instead of faulting in fresh ones.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mirabel::RegisterFormatRows();
    std::vector<std::string> args(argv + 1, argv + argc);
    return mirabel::RunCommandLine(args, stdout, stderr);
}
