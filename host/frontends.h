// The frontends a session can run in, one row each: the option that chooses it and
// what goes with it. The command line's rules and the session runner read this table;
// nothing else asks which path option is set.
#pragma once

#include <cstdint>
#include <string>

#include "host/options.h"

namespace host {

enum class FrontendKind : uint8_t {
  live,      // the program's own: the window natively, the page in a browser
  headless,  // a script of input from a file
  tour,      // the built-in tour's script, pictures into a folder
};

struct FrontendRow {
  FrontendKind kind;
  const char* option;              // chooses it, with its argument; null: the default
  std::string Options::*argument;  // where that argument goes
  bool takes_record;               // --record goes with it
  // Said when it is given with another frontend's option or with --record, where the
  // general rule's words would not tell why (null: the general rule).
  const char* alone;
  const char* usage;  // its lines in --help (null: none of its own)
};

inline constexpr FrontendRow kFrontends[] = {
    {FrontendKind::live, nullptr, nullptr, true, nullptr, nullptr},
    {FrontendKind::headless, "--headless", &Options::headless_script, false, nullptr,
     "  --headless SCRIPT  no window: feed the input of SCRIPT (see below)\n"},
    {FrontendKind::tour, "--tour", &Options::tour_dir, false,
     "--tour runs its own script: it goes with neither --headless nor --record",
     "  --tour DIR         no window: the built-in tour of the three maps and a zoom,\n"
     "                     pictures written into DIR (made if missing)\n"},
};

// The row the options choose: the one whose option is given, else the default.
const FrontendRow& chosen_frontend(const Options& o);

// What is wrong with the frontend options together (empty: nothing): one frontend at a
// time, and --record only with one that takes it.
std::string frontend_conflict(const Options& o);

}  // namespace host
