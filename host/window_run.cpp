// The window as the executable's live frontend: made by the session runner when no
// other frontend is chosen, and the runner's entry points with it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/run.h"
#include "host/window_frontend.h"
#include "host/x11_watch.h"

namespace host {

namespace {

// What a user in the window would otherwise not see once it is gone: the program's
// last console lines and its status.
void report_end(const TranscriptWriter* transcript, int status) {
  const std::vector<std::string> lines =
      transcript != nullptr ? transcript->shown_lines(5) : std::vector<std::string>();
  std::string message = "the program ended with status " + std::to_string(status);
  if (!lines.empty()) message += "; its last console lines:";
  std::fprintf(stderr, "map-explorer: %s\n", message.c_str());
  for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

class WindowSession : public SessionFrontend {
 public:
  explicit WindowSession(const Session& s)
      : window_(std::make_unique<WindowFrontend>(
            *s.machine, WindowSettings{s.options.scale, s.options.fullscreen, s.options.sharp, s.recorder.get()})),
        transcript_(s.transcript.get()),
        recorder_(s.recorder.get()),
        machine_(s.machine.get()),
        program_thread_(std::this_thread::get_id()) {
    x11::on_connection_stuck(&WindowSession::stuck, this);
  }
  ~WindowSession() override { x11::on_connection_stuck(nullptr, nullptr); }

  void attach(pcv::Machine& m) override { m.set_frontend(window_.get()); }

  void program_ended(pcv::Machine& m, int status, RunEnd end) override {
    if (end == RunEnd::exited) {
      // A program that stops on its own (a start-up check, a fatal library error)
      // leaves its last screen up to be read. One that returns (ESC in the menu)
      // closes at once.
      report_end(transcript_, status);
      // Without a display adapter nothing the program wrote is on its screen: the
      // window shows its last lines, as a text screen would.
      const bool screenless = pcv::adapter_info(m.config().adapter).display == pcv::Display::none;
      window_->show_ended(m, status, screenless && transcript_ != nullptr ? transcript_->last_lines(5)
                                                                          : std::vector<std::string>());
    }
    std::lock_guard lock(mu_);  // not while a signal closes it
    display_lost_ = x11::display_lost();
    window_.reset();  // the window closes before the session's outputs are finished
  }

  void finished(const pcv::Machine&, int status, RunEnd) override {
    if (!display_lost_) return;
    // The display's libraries may wait on the dead connection in their exit handlers:
    // everything is written, so the process ends here.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }

  void close() override {
    std::lock_guard lock(mu_);
    if (window_) window_->close();
  }

 private:
  // The display was lost on a connection the program's thread cannot come back from
  // (the one SDL wakes its event loop through): that thread will not reach the
  // session's end, so it writes what the end would, as after a close, and the process
  // ends with a close's status.
  static void stuck(void* self) {
    const auto* w = static_cast<const WindowSession*>(self);
    if (std::this_thread::get_id() != w->program_thread_) return;
    try {
      if (w->transcript_ != nullptr) w->transcript_->finish();
      if (w->recorder_ != nullptr) w->recorder_->finish(w->machine_->input_polls(), true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "map-explorer: %s\n", e.what());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
  }

  std::mutex mu_;
  std::unique_ptr<WindowFrontend> window_;
  TranscriptWriter* transcript_;
  Recorder* recorder_;
  const pcv::Machine* machine_;
  std::thread::id program_thread_;
  bool display_lost_ = false;
};

std::unique_ptr<SessionFrontend> make_window(Session& s) {
  try {
    return std::make_unique<WindowSession>(s);
  } catch (const NoDisplay& e) {
    throw FrontendUnavailable(
        std::string(e.what()) +
        ".\nWithout a display, run headless from a script of input: "
        "map-explorer --headless SCRIPT, or the built-in tour: map-explorer --tour DIR "
        "(see --help and the manual page).");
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
