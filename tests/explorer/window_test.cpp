// The explorer in the real SDL window on an X server of its own (Xvfb), driven by
// xdotool as a user would drive it: menu key, a parameter, a click, a zoom, ESC, ESC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "explorer/menu.h"
#include "explorer_fixture.h"
#include "host/run.h"

namespace {

using explorertest::ExplorerFixture;
using explorertest::Image;
using explorertest::read_png;

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits up to `seconds` for the child; false when it is still running.
bool wait_child(pid_t pid, int seconds, int& status) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The program's process: killed and reaped when the test leaves early (a failed
// assertion), so no orphan keeps running or holds the test's output open.
struct ChildGuard {
  pid_t pid;
  bool reaped = false;
  ~ChildGuard() {
    if (reaped || pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

// An X server on a display number it picks itself. A start that does not report its
// display (seen once in a loaded sanitizer run: the server could not write the number
// to its pipe) is tried again.
class Xvfb {
 public:
  Xvfb() {
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) start();
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      if (!wait_child(pid_, 10, status)) kill(pid_, SIGKILL), waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;  // the display number and a newline, once the server is ready
    char buf[16];
    for (;;) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (!number.empty()) {
      display_ = ":" + number;
      return;
    }
    if (pid_ > 0) {  // no display: reap this server before the next try
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
};

class Window : public ExplorerFixture {};

TEST_F(Window, MenuParameterClickZoomAndEscInTheSdlWindow) {
  if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string dir = temp_file("window");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (chdir(dir.c_str()) != 0) _exit(100);
    host::Options o;
    o.config.adapter = pcv::Adapter::vga;
    o.scale = 1;  // window pixels are screen pixels
    _exit(host::run(o, explorer::main));
  }
  ChildGuard guard{child};

  const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
  auto step = [&](const std::string& args) {
    EXPECT_EQ(std::system((xdo + args + " >/dev/null 2>&1").c_str()), 0) << args;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // let the program take it
  };
  auto output = [&](const std::string& args) {
    std::string out;
    if (FILE* p = popen((xdo + args).c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
      pclose(p);
    }
    return out;
  };
  const std::string found = output("search --sync --onlyvisible --name 'map-explorer - VGA'");
  const std::string id = found.substr(0, found.find('\n'));
  ASSERT_FALSE(id.empty());
  // The window shows the 640 x 480 screen scaled to its size (4:3 kept, so filled).
  const std::string geometry = output("getwindowgeometry --shell " + id);
  auto field = [&](const std::string& name) {
    const size_t at = geometry.find(name + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
  };
  const int ww = field("WIDTH"), wh = field("HEIGHT");
  ASSERT_GT(ww, 0);
  ASSERT_GT(wh, 0);
  auto at = [&](int sx, int sy) {  // the window pixel over the middle of screen pixel (sx, sy)
    return "mousemove --window " + id + " " + std::to_string((2 * sx + 1) * ww / 1280) + " " +
           std::to_string((2 * sy + 1) * wh / 960);
  };
  step("windowfocus --sync " + id);
  step(at(5, 5));
  step("key 3");
  step("type 1.39");
  step("key Return");
  step("key Return");
  step("key space");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  step(at(200, 100) + " click 1");  // a new starting point
  step("key z");
  step(at(320, 240) + " click 1");  // the box's centre
  step(at(480, 360));
  step("click 1");  // a quarter of the screen each way: the view becomes -0.75..0.75
  std::this_thread::sleep_for(std::chrono::seconds(2));
  step("key F12");  // the window's screenshot
  step("key Escape");
  step("key Escape");

  int status = -1;
  const bool ended = wait_child(child, 30, status);
  if (!ended) kill(child, SIGKILL), waitpid(child, &status, 0);
  guard.reaped = true;
  ASSERT_TRUE(ended) << "the program did not end after ESC, ESC";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The screenshot shows the zoomed attractor: colour 3 (cyan) on black, 640 x 480.
  const Image shot = read_png(dir + "/map-explorer-0001.png");
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  EXPECT_GT(shot.count(explorertest::kCyan), 300);  // a sanitizer build plots slowly
  EXPECT_LT(shot.width * shot.height - shot.count(explorertest::kCyan) - shot.count(explorertest::kBlack),
            200);  // the mouse cursor at most
}

}  // namespace
