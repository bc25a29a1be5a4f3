#include "host/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/headless_frontend.h"
#include "host/recorder.h"
#include "host/signals.h"
#include "host/tour.h"
#include "host/transcript_writer.h"
#include "host/window_frontend.h"
#include "host/x11_watch.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

void say(const std::string& message) {
  std::fprintf(stderr, "map-explorer: %s\n", message.c_str());
}

// What a user in the window would otherwise not see once it is gone: the program's
// last console lines and its status.
void report_end(const TranscriptWriter& transcript, int status) {
  const std::vector<std::string> lines = transcript.last_lines(5);
  std::string message = "the program ended with status " + std::to_string(status);
  if (!lines.empty()) message += "; its last console lines:";
  say(message);
  for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

// Standard output, checked: a closed or full one is a failure, reported with its
// reason.
bool print(const std::string& text) {
  errno = 0;
  const bool ok = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!ok) say(std::string("standard output could not be written: ") + std::strerror(errno != 0 ? errno : EIO));
  return ok;
}

}  // namespace

int run(const Options& options, const Program& program) {
  SessionSignals signals;  // before any other thread starts
  Options o = options;
  // Everything that can be wrong with the command line is found before the program
  // starts: a bad script, missing fonts, an unwritable record, no display.
  std::optional<Script> script;
  if (!o.headless_script.empty()) {
    try {
      script = load_script(o.headless_script);
      take_recorded_machine(*script, o);
    } catch (const ScriptError& e) {
      say(e.what());
      return kExitUsage;
    }
  } else if (!o.tour_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.tour_dir, ec);
    if (ec) {
      say(o.tour_dir + ": the folder for the pictures could not be made: " + ec.message());
      return kExitUsage;
    }
    script = parse_script(tour_script(o.tour_dir), "built-in tour");
  }
  if (script) report_cut(*script);
  std::unique_ptr<pcv::Machine> machine;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<TranscriptWriter> transcript;
  try {
    machine = std::make_unique<pcv::Machine>(o.config);
    if (!o.record_path.empty()) recorder = std::make_unique<Recorder>(o.record_path, o.config);
    transcript = std::make_unique<TranscriptWriter>(o.transcript_path);
  } catch (const std::exception& e) {
    say(e.what());
    return kExitUsage;
  }
  pcv::Machine& m = *machine;

  std::unique_ptr<HeadlessFrontend> headless;
  std::unique_ptr<WindowFrontend> window;
  if (script) {
    headless = std::make_unique<HeadlessFrontend>(std::move(*script));
  } else {
    try {
      window = std::make_unique<WindowFrontend>(
          m, WindowSettings{o.scale, o.fullscreen, recorder.get()});
    } catch (const NoDisplay& e) {
      // Nothing was recorded: leave no empty files behind.
      if (recorder) recorder->discard();
      transcript->discard();
      say(std::string(e.what()) +
          ".\nWithout a display, run headless from a script of input: "
          "map-explorer --headless SCRIPT, or the built-in tour: map-explorer --tour DIR "
          "(see --help and docs/host.md).");
      return kExitUsage;
    }
  }

  if (window) signals.on_signal([w = window.get()] { w->close(); });
  m.console.stream_transcript(transcript.get());

  int status = 0;
  bool ended_itself = false;  // by exit_process, not by returning or a closed window
  bool interrupted = false;   // by a closed window or a signal, while it ran
  pcv::install(&m);
  try {
    if (headless)
      headless->attach(m);
    else
      m.set_frontend(window.get());
    status = program();
  } catch (const pcv::ProgramExit& e) {
    status = e.status;
    ended_itself = true;
  } catch (const WindowClosed&) {
    status = SessionSignals::received() != 0 ? SessionSignals::status() : 0;
    interrupted = true;
  } catch (const Signalled&) {
    status = SessionSignals::status();
    interrupted = true;
  } catch (const pcv::InputExhausted&) {
    if (headless && headless->ended_with_record()) {
      status = 0;  // as the recorded session ended there, by a close
    } else {
      say((o.headless_script.empty() ? std::string("the built-in tour") : o.headless_script) +
          " is used up and the program is still waiting for input");
      status = kExitNoInput;
    }
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitUsage;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  m.console.flush_transcript();
  m.console.stream_transcript(nullptr);
  if (window && ended_itself) {
    // A program that stops on its own (a start-up check, a fatal library error) leaves
    // its last screen up to be read. One that returns (ESC in the menu) closes at once.
    report_end(*transcript, status);
    window->show_ended(m, status);
  }
  const bool display_lost = window && x11::display_lost();
  window.reset();

  const auto failed = [&status](const std::exception& e) {
    say(e.what());
    if (status == 0) status = kExitUsage;
  };
  try {
    transcript->finish();
  } catch (const std::exception& e) {
    failed(e);
  }
  if (recorder) {
    try {
      recorder->finish(m.input_polls(), interrupted);
    } catch (const std::exception& e) {
      failed(e);
    }
  }
  if (!o.tour_dir.empty() && status == 0 && !print(tour_report(o.tour_dir))) status = kExitUsage;
  if (display_lost) {
    // The display's thread is parked in Xlib's handler, holding Xlib's lock, which
    // the libraries' exit handlers would wait for: everything is written, so end here.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }
  return status;
}

int run_command_line(const std::vector<std::string>& args, const Program& program) {
  const ParsedOptions p = parse_options(args);
  if (!p.ok()) {
    say(p.error + " (try --help)");
    return kExitUsage;
  }
  if (p.options.help) return print(usage()) ? 0 : kExitUsage;
  if (p.options.version) return print(std::string(kVersionText) + "\n") ? 0 : kExitUsage;
  return run(p.options, program);
}

}  // namespace host
