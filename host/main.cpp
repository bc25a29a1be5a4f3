// map-explorer: the explorer on the virtual PC, in a window or headless.
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "host/run.h"
#include "host/window_icon.h"

int main(int argc, char** argv) {
#ifdef MAPX_WINDOW_ICON
  // Built without it, this is the program that renders the icon's picture.
  host::set_window_icon(host::kWindowIconPng, host::kWindowIconPng_size);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_command_line(args, explorer::main);
}
