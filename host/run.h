// Builds the virtual PC from the host options and runs a program on it in the chosen
// frontend. The program is any function shaped like main: the explorer in the
// executable, small test programs in the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/options.h"

namespace host {

using Program = std::function<int()>;

// Exit statuses of the host itself; otherwise the program's own status is returned.
inline constexpr int kExitUsage = 2;    // bad option, bad script, no display, host failure
inline constexpr int kExitNoInput = 3;  // the script is used up and the program wants a key

// Runs `program` as the options say and returns the process's exit status. Messages
// go to standard error.
int run(const Options& options, const Program& program);

// The whole command line (args without the program name): parse, --help, --version,
// then run.
int run_command_line(const std::vector<std::string>& args, const Program& program);

}  // namespace host
