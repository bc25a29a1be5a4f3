// The frontends a session can run in, one row each: the option that chooses it and
// what goes with it. The command line's rules and the session runner read this table;
// nothing else asks which path option is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/options.h"

namespace host {

// The session's side of a row (host/run.h).
struct Prepared;
struct FrontendParts;
struct LiveFrontend;
class SessionFrontend;

enum class FrontendKind : uint8_t {
  live,      // the program's own: the window natively, the page in a browser
  replay,    // the same, after a script of input from a file replayed at full speed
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
  // Before anything starts: the input it runs or replays, read and checked, and the
  // folders its outputs go to. Throws std::runtime_error with what is wrong.
  Prepared (*prepare)(const Options&, const LiveFrontend*);
  // Once the machine is built: the frontend, from the parts of the session it takes
  // part in. Throws FrontendUnavailable when it cannot be made.
  std::unique_ptr<SessionFrontend> (*make)(FrontendParts&, const LiveFrontend*);
  // What it says on standard output once the session ended well (null: nothing);
  // false when that could not be said.
  bool (*end_report)(const Options&);
};

// The rows' parts (host/run.cpp).
Prepared prepare_live(const Options&, const LiveFrontend*);
Prepared prepare_headless(const Options&, const LiveFrontend*);
Prepared prepare_replay(const Options&, const LiveFrontend*);
Prepared prepare_tour(const Options&, const LiveFrontend*);
std::unique_ptr<SessionFrontend> make_live(FrontendParts&, const LiveFrontend*);
std::unique_ptr<SessionFrontend> make_scripted(FrontendParts&, const LiveFrontend*);
bool report_tour(const Options&);

inline constexpr FrontendRow kFrontends[] = {
    {FrontendKind::live, nullptr, nullptr, true, nullptr, nullptr, prepare_live, make_live,
     nullptr},
    {FrontendKind::replay, "--replay", &Options::replay_path, true, nullptr,
     "  --replay FILE      in the window: replay FILE (a record or a script) at full\n"
     "                     speed, then go on live\n",
     prepare_replay, make_live, nullptr},
    {FrontendKind::headless, "--headless", &Options::headless_script, false, nullptr,
     "  --headless SCRIPT  no window: feed the input of SCRIPT (see below)\n",
     prepare_headless, make_scripted, nullptr},
    {FrontendKind::tour, "--tour", &Options::tour_dir, false,
     "--tour runs its own script: it goes with neither --headless nor --record",
     "  --tour DIR         no window: the built-in tour of the three maps and a zoom,\n"
     "                     pictures written into DIR (made if missing)\n",
     prepare_tour, make_scripted, report_tour},
};

// The row the options choose: the one whose option is given, else the default.
const FrontendRow& chosen_frontend(const Options& o);

// What is wrong with the frontend options together (empty: nothing): one frontend at a
// time, and --record only with one that takes it.
std::string frontend_conflict(const Options& o);

}  // namespace host
