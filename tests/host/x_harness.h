// The real window under an X server of its own (Xvfb), driven by xdotool as a user
// would drive it, and read back from the server: what a user of the window sees.
//
// Nothing here sleeps for a fixed time. A step that must have been taken before the
// next one is waited for by its effect (the picture, the title, the window's size,
// the program's standard error, its end), polled under a time limit; when the limit
// passes the test fails and says what it waited for. Input that only has to arrive in
// order is not waited for: the X server, SDL and the machine's key queue keep it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"

namespace xharness {

// How long a step may take to show: generous, for a sanitizer build on a loaded machine.
inline constexpr double kStepSeconds = 60;

struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int count(uint32_t rgb) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == rgb;
    return n;
  }
  // Pixels in the rectangle (clipped to the capture) for which `pick` holds.
  int count_in(int x, int y, int w, int h, const std::function<bool(uint32_t)>& pick) const;
  int lit() const { return width * height - count(0); }
  // Pixels that differ from `other`'s (all of them when the sizes differ).
  int differences(const Capture& other) const;
  // Its size and most frequent colours, for a failure message.
  std::string describe() const;
};

// The root window's pixels from (x, y), w x h, on `display`; empty when it cannot be read.
Capture capture_screen(const std::string& display, int x, int y, int w, int h);

// Whether the pointer shows over the screen at all: the X server's current cursor has
// a visible pixel. False too when it cannot be asked.
bool pointer_visible(const std::string& display);

// Whether a window manager runs on `display` (it says so on the root window).
bool window_manager_running(const std::string& display);
// Whether the window manager on `display` manages windows: a window of the test's own,
// mapped, is given WM_STATE and shown within `seconds`. A manager says it runs on the
// root window before it takes windows in, so that alone does not tell.
bool window_manager_manages(const std::string& display, double seconds);
// Starts openbox on `display` (its home and cache folders in `home`) and waits until it
// manages windows, trying again when one ends or does not within `seconds`; its
// process, or -1 with the reason in `why`.
pid_t start_window_manager(const std::string& display, const std::string& home, std::string* why = nullptr,
                           double seconds = 45);
// Ends a child of ours: asked first, killed when it does not go within `seconds`.
void end_child(pid_t pid, double seconds);

// Polls `done` every 20 ms until it holds or `seconds` pass; whether it held.
bool poll_until(const std::function<bool()>& done, double seconds = kStepSeconds);

bool installed(const char* program);
// Whether a test that lacks a tool or a window manager fails instead of skipping: in
// the test command (MAPX_REQUIRE_TOOLS=1) and on a CI machine (CI=true).
bool tools_required();
// The display an X server started with -displayfd names on that pipe ("" when it ends
// first); closes the pipe.
std::string read_display(int fd);
// Xvfb and xdotool, without which no window test can run.
bool can_run_windows();

// A window manager that takes every window in and never maps one: it holds the root's
// substructure redirection, so that a window's map request comes to it, and answers
// nothing.
class SwallowingManager {
 public:
  explicit SwallowingManager(const std::string& display);
  ~SwallowingManager();
  SwallowingManager(const SwallowingManager&) = delete;
  SwallowingManager& operator=(const SwallowingManager&) = delete;
  bool ok() const { return ok_; }

 private:
  void* display_ = nullptr;  // its connection
  bool ok_ = false;
};

// Skips the test when `ok` is false, or fails it where tools are required, saying why.
#define XHARNESS_NEEDS(ok, why)                                                    \
  do {                                                                             \
    if (!(ok)) {                                                                   \
      if (xharness::tools_required()) GTEST_FAIL() << (why) << " (required here)"; \
      GTEST_SKIP() << (why);                                                       \
    }                                                                              \
  } while (0)

// An X server on a display number it picks itself, optionally with a window manager.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  // Starts a window manager on the server; false when there is none to start, or it
  // did not come to manage windows (`why` says which).
  bool start_window_manager(std::string* why = nullptr);

 private:
  void start(const std::string& screen);

  pid_t pid_ = -1;
  pid_t wm_ = -1;
  std::string display_;
  testsupport::TempDir wm_home_;  // the window manager's home: its log and cache
};

struct SessionOptions {
  std::string exe;                            // default: the built map-explorer
  std::string title = "^map-explorer - ";     // the window's name, a regular expression
  std::string screen = "1024x768x24";         // the X server's screen
  bool window_manager = false;
};

// A program with a window on its own X server, run in `dir` (a fresh folder), its
// standard error in dir/err.txt. Every xdotool call has a time limit and its status is
// checked (a failed one fails the test, naming the call); the window is the visible one
// with the title asked for, waited for by xdotool itself.
class WindowSession {
 public:
  WindowSession(const std::string& dir, const std::vector<std::string>& args, const SessionOptions& options = {});
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  bool has_wm() const { return has_wm_; }
  const std::string& id() const { return id_; }  // empty when no window showed
  const std::string& display() const { return x_.display(); }
  std::string err() const;

  // xdotool with `args`, under a limit of `seconds`; its output. A failed call fails
  // the test.
  std::string xdotool(const std::string& args, int seconds = 20) const;
  // Asks for the keyboard focus. Not checked: without a window manager a window that
  // already has it sees no focus event, so a --sync could wait in vain; the keys that
  // follow show whether it came.
  void focus() const;
  void key(const std::string& keys) const { xdotool("key --clearmodifiers " + keys); }
  void type(const std::string& text) const { xdotool("type --delay 20 '" + text + "'"); }
  // The pointer to (x, y) in the window.
  void move(int x, int y) const;
  void click(int button = 1) const { xdotool("click " + std::to_string(button)); }

  std::string title() const;
  // x, y, width, height of the window on the screen.
  std::array<int, 4> geometry() const;
  // The window's pixels as the screen shows them.
  Capture capture() const;

  // Waits until `done` holds; when it does not within `seconds` the test fails with
  // `what` (and `detail()`, when given, says what was seen instead). Stops early, and
  // fails, when the program has ended.
  bool wait_for(const std::string& what, const std::function<bool()>& done,
                const std::function<std::string()>& detail = {}, double seconds = kStepSeconds);
  // Waits until the window's picture satisfies `done`.
  bool wait_picture(const std::string& what, const std::function<bool(const Capture&)>& done,
                    double seconds = kStepSeconds);
  // Waits until the picture differs from `before` in more than `pixels` pixels (more than
  // a blinking text cursor can change).
  bool wait_change(const std::string& what, const Capture& before, int pixels = 400);
  bool wait_title(const std::string& title);
  bool wait_size(int width, int height);
  // Waits until standard error holds `text`.
  bool wait_err(const std::string& text);

  // Whether the program still runs (an ended one is reaped and its status kept).
  bool running();
  // Waits for the end; the exit status (128 + signal when killed), or -1 when it did
  // not end within `seconds`.
  int wait(double seconds);

 private:
  std::string dir_;
  XServer x_;
  bool has_wm_ = false;
  pid_t pid_ = -1;
  int status_ = -1;  // once ended
  std::string id_;
};

}  // namespace xharness
