// map-explorer: the explorer on the virtual PC, in a window or headless.
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "host/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_command_line(args, explorer::main);
}
