// The host's command line: how the virtual PC is built and which frontend shows it.
// Options configure the machine, never the program that runs on it.
#pragma once

#include <string>
#include <vector>

#include "pc/virtual/config.h"

namespace host {

struct Options {
  pcv::Config config;
  std::string headless_script;  // empty: the window frontend
  std::string tour_dir;         // the built-in headless tour, pictures into this folder
  std::string transcript_path;  // console transcript written at the end
  std::string record_path;      // window input recorded as a headless script
  int scale = 0;                // window size as a multiple of the screen; 0 = fit the desktop
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

// args excludes the program name.
ParsedOptions parse_options(const std::vector<std::string>& args);

std::string usage();
inline constexpr const char* kVersionText = "map-explorer 0.1.0";

}  // namespace host
