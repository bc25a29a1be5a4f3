// The demo as a program of its own, run by the window test under a virtual X server.
#include <string>
#include <vector>

#include "host/demo_program.h"
#include "host/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_command_line(args, host::demo);
}
