#include "host/run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "host/headless_frontend.h"
#include "host/recorder.h"
#include "host/tour.h"
#include "host/window_frontend.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

void say(const std::string& message) {
  std::fprintf(stderr, "map-explorer: %s\n", message.c_str());
}

// What a user in the window would otherwise not see once it is gone: the program's
// last console lines and its status.
void report_end(const pcv::Machine& m, int status) {
  const std::string& text = m.console.transcript();
  std::vector<std::string> lines;
  size_t end = text.size();
  while (end > 0 && lines.size() < 5) {
    const size_t start = text.rfind('\n', end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = text.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.insert(lines.begin(), line);
    if (start == std::string::npos) break;
    end = start;
  }
  std::string message = "the program ended with status " + std::to_string(status);
  if (!lines.empty()) message += "; its last console lines:";
  say(message);
  for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

bool write_transcript(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

int run(const Options& options, const Program& program) {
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
  std::unique_ptr<pcv::Machine> machine;
  std::unique_ptr<Recorder> recorder;
  try {
    machine = std::make_unique<pcv::Machine>(o.config);
    if (!o.record_path.empty()) recorder = std::make_unique<Recorder>(o.record_path, o.config);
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
      if (recorder) {  // nothing was recorded: leave no empty record behind
        recorder.reset();
        std::remove(o.record_path.c_str());
      }
      say(std::string(e.what()) +
          ".\nWithout a display, run headless from a script of input: "
          "map-explorer --headless SCRIPT, or the built-in tour: map-explorer --tour DIR "
          "(see --help and docs/host.md).");
      return kExitUsage;
    }
  }

  int status = 0;
  bool ended_itself = false;  // by exit_process, not by returning or a closed window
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
    status = 0;
  } catch (const pcv::InputExhausted&) {
    say((o.headless_script.empty() ? std::string("the built-in tour") : o.headless_script) +
        " is used up and the program is still waiting for input");
    status = kExitNoInput;
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitUsage;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  if (window && ended_itself) {
    // A program that stops on its own (a start-up check, a fatal library error) leaves
    // its last screen up to be read. One that returns (ESC in the menu) closes at once.
    report_end(m, status);
    window->show_ended(m, status);
  }
  window.reset();

  if (!o.transcript_path.empty() && !write_transcript(o.transcript_path, m.console.transcript())) {
    say(o.transcript_path + ": the transcript could not be written");
    if (status == 0) status = kExitUsage;
  }
  if (!o.tour_dir.empty() && status == 0) std::fputs(tour_report(o.tour_dir).c_str(), stdout);
  if (recorder) {
    try {
      recorder->finish();
    } catch (const std::exception& e) {
      say(e.what());
      if (status == 0) status = kExitUsage;
    }
  }
  return status;
}

int run_command_line(const std::vector<std::string>& args, const Program& program) {
  const ParsedOptions p = parse_options(args);
  if (!p.ok()) {
    say(p.error + " (try --help)");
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
  return run(p.options, program);
}

}  // namespace host
