// The window program on its own, until the command-line program starts it for every run
// without export options.
#include "app/gui_main.h"

int main(int argc, char** argv) { return mirabel::RunGui(argc, argv); }
