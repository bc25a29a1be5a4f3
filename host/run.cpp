#include "host/run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/tour.h"

namespace host {

namespace {

bool write_transcript(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// The headless frontends: the script runs, and the tour says where its pictures are.
class HeadlessSession : public SessionFrontend {
 public:
  HeadlessSession(Script script, std::string tour_dir)
      : frontend_(std::move(script)), tour_dir_(std::move(tour_dir)) {}
  void attach(pcv::Machine& m) override { frontend_.attach(m); }
  void finished(const pcv::Machine&, int status, RunEnd) override {
    if (!tour_dir_.empty() && status == 0) std::fputs(tour_report(tour_dir_).c_str(), stdout);
  }

 private:
  HeadlessFrontend frontend_;
  std::string tour_dir_;
};

}  // namespace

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
    switch (row.kind) {
      case FrontendKind::live:
        if (live != nullptr && live->replay) {
          script_name = "script";
          script = parse_script(*live->replay, script_name);
        }
        break;
      case FrontendKind::headless:
        script_name = options.headless_script;
        script = load_script(script_name);
        break;
      case FrontendKind::tour: {
        // Its script names the folder: one it cannot name (a line break) makes none.
        script = parse_script(tour_script(options.tour_dir), "built-in tour");
        script_name = "the built-in tour";
        std::error_code ec;
        std::filesystem::create_directories(options.tour_dir, ec);
        if (ec) {
          say(options.tour_dir + ": the folder for the pictures could not be made: " + ec.message());
          status = kExitUsage;
          return false;
        }
        break;
      }
    }
    // A replay builds the machine its record names.
    if (script) take_recorded_machine(*script, options);
  } catch (const ScriptError& e) {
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
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

bool Session::make_frontend() {
  try {
    switch (row.kind) {
      case FrontendKind::live:
        if (live == nullptr || !live->make)
          throw FrontendUnavailable("this program has no live frontend: give it a script");
        frontend = live->make(*this);
        break;
      case FrontendKind::headless:
      case FrontendKind::tour:
        frontend = std::make_unique<HeadlessSession>(
            std::move(*script), row.kind == FrontendKind::tour ? options.tour_dir : std::string());
        break;
    }
  } catch (const FrontendUnavailable& e) {
    if (recorder) {  // nothing was recorded: leave no empty record behind
      recorder.reset();
      std::remove(options.record_path.c_str());
    }
    say(e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

void Session::run_program(const Program& program) {
  pcv::Machine& m = *machine;
  pcv::install(&m);
  try {
    frontend->attach(m);
    status = program();
    end = RunEnd::returned;
  } catch (const pcv::ProgramExit& e) {
    status = e.status;
    end = RunEnd::exited;
  } catch (const WindowClosed&) {
    status = 0;
    end = RunEnd::closed;
  } catch (const pcv::InputExhausted&) {
    say(script_name + " is used up and the program is still waiting for input");
    status = kExitNoInput;
    end = RunEnd::no_input;
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitUsage;
    end = RunEnd::failed;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  frontend->program_ended(m, status, end);
}

int Session::finish() {
  const pcv::Machine& m = *machine;
  if (!options.transcript_path.empty() &&
      !write_transcript(options.transcript_path, m.console.transcript())) {
    say(options.transcript_path + ": the transcript could not be written");
    if (status == 0) status = kExitUsage;
  }
  if (recorder) {
    try {
      recorder->finish();
    } catch (const std::exception& e) {
      say(e.what());
      if (status == 0) status = kExitUsage;
    }
  }
  frontend->finished(m, status, end);
  frontend.reset();
  return status;
}

int run(const Options& options, const Program& program, const LiveFrontend& live) {
  Session s(options, &live);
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
  if (p.options.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (p.options.version) {
    std::puts(kVersionText);
    return 0;
  }
  return run(p.options, program, live);
}

}  // namespace host
