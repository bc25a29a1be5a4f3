#include "host/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/file_identity.h"
#include "host/signals.h"
#include "host/tour.h"

namespace host {

namespace {

// Standard output, checked: a closed or full one is a failure, reported with its
// reason.
bool print(const std::string& text) {
  errno = 0;
  const bool ok = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!ok)
    std::fprintf(stderr, "map-explorer: standard output could not be written: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
  return ok;
}

// The headless frontends: the script runs (a signal ends it at a frame).
class HeadlessSession : public SessionFrontend {
 public:
  explicit HeadlessSession(Script script) : frontend_(std::move(script)) {}
  void attach(pcv::Machine& m) override { frontend_.attach(m); }
  bool ended_as_recorded() const override { return frontend_.ended_with_record(); }

 private:
  HeadlessFrontend frontend_;
};

}  // namespace

// ---- The rows of kFrontends ----

Prepared prepare_live(const Options&, const LiveFrontend* live) {
  Prepared p;
  if (live != nullptr && live->replay) {
    p.name = "script";
    // A link can be long: its commands are parsed as they run. The page's links are
    // records of a session still going: no closing line, and no word about it.
    p.script = parse_script_streamed(*live->replay, p.name);
  }
  return p;
}

namespace {
// A script from a file (its commands checked as they are read: none writes over the
// script or an output), and a word when it is a record cut short.
Prepared script_file(const std::string& path, const Options& o) {
  Prepared p{load_script(path, output_check(o, path)), path, {}, path};
  p.warning = cut_record(*p.script);
  return p;
}
}  // namespace

Prepared prepare_headless(const Options& o, const LiveFrontend*) {
  return script_file(o.headless_script, o);
}

Prepared prepare_replay(const Options& o, const LiveFrontend*) {
  return script_file(o.replay_path, o);
}

Prepared prepare_tour(const Options& o, const LiveFrontend*) {
  // Its script names the folder: one it cannot name (a line break) makes none.
  Prepared p{parse_script(tour_script(o.tour_dir), "built-in tour"), "the built-in tour", {}, {}};
  std::error_code ec;
  std::filesystem::create_directories(o.tour_dir, ec);
  if (ec)
    throw std::runtime_error(o.tour_dir + ": the folder for the pictures could not be made: " +
                             ec.message());
  return p;
}

std::unique_ptr<SessionFrontend> make_live(FrontendParts& parts, const LiveFrontend* live) {
  if (live == nullptr || !live->make)
    throw FrontendUnavailable("this program has no live frontend: give it a script");
  return live->make(parts);
}

std::unique_ptr<SessionFrontend> make_scripted(FrontendParts& parts, const LiveFrontend*) {
  return std::make_unique<HeadlessSession>(std::move(*parts.script));
}

bool report_tour(const Options& o) { return print(tour_report(o.tour_dir)); }

Session::Session(Options o, const LiveFrontend* l)
    : options(std::move(o)), row(chosen_frontend(options)), live(l) {}

void Session::say(const std::string& message) const {
  if (live != nullptr && live->report)
    live->report(message);
  else
    std::fprintf(stderr, "map-explorer: %s\n", message.c_str());
}

bool Session::prepare_inputs() {
  try {
    Prepared p = row.prepare(options, live);
    script = std::move(p.script);
    script_name = std::move(p.name);
    // Nothing starts that would write over the script, or one output over another.
    check_outputs(options, p.file, script);
    // A replay builds the machine its record names.
    if (script) take_recorded_machine(*script, options);
    if (!p.warning.empty()) say(p.warning);
  } catch (const std::runtime_error& e) {  // a bad script, a folder not made
    say(e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

bool Session::build_machine() {
  try {
    machine = std::make_unique<pcv::Machine>(options.config);
    if (!options.record_path.empty())
      recorder = std::make_unique<Recorder>(options.record_path, options.config);
    // Streamed, so that a session of any length holds a few lines of it.
    transcript = std::make_unique<TranscriptWriter>(options.transcript_path);
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

bool Session::make_frontend() {
  try {
    FrontendParts parts{options, *machine, recorder.get(), *transcript, std::move(script)};
    script.reset();
    frontend = row.make(parts, live);
  } catch (const FrontendUnavailable& e) {
    // Nothing was recorded: leave no empty files behind.
    if (recorder) recorder->discard();
    if (transcript) transcript->discard();
    say(e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

void Session::run_program(const Program& program) {
  pcv::Machine& m = *machine;
  if (signals) signals->on_signal([f = frontend.get()] { f->close(); });
  if (recorder) recorder->start();
  m.console.stream_transcript(transcript.get());
  pcv::install(&m);
  try {
    frontend->attach(m);
    status = program();
    end = RunEnd::returned;
  } catch (const pcv::ProgramExit& e) {
    status = e.status;
    end = RunEnd::exited;
  } catch (const WindowClosed&) {
    status = SessionSignals::received() != 0 ? SessionSignals::status() : 0;
    end = RunEnd::closed;
  } catch (const Signalled&) {
    status = SessionSignals::status();
    end = RunEnd::closed;
  } catch (const pcv::InputExhausted&) {
    if (frontend->ended_as_recorded()) {
      status = 0;  // where the recorded session ended, by a close
      end = RunEnd::closed;
    } else {
      say(script_name + " is used up and the program is still waiting for input");
      status = kExitNoInput;
      end = RunEnd::no_input;
    }
  } catch (const std::exception& e) {
    say(e.what());
    // An output a signal cut short: the signal ended the session.
    status = SessionSignals::received() != 0 ? SessionSignals::status() : kExitUsage;
    end = RunEnd::failed;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  m.console.flush_transcript();
  m.console.stream_transcript(nullptr);
  frontend->program_ended(m, status, end);
}

int Session::finish() {
  const pcv::Machine& m = *machine;
  const auto failed = [this](const std::exception& e) {
    say(e.what());
    if (status == 0) status = kExitUsage;
  };
  if (transcript) {
    try {
      transcript->finish();
    } catch (const std::exception& e) {
      failed(e);
    }
  }
  if (recorder) {
    try {
      // A session closed while the program ran records the polls to there.
      recorder->finish(m.input_polls(), end == RunEnd::closed);
    } catch (const std::exception& e) {
      failed(e);
    }
  }
  if (row.end_report != nullptr && status == 0 && !row.end_report(options)) status = kExitUsage;
  frontend->finished(m, status, end);
  if (signals) signals->on_signal(nullptr);
  frontend.reset();
  return status;
}

int run(const Options& options, const Program& program, const LiveFrontend& live) {
  Session s(options, &live);
  s.signals = std::make_unique<SessionSignals>();  // before any other thread starts
  if (!s.prepare_inputs() || !s.build_machine() || !s.make_frontend()) return s.status;
  s.run_program(program);
  return s.finish();
}

int run_command_line(const std::vector<std::string>& args, const Program& program,
                     const LiveFrontend& live) {
  const ParsedOptions p = parse_options(args);
  if (!p.ok()) {
    std::fprintf(stderr, "map-explorer: %s (try --help)\n", p.error.c_str());
    return kExitUsage;
  }
  if (p.options.help) return print(usage()) ? 0 : kExitUsage;
  if (p.options.version) return print(std::string(kVersionText) + "\n") ? 0 : kExitUsage;
  return run(p.options, program, live);
}

}  // namespace host
