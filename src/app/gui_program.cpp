// The editor's own program, `mirabel-gui`: the window and nothing else. `mirabel` starts it when
// its arguments ask for no window-less run, so that conversions never load the widget libraries.
#include "app/gui_main.h"

int main(int argc, char** argv) { return mirabel::RunGui(argc, argv); }
