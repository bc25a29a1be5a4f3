// The window as the executable's live frontend: made by the session runner when no
// other frontend is chosen, and the runner's entry points with it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/run.h"
#include "host/window_frontend.h"

namespace host {

namespace {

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
  std::fprintf(stderr, "map-explorer: %s\n", message.c_str());
  for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

class WindowSession : public SessionFrontend {
 public:
  explicit WindowSession(const Session& s)
      : window_(std::make_unique<WindowFrontend>(
            *s.machine, WindowSettings{s.options.scale, s.options.fullscreen, s.recorder.get()})) {}

  void attach(pcv::Machine& m) override { m.set_frontend(window_.get()); }

  void program_ended(pcv::Machine& m, int status, RunEnd end) override {
    if (end == RunEnd::exited) {
      // A program that stops on its own (a start-up check, a fatal library error)
      // leaves its last screen up to be read. One that returns (ESC in the menu)
      // closes at once.
      report_end(m, status);
      window_->show_ended(m, status);
    }
    window_.reset();  // the window closes before the session's outputs are finished
  }

 private:
  std::unique_ptr<WindowFrontend> window_;
};

std::unique_ptr<SessionFrontend> make_window(Session& s) {
  try {
    return std::make_unique<WindowSession>(s);
  } catch (const NoDisplay& e) {
    throw FrontendUnavailable(
        std::string(e.what()) +
        ".\nWithout a display, run headless from a script of input: "
        "map-explorer --headless SCRIPT, or the built-in tour: map-explorer --tour DIR "
        "(see --help and docs/host.md).");
  }
}

const LiveFrontend& window_live() {
  static const LiveFrontend live{make_window, std::nullopt, nullptr};
  return live;
}

}  // namespace

int run(const Options& options, const Program& program) {
  return run(options, program, window_live());
}

int run_command_line(const std::vector<std::string>& args, const Program& program) {
  return run_command_line(args, program, window_live());
}

}  // namespace host
