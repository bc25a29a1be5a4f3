// The explorer in the real SDL window on an X server of its own (Xvfb), driven by
// xdotool as a user would drive it: menu key, a parameter, a click, a zoom, ESC, ESC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "explorer/menu.h"
#include "explorer_fixture.h"
#include "host/run.h"
#include "x_capture.h"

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
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      int status = 0;
      if (!wait_child(wm_, 5, status)) kill(wm_, SIGKILL), waitpid(wm_, &status, 0);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      if (!wait_child(pid_, 10, status)) kill(pid_, SIGKILL), waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }
  // Starts a window manager on the server; false when there is none to start.
  bool start_window_manager() {
    if (!installed("openbox")) return false;
    wm_ = fork();
    if (wm_ == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it says so on the root window.
    for (int i = 0; i < 100; ++i) {
      if (explorertest::window_manager_running(display_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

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
  pid_t wm_ = -1;
  std::string display_;
};

class Window : public ExplorerFixture {
 protected:
  // An empty folder of the test's own.
  std::string fresh_dir(const std::string& name) const {
    const std::string dir = temp_file(name);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    return dir;
  }
};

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

  const std::string xdo = "DISPLAY=" + x.display() + " timeout 20 xdotool ";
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
  // The window's screenshots (F12), one a second until the zoomed attractor has filled
  // in: a sanitizer build on a busy machine plots slowly, so the time is not fixed.
  std::string shot_file;
  for (int k = 1; k <= 20; ++k) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    step("key F12");
    char name[32];
    std::snprintf(name, sizeof name, "/map-explorer-%04d.png", k);
    shot_file = dir + name;
    for (int t = 0; t < 50 && access(shot_file.c_str(), R_OK) != 0; ++t)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // written whole
    if (access(shot_file.c_str(), R_OK) == 0 && read_png(shot_file).count(explorertest::kCyan) > 300)
      break;
  }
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
  const Image shot = read_png(shot_file);
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  EXPECT_GT(shot.count(explorertest::kCyan), 300);  // a sanitizer build plots slowly
  EXPECT_LT(shot.width * shot.height - shot.count(explorertest::kCyan) - shot.count(explorertest::kBlack),
            200);  // the mouse cursor at most
}

}  // namespace

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The map-explorer executable in a window on its own X server, driven by xdotool; its
// standard error goes to a file, its folder is a fresh one.
class Session {
 public:
  Session(const std::string& dir, const std::vector<std::string>& args, bool window_manager = false)
      : dir_(dir) {
    if (window_manager) has_wm_ = x_.start_window_manager();
    if (x_.display().empty()) return;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", x_.display().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      // The display libraries keep allocations to the end: no leak check here.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (chdir(dir.c_str()) != 0) _exit(100);
      const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      std::vector<char*> argv;
      const std::string exe = std::string(MAPX_BINARY_DIR) + "/map-explorer";
      argv.push_back(const_cast<char*>(exe.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    guard_.pid = pid_;
    const std::string found = output("search --sync --onlyvisible --name '^map-explorer - '");
    id_ = found.substr(0, found.find('\n'));
  }
  bool has_wm() const { return has_wm_; }
  const std::string& id() const { return id_; }
  const std::string& display() const { return x_.display(); }
  std::string err() const { return slurp(dir_ + "/err.txt"); }

  std::string output(const std::string& args) const {
    std::string out;
    // Every call has a time limit: a --sync that never sees its event fails the test, never
    // hangs it.
    if (FILE* p = popen(("DISPLAY=" + x_.display() + " timeout 20 xdotool " + args + " 2>/dev/null").c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
      pclose(p);
    }
    return out;
  }
  void xdo(const std::string& args, int settle_ms = 300) const {
    const int rc = std::system(("DISPLAY=" + x_.display() + " timeout 20 xdotool " + args + " >/dev/null 2>&1").c_str());
    // Focus is asked for, not checked: without a window manager a window that already has
    // it sees no focus event, so a --sync can wait in vain. The keys that follow show it.
    if (!args.starts_with("windowfocus")) {
      EXPECT_EQ(rc, 0) << args;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
  }
  void key(const std::string& k, int settle_ms = 300) const { xdo("key --clearmodifiers " + k, settle_ms); }
  std::string title() const {
    std::string t = output("getwindowname " + id_);
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
  // x, y, width, height of the window on the screen.
  std::array<int, 4> geometry() const {
    const std::string g = output("getwindowgeometry --shell " + id_);
    auto field = [&](const std::string& name) {
      const size_t at = g.find(name + "=");
      return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + name.size() + 1);
    };
    return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
  }
  explorertest::Capture capture() const {
    const auto g = geometry();
    return explorertest::capture_screen(x_.display(), g[0], g[1], g[2], g[3]);
  }
  // Waits for the end; the exit status, or -1 when it did not end in time.
  int wait(int seconds) {
    int status = 0;
    if (!wait_child(pid_, seconds, status)) return -1;
    guard_.reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  std::string dir_;
  Xvfb x_;
  bool has_wm_ = false;
  pid_t pid_ = -1;
  ChildGuard guard_{-1};
  std::string id_;
};

// The host's notes are drawn in this colour, which no adapter's default palette has.
constexpr uint32_t kNoteInk = 0xFFFF55;

bool can_run_windows() { return installed("Xvfb") && installed("xdotool"); }

// A program that stops by itself leaves its last screen up with the host's note over
// it, and says on standard error what it last wrote and its status; a key closes it.
TEST_F(Window, StartUpFailureStaysReadable) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  struct Case {
    std::vector<std::string> args;
    const char* message;
    int status;
  };
  const Case cases[] = {
      {{"--no-mouse"}, "Mouse driver not installed.", 0},
      {{"--adapter", "none"}, "I can't get a graphics mode -- sorry!", 0},
  };
  for (const Case& c : cases) {
    Session s(fresh_dir("ended"), c.args);
    ASSERT_FALSE(s.id().empty()) << c.message;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(s.wait(0), -1) << "the window closed before it could be read: " << c.message;
    EXPECT_GT(s.capture().count(kNoteInk), 200) << "no note over the picture: " << c.message;
    const std::string err = s.err();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("the program ended with status " + std::to_string(c.status)), std::string::npos)
        << err;
    s.xdo("windowfocus --sync " + s.id(), 100);
    s.key("space", 100);
    EXPECT_EQ(s.wait(10), c.status) << c.message;
  }
}

// ESC in the menu ends the program at once, without a note.
TEST_F(Window, EscInTheMenuClosesAtOnce) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  Session s(fresh_dir("esc"), {});
  ASSERT_FALSE(s.id().empty());
  s.xdo("windowfocus --sync " + s.id(), 800);
  s.key("Escape", 0);
  EXPECT_EQ(s.wait(3), 0);
  EXPECT_EQ(s.err(), "");
}

// A window destroyed from outside ends the run as a close does: status 0, the record
// and the transcript written whole.
TEST_F(Window, WindowDestroyedFromOutsideEndsAsAClose) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const std::string dir = fresh_dir("destroyed");
  Session s(dir, {"--record", "rec.txt", "--transcript", "out.txt"});
  ASSERT_FALSE(s.id().empty());
  s.xdo("windowfocus --sync " + s.id(), 800);
  s.key("3", 500);
  s.xdo("windowclose " + s.id(), 0);
  EXPECT_EQ(s.wait(10), 0) << s.err();
  const std::string record = slurp(dir + "/rec.txt");
  EXPECT_NE(record.find("machine --adapter vga"), std::string::npos) << record;
  EXPECT_NE(record.find("key 3"), std::string::npos) << record;
  EXPECT_NE(slurp(dir + "/out.txt").find("Enter"), std::string::npos);
}

// The window takes a whole multiple of each mode's picture at 4:3 (CGA text: 640 x 480;
// 320 x 200 graphics is 320 x 240 at 4:3, twice that on a 1024 x 768 screen) and
// scales sharply; a scale that does not fit is clamped with a warning.
TEST_F(Window, WholeMultiplesPerMode) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  {
    Session s(fresh_dir("sizes"), {"--adapter", "cga"});
    ASSERT_FALSE(s.id().empty());
    auto g = s.geometry();
    EXPECT_EQ(g[2], 640);  // 640 x 200 text at 4:3
    EXPECT_EQ(g[3], 480);
    s.xdo("windowfocus --sync " + s.id(), 500);
    s.key("1");
    s.key("space", 1500);
    g = s.geometry();
    EXPECT_EQ(g[2], 640);
    EXPECT_EQ(g[3], 480);
    const explorertest::Capture c = s.capture();
    ASSERT_EQ(c.width, 640);
    // Across, each screen pixel is two window pixels exactly; down, 200 rows go to 400
    // whole and then smoothly to 480, so a white dot shows as a 2-pixel-wide column
    // with soft ends, never as rows doubled here and single there.
    int uneven = 0, lit = 0, soft = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x + 1 < c.width; x += 2) {
        const uint32_t p = c.at(x, y);
        lit += p != 0;
        uneven += p != c.at(x + 1, y);
        soft += p != 0 && p != 0xFFFFFF && p != 0xAAAAAA && p != 0x55FFFF && p != 0xFF55FF;
      }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(uneven, 0);
    EXPECT_GT(soft, 0);
    s.key("Escape");
    s.key("Escape", 0);
    EXPECT_EQ(s.wait(10), 0);
  }
  {
    Session s(fresh_dir("clamped"), {"--scale", "4"});
    ASSERT_FALSE(s.id().empty());
    const auto g = s.geometry();
    EXPECT_EQ(g[2], 720);  // 720 x 540 is all that fits 1024 x 768
    EXPECT_GE(g[0], 0);
    EXPECT_GE(g[1], 0);
    EXPECT_NE(s.err().find("--scale 4 does not fit the desktop"), std::string::npos) << s.err();
    s.xdo("windowfocus --sync " + s.id(), 300);
    s.key("Escape", 0);
    EXPECT_EQ(s.wait(10), 0);
  }
}

// F11 fills the display with the picture in its shape and F11 again puts the window
// back exactly, with a window manager and without one.
TEST_F(Window, FullScreenAndBack) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  for (const bool wm : {false, true}) {
    Session s(fresh_dir("full"), {}, wm);
    if (wm && !s.has_wm()) {
      std::printf("no window manager (openbox) to test with\n");
      continue;
    }
    ASSERT_FALSE(s.id().empty());
    s.xdo("windowfocus --sync " + s.id(), 800);
    const auto before = s.geometry();
    s.key("F11", 1000);
    const auto full = s.geometry();
    EXPECT_EQ(full[0], 0) << "wm " << wm;
    EXPECT_EQ(full[1], 0) << "wm " << wm;
    EXPECT_EQ(full[2], 1024) << "wm " << wm;
    EXPECT_EQ(full[3], 768) << "wm " << wm;
    // The 720 x 400 menu at 4:3 fills 1024 x 768 whole, its first lines at the top.
    const explorertest::Capture c = s.capture();
    ASSERT_EQ(c.width, 1024);
    int lit_top = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 1024; ++x) lit_top += c.at(x, y) != 0;
    EXPECT_GT(lit_top, 100) << "wm " << wm;
    s.key("F11", 1000);
    EXPECT_EQ(s.geometry(), before) << "wm " << wm;
    s.key("Escape", 0);
    EXPECT_EQ(s.wait(10), 0);
  }
}

// The host keys in the window: Ctrl+F10 grabs the mouse (said in the title), Pause
// shows a note over the picture, F12 and Shift+F12 save pictures with a note and the
// full path on standard error; the host pointer hides over the picture.
TEST_F(Window, HostKeysNotesAndPointer) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const std::string dir = fresh_dir("keys");
  Session s(dir, {});
  ASSERT_FALSE(s.id().empty());
  s.xdo("windowfocus --sync " + s.id(), 800);
  EXPECT_EQ(s.title(), "map-explorer - VGA");

  s.xdo("mousemove --window " + s.id() + " 300 200", 400);
  EXPECT_FALSE(explorertest::pointer_visible(s.display())) << "over the picture";
  // Wider than 4:3: borders left and right, where the host pointer shows.
  s.xdo("windowsize " + s.id() + " 1000 540", 600);
  s.xdo("mousemove --window " + s.id() + " 20 270", 400);
  EXPECT_TRUE(explorertest::pointer_visible(s.display())) << "over the border";
  s.xdo("mousemove --window " + s.id() + " 500 270", 400);
  EXPECT_FALSE(explorertest::pointer_visible(s.display())) << "over the picture";
  s.xdo("windowsize " + s.id() + " 720 540", 600);

  s.key("ctrl+F10");
  EXPECT_EQ(s.title(), "map-explorer - VGA - mouse grabbed, Ctrl+F10 releases");
  s.key("ctrl+F10");
  EXPECT_EQ(s.title(), "map-explorer - VGA");

  EXPECT_EQ(s.capture().count(kNoteInk), 0);
  s.key("Pause", 500);
  EXPECT_EQ(s.title(), "map-explorer - VGA (paused)");
  EXPECT_GT(s.capture().count(kNoteInk), 200);
  s.key("Pause", 500);
  EXPECT_EQ(s.capture().count(kNoteInk), 0);

  s.key("F12", 500);
  EXPECT_GT(s.capture().count(kNoteInk), 100) << "the note that names the file";
  s.key("shift+F12", 500);
  // Saved once standard error says so (the smooth step is slow in a sanitizer build).
  for (int i = 0; i < 100 && s.err().find("map-explorer-0002.png") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const explorertest::Image own = explorertest::read_png(dir + "/map-explorer-0001.png");
  EXPECT_EQ(own.width, 720);  // the text mode's own pixels
  EXPECT_EQ(own.height, 400);
  const explorertest::Image shown = explorertest::read_png(dir + "/map-explorer-0002.png");
  EXPECT_EQ(shown.width, 720);  // as the window shows it: 4:3, square pixels
  EXPECT_EQ(shown.height, 540);
  const std::string err = s.err();
  EXPECT_NE(err.find("map-explorer: saved " + dir + "/map-explorer-0001.png"), std::string::npos) << err;
  EXPECT_NE(err.find("map-explorer: saved " + dir + "/map-explorer-0002.png"), std::string::npos) << err;
  s.key("Escape", 0);
  EXPECT_EQ(s.wait(10), 0);
}

}  // namespace

namespace {

// During a pause keys, clicks and moves are dropped; on resuming the program finds the
// pointer where it is now (the record shows what the machine received).
TEST_F(Window, PauseDropsInputAndResumesAtThePointer) {
  if (!can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const std::string dir = fresh_dir("pause");
  Session s(dir, {"--scale", "1", "--record", "rec.txt"});
  ASSERT_FALSE(s.id().empty());
  s.xdo("windowfocus --sync " + s.id(), 800);
  s.xdo("mousemove --window " + s.id() + " 100 100");
  s.key("Pause", 400);
  s.xdo("mousemove --window " + s.id() + " 600 400");
  s.key("a");
  s.xdo("click 1");
  s.key("Pause", 600);
  s.key("Escape", 0);
  EXPECT_EQ(s.wait(10), 0);
  const std::string record = slurp(dir + "/rec.txt");
  // 720 x 540 window pixels over the 720 x 400 text screen.
  const size_t resumed = record.rfind("mouse 600 296");
  EXPECT_NE(resumed, std::string::npos) << record;
  EXPECT_EQ(record.find("key a"), std::string::npos) << record;
  EXPECT_EQ(record.find("press"), std::string::npos) << record;
  EXPECT_LT(resumed, record.find("key esc")) << record;
}

}  // namespace
