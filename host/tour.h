// The built-in headless tour: what the run command does on a machine without a
// display. It plots the three maps and a zoomed view of the Henon attractor on the VGA
// and writes each to a PNG file.
#pragma once

#include <string>
#include <vector>

namespace host {

// The tour as a headless script whose screenshots go into `dir` (which must exist).
std::string tour_script(const std::string& dir);

// The pictures the tour writes, in the order it writes them.
std::vector<std::string> tour_pictures(const std::string& dir);

// Where the pictures are, for the user: one line each.
std::string tour_report(const std::string& dir);

}  // namespace host
