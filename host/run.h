// The session runner: builds the virtual PC from the host options and runs a program
// on it in the frontend the options choose (host/frontends.h), the same steps for the
// window, the headless frontends and the page. The program is any function shaped like
// main: the explorer in the executables, small test programs in the tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/frontends.h"
#include "host/headless_frontend.h"
#include "host/options.h"
#include "host/recorder.h"
#include "host/signals.h"
#include "host/transcript_writer.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"

namespace host {

using Program = std::function<int()>;

// Exit statuses of the host itself; otherwise the program's own status is returned.
inline constexpr int kExitUsage = 2;    // bad option, bad script, no display, host failure
inline constexpr int kExitNoInput = 3;  // the script is used up and the program wants a key

// Thrown on the program's thread once the user closes the frontend (the window, by
// the user, by the window manager, or destroyed from outside): the run ends with
// status 0, as a close.
struct WindowClosed {};

// A frontend that cannot be made (no display): what() says why and what to do instead.
struct FrontendUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How the program's run ended.
enum class RunEnd : uint8_t {
  returned,   // the program returned (ESC in the menu)
  exited,     // it ended itself (exit_process: a start-up check, a fatal library error)
  closed,     // the user closed the frontend
  no_input,   // its script is used up and it still waits for input
  failed,     // the host failed under it; already said
};

struct Session;

// A frontend as a session drives it: the machine's frontend, and what it does at the
// session's moments.
class SessionFrontend {
 public:
  virtual ~SessionFrontend() = default;
  // Installs the machine's frontend and does what comes before the program's first poll.
  virtual void attach(pcv::Machine& m) = 0;
  // The program's run is over (the machine is no longer installed); its last screen
  // still stands.
  virtual void program_ended(pcv::Machine&, int /*status*/, RunEnd) {}
  // The session's outputs are finished and `status` is final.
  virtual void finished(const pcv::Machine&, int /*status*/, RunEnd) {}
  // Ends the session as a close does (a signal came); from any thread.
  virtual void close() {}
  // The run ended at a record's `end`, where its session ended.
  virtual bool ended_as_recorded() const { return false; }
};

// The program's own live frontend (the row `FrontendKind::live`): the window in the
// executable, the page in a browser.
struct LiveFrontend {
  // Makes it once the machine is built; throws FrontendUnavailable when it cannot.
  std::function<std::unique_ptr<SessionFrontend>(Session&)> make;
  // A script it replays before it goes live (the page's link), parsed before anything
  // starts, as "script" in its messages.
  std::optional<std::string> replay;
  // Where the session's messages go; standard error ("map-explorer: ...") when unset.
  std::function<void(const std::string&)> report;
};

// One run of a program, step by step: each step returns false once the session cannot
// go on, with the reason said and `status` set.
struct Session {
  Session(Options options, const LiveFrontend* live);

  Options options;
  const FrontendRow& row;  // the frontend chosen
  const LiveFrontend* live;
  int status = 0;
  RunEnd end = RunEnd::returned;
  std::optional<Script> script;  // the script of input, for a frontend that runs one
  std::string script_name;       // what messages call it
  std::unique_ptr<pcv::Machine> machine;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<TranscriptWriter> transcript;  // streamed
  std::unique_ptr<SessionSignals> signals;       // natively, for the whole run
  std::unique_ptr<SessionFrontend> frontend;

  void say(const std::string& message) const;

  // Everything that can be wrong is found before the program starts: a bad script,
  // a folder that cannot be made, missing fonts, an unwritable record, no display.
  bool prepare_inputs();   // the script, and the folders its outputs go to
  bool build_machine();    // the machine and the recorder
  bool make_frontend();    // from the table's row
  void run_program(const Program& program);
  int finish();            // transcript, record, the frontend's own end; the final status
};

// Runs `program` as the options say, with `live` as the live frontend, and returns the
// process's exit status.
int run(const Options& options, const Program& program, const LiveFrontend& live);
// The whole command line (args without the program name): parse, --help, --version,
// then run.
int run_command_line(const std::vector<std::string>& args, const Program& program,
                     const LiveFrontend& live);

// The same with the window as the live frontend: these are in the window's library
// (target host), on top of the core's.
int run(const Options& options, const Program& program);
int run_command_line(const std::vector<std::string>& args, const Program& program);

}  // namespace host
