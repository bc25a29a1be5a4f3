// The program's own icon for its window: the picture the desktop entry shows, made at
// build time from a headless run of the program (dist/), found beside the executable
// in the build tree or where the installation puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Icon {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

// The icon from `exe_dir` (the folder the executable is in); empty when none is found.
Icon find_icon(const std::string& exe_dir);

// The folder of the running executable; empty when it cannot be told.
std::string executable_dir();

}  // namespace host
