#include <string>
#include <vector>

#include "host/demo.h"
#include "host/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_command_line(args, host::demo);
}
