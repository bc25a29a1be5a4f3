// The host's command line: how the virtual PC is built and which frontend shows it.
// Options configure the machine, never the program that runs on it.
#pragma once

#include <string>
#include <vector>

#include "pc/virtual/machine/config.h"

namespace host {

// Which of the machine's options the command line named (a replay takes the record's
// machine for the others).
struct MachineGiven {
  bool adapter = false, mouse = false, ansi = false, user_mode = false;
};

struct Options {
  pcv::Config config;
  MachineGiven given;
  // The frontends' own arguments (host/frontends.h says which option chooses which).
  std::string headless_script;  // a script of input to run headless
  std::string tour_dir;         // the built-in headless tour, pictures into this folder
  std::string transcript_path;  // console transcript written at the end
  std::string record_path;      // window input recorded as a headless script
  int scale = 0;                // window size as a multiple of the screen; 0 = fit the desktop
  bool fullscreen = false;
  bool sharp = false;  // sharp pixels in the window, not the picture at 4:3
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

// The machine options that build `config` (--adapter, --user-mode, and --no-mouse and
// --ansi when set), as a record's `machine` line carries them.
std::string machine_options(const pcv::Config& config);
// Parses such words onto `config` and `given`; an error text, empty when they are good.
// Only the machine options are taken.
std::string parse_machine_options(const std::vector<std::string>& words, pcv::Config& config,
                                  MachineGiven& given);

std::string usage();
inline constexpr const char* kVersionText = "map-explorer 0.1.0";

}  // namespace host
