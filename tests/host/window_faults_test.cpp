// The window under faults, on an X server of the test's own, with and without a window
// manager: keys flooding the PC's queue, signals (also on a busy machine), a window
// killed, the X server gone, the window's place on the desktop.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fault_process.h"
#include "host_test_util.h"
#include "x_harness.h"

namespace {

using fault_test::installed;
using fault_test::Process;
using fault_test::Spawn;
using fault_test::wait_until;
using host_test::read_file;
using host_test::TempDir;
using host_test::write_file;

const std::string kExe = std::string(MAPX_BINARY_DIR) + "/map-explorer";
const std::string kDemo = MAPX_DEMO_EXE;

// Xvfb on a display it picks, and openbox on it when asked for.
class Server {
 public:
  Server(bool window_manager, const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    Spawn s;
    const std::string fd = std::to_string(fds[1]);
    s.args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    x_ = std::make_unique<Process>(s);
    close(fds[1]);
    display_ = xharness::read_display(fds[0]);
    if (display_.empty()) return;
    if (!window_manager) return;
    // Once it manages windows (tried again when it does not come to), not as soon as it
    // names itself on the root window: a window mapped in between may never be shown.
    std::string why;
    wm_ = xharness::start_window_manager(display_, wm_home_.path().string(), &why);
    if (wm_ < 0) {
      ADD_FAILURE() << why;
      display_.clear();
    }
  }
  ~Server() {
    xharness::end_child(wm_, 5);
    if (x_ && x_->running()) {
      x_->signal(SIGTERM);
      x_->wait(10);
    }
  }
  const std::string& display() const { return display_; }
  void kill_server() {
    x_->signal(SIGKILL);
    x_->wait(10);
  }

  // xdotool's output, under a time limit.
  std::string xdo(const std::string& args) const {
    std::string out;
    const std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool " + args;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
      pclose(p);
    }
    return out;
  }
  // The window of the process, once it shows (not a window manager's frame of it).
  std::string find_window(const Process& p, const std::string& title = "map-explorer - VGA") const {
    std::string id;
    wait_until(
        [&] {
          const std::string found =
              xdo("search --pid " + std::to_string(p.pid()) + " --name '^" + title + "$' 2>/dev/null");
          id = found.substr(0, found.find('\n'));
          return !id.empty();
        },
        30);
    return id;
  }

 private:
  std::unique_ptr<Process> x_;
  pid_t wm_ = -1;
  TempDir wm_home_;  // the window manager's home: its log and cache
  std::string display_;
};

bool tools() { return installed("Xvfb") && installed("xdotool") && installed("xprop"); }

Spawn in_window(const Server& x, const TempDir& dir, const std::string& exe, std::vector<std::string> args) {
  Spawn s;
  s.args = {exe};
  s.args.insert(s.args.end(), args.begin(), args.end());
  s.dir = dir.path().string();
  s.err = dir.file("err.txt");
  // The display libraries keep allocations to the end; no leak check for the window.
  s.env = {{"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  return s;
}

// The replay of a record: its console text.
std::string replay(const TempDir& dir, const std::string& exe, const std::string& record) {
  Spawn s;
  s.args = {exe, "--headless", record, "--transcript", "replay.txt"};
  s.dir = dir.path().string();
  s.err = dir.file("replay-err.txt");
  s.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  Process p(s);
  EXPECT_EQ(p.wait(60), 0) << read_file(dir.file("replay-err.txt"));
  return read_file(dir.file("replay.txt"));
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class WindowFaults : public testing::TestWithParam<bool> {  // with a window manager
 protected:
  void SetUp() override {
    XHARNESS_NEEDS(tools(), "needs Xvfb, xdotool and xprop");
    XHARNESS_NEEDS(!GetParam() || installed("openbox"), "needs openbox");
  }
  // The program's window once the program runs (its transcript holds `marker`): SDL
  // may make the window again for its renderer before, so it is the one to drive then.
  static std::string running(const Server& x, Process& p, const TempDir& dir, const std::string& marker,
                             double seconds = 30) {
    if (!wait_until([&] { return read_file(dir.file("t.txt")).find(marker) != std::string::npos; },
                    seconds)) {
      ADD_FAILURE() << "the program did not start: " << read_file(dir.file("err.txt"));
      return {};
    }
    const std::string id = x.find_window(p);
    if (id.empty()) ADD_FAILURE() << "no window: " << read_file(dir.file("err.txt"));
    return id;
  }
};

// While the zoom box waits for a click, keys fill the PC's queue: the rest are dropped
// and F12 (a host key) still takes its screenshot at once; the record holds only the
// keys the machine took and replays to the same console text.
TEST_P(WindowFaults, KeysThatDoNotFitAreDroppedAndHostKeysStillWork) {
  Server x(GetParam());
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  Process p(in_window(x, dir, kExe, {"--scale", "1", "--record", "rec.txt", "--transcript", "t.txt"}));
  const std::string id = running(x, p, dir, "\n");
  ASSERT_FALSE(id.empty());
  x.xdo("windowfocus " + id);
  x.xdo("key --window " + id + " 1");
  ASSERT_TRUE(wait_until([&] { return read_file(dir.file("rec.txt")).find("key 1") != std::string::npos; }, 20));
  x.xdo("key --window " + id + " space");
  x.xdo("key --window " + id + " z");
  ASSERT_TRUE(wait_until([&] { return read_file(dir.file("rec.txt")).find("key z") != std::string::npos; }, 20));
  x.xdo("type --window " + id + " --delay 5 aaaaaaaaaaaaaaaaaaaaaaaaa");  // 25
  x.xdo("key --window " + id + " F12");
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(dir.file("map-explorer-0001.png")); }, 20))
      << "the screenshot waited behind the keys";
  x.xdo("windowclose " + id);
  EXPECT_EQ(p.wait(30), 0) << read_file(dir.file("err.txt"));
  const std::string record = read_file(dir.file("rec.txt"));
  EXPECT_LE(count(record, "key a\n"), 15u) << record;
  EXPECT_TRUE(record.ends_with("\nend\n# end of record\n")) << record;
  EXPECT_EQ(replay(dir, kExe, "rec.txt"), read_file(dir.file("t.txt")));
}

// F12 on a text screen at any moment (the cursor's blink in either phase) saves the
// same picture as a headless shot at its place in the record.
TEST_P(WindowFaults, TextScreenshotsMatchTheReplay) {
  Server x(GetParam());
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  Process p(in_window(x, dir, kExe, {"--scale", "1", "--record", "rec.txt", "--transcript", "t.txt"}));
  const std::string id = running(x, p, dir, "\n");
  ASSERT_FALSE(id.empty());
  constexpr int kShots = 6;
  for (int i = 1; i <= kShots; ++i) {
    x.xdo("key --window " + id + " F12");
    char name[32];
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir.file(name)); }, 20)) << name;
    std::this_thread::sleep_for(std::chrono::milliseconds(45));  // another phase, now and then
  }
  x.xdo("key --window " + id + " Escape");
  EXPECT_EQ(p.wait(30), 0) << read_file(dir.file("err.txt"));
  std::string script = read_file(dir.file("rec.txt"));
  for (int i = 1; i <= kShots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    const std::string comment = std::string("# screenshot ") + name;
    const size_t at = script.find(comment);
    ASSERT_NE(at, std::string::npos) << script;
    script.replace(at, comment.size(), "shot replay-" + std::string(name));
  }
  write_file(dir.file("shots.txt"), script);
  replay(dir, kExe, "shots.txt");
  for (int i = 1; i <= kShots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    EXPECT_EQ(read_file(dir.file(name)), read_file(dir.file(std::string("replay-") + name))) << name;
  }
}

// SIGHUP, SIGTERM, SIGINT and SIGPIPE close the window as a close does: at once, the
// record and the transcript complete, the signal in the status; also with every core
// busy.
TEST_P(WindowFaults, SignalsEndTheSessionAsACloseDoes) {
  Server x(GetParam());
  ASSERT_FALSE(x.display().empty());
  for (const bool loaded : {false, true}) {
    for (const int sig : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (loaded ? ", loaded" : ""));
      TempDir dir;
      std::unique_ptr<fault_test::Load> load;
      if (loaded) load = std::make_unique<fault_test::Load>();
      // With every core busy (and, in CI, a build beside), a sanitized start can take long.
      const double limit = loaded ? 120 : 30;
      Process p(in_window(x, dir, kDemo, {"--scale", "1", "--record", "rec.txt", "--transcript", "t.txt"}));
      const std::string id = running(x, p, dir, "ESC to leave.", limit);
      ASSERT_FALSE(id.empty());
      x.xdo("type --window " + id + " --delay 20 ab");
      ASSERT_TRUE(wait_until([&] { return read_file(dir.file("rec.txt")).find("key b") != std::string::npos; }, limit));
      p.signal(sig);
      EXPECT_EQ(p.wait(limit), 128 + sig) << read_file(dir.file("err.txt"));
      const std::string record = read_file(dir.file("rec.txt"));
      EXPECT_TRUE(record.ends_with("\nend\n# end of record\n")) << record;
      load.reset();
      EXPECT_EQ(replay(dir, kDemo, "rec.txt"), read_file(dir.file("t.txt")));
    }
  }
}

// A session ended while the explorer waits for a key after input in that wait (the
// menu after a key it does not take, a number prompt with text typed), by a signal or
// a lost display: the record's last wait brings its replay to the same end.
TEST_P(WindowFaults, ASessionEndedInAWaitReplaysToItsEnd) {
  Server x(GetParam());
  ASSERT_FALSE(x.display().empty());
  struct State {
    const char* name;
    const char* keys;      // typed into the window
    const char* recorded;  // the record's last key once they are all in
  };
  const State states[] = {{"menu", "x", "key x"}, {"prompt with text typed", "21.5", "key 5"}};
  for (const State& state : states) {
    for (const bool signal : {true, false}) {
      SCOPED_TRACE(std::string(state.name) + (signal ? ", SIGTERM" : ", window killed"));
      TempDir dir;
      Process p(in_window(x, dir, kExe, {"--scale", "1", "--record", "rec.txt", "--transcript", "t.txt"}));
      const std::string id = running(x, p, dir, "ESC to exit.");
      ASSERT_FALSE(id.empty());
      x.xdo("type --window " + id + " --delay 50 " + state.keys);
      ASSERT_TRUE(wait_until([&] { return read_file(dir.file("rec.txt")).find(state.recorded) != std::string::npos; }, 30));
      // The menu shown again for its key (a prompt's echo stays in its unfinished line,
      // which reaches the file only at the end: the key's record line stands for it).
      if (std::string(state.name) == "menu") {
        ASSERT_TRUE(wait_until([&] { return count(read_file(dir.file("t.txt")), "ESC to exit.") >= 2; }, 30))
            << read_file(dir.file("t.txt"));
      }
      if (signal)
        p.signal(SIGTERM);
      else
        x.xdo("windowkill " + id);
      EXPECT_EQ(p.wait(30), signal ? 128 + SIGTERM : 0) << read_file(dir.file("err.txt"));
      const std::string record = read_file(dir.file("rec.txt"));
      EXPECT_EQ(record.find("wait 18446744073709551615"), std::string::npos) << record;
      EXPECT_TRUE(record.ends_with("\nend\n# end of record\n")) << record;
      EXPECT_EQ(replay(dir, kExe, "rec.txt"), read_file(dir.file("t.txt"))) << record;
    }
  }
}

// A display connection lost (the window killed by the server, or the server gone)
// ends the program at once with status 0, the record complete.
TEST_P(WindowFaults, ALostDisplayEndsAtOnce) {
  for (const bool kill_server : {false, true}) {
    SCOPED_TRACE(kill_server ? "server killed" : "windowkill");
    Server x(GetParam());
    ASSERT_FALSE(x.display().empty());
    TempDir dir;
    Process p(in_window(x, dir, kDemo, {"--scale", "1", "--record", "rec.txt", "--transcript", "t.txt"}));
    const std::string id = running(x, p, dir, "ESC to leave.");
    ASSERT_FALSE(id.empty());
    if (kill_server)
      x.kill_server();
    else
      x.xdo("windowkill " + id);
    EXPECT_EQ(p.wait(30), 0) << "still running (or not a close): " << read_file(dir.file("err.txt"));
    EXPECT_NE(read_file(dir.file("err.txt")).find("the connection to the display was lost"), std::string::npos);
    EXPECT_TRUE(read_file(dir.file("rec.txt")).ends_with("\n# end of record\n"));
  }
}

// A window that is taken in but never shown (a window manager that does not map it):
// the program says so and ends, instead of waiting for ever.
TEST(Window, NeverShownEndsTheProgramWithItsReason) {
  XHARNESS_NEEDS(tools(), "needs Xvfb, xdotool and xprop");
  Server x(false);
  ASSERT_FALSE(x.display().empty());
  xharness::SwallowingManager manager(x.display());
  ASSERT_TRUE(manager.ok());
  TempDir dir;
  Process p(in_window(x, dir, kExe, {"--transcript", "t.txt"}));
  const int status = p.wait(120);
  EXPECT_NE(status, 0) << read_file(dir.file("err.txt"));
  EXPECT_NE(status, -1) << "still waiting after two minutes";
  EXPECT_NE(read_file(dir.file("err.txt")).find("the display did not show the window within 20 seconds"),
            std::string::npos)
      << read_file(dir.file("err.txt"));
}

struct Placed {
  int x = 0, y = 0, w = 0, h = 0;              // the window's inside
  int left = 0, right = 0, top = 0, bottom = 0;  // its frame
};

Placed placed(const Server& x, const std::string& id) {
  Placed p;
  // The window's inside as the server has it (xdotool's geometry of a framed window is
  // off by the frame's top under some window managers).
  std::string g;
  if (FILE* f = popen(("DISPLAY=" + x.display() + " timeout 10 xwininfo -id " + id).c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) g += buf;
    pclose(f);
  }
  const auto field = [&](const std::string& text, const std::string& name) {
    const size_t at = text.find(name);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
  };
  p.x = field(g, "Absolute upper-left X:"), p.y = field(g, "Absolute upper-left Y:");
  p.w = field(g, "Width:"), p.h = field(g, "Height:");
  std::string extents;
  if (FILE* f = popen(("DISPLAY=" + x.display() + " timeout 10 xprop -id " + id + " _NET_FRAME_EXTENTS").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) extents += buf;
    pclose(f);
  }
  if (const size_t eq = extents.find('='); eq != std::string::npos)
    std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &p.left, &p.right, &p.top, &p.bottom);
  return p;
}

// At --scale 3 neither a text window (2160 x 1620) nor a graphics one fits a 1080-line
// desktop: each opens at the largest scale that does, frame and all on the desktop, and
// a warning says which scale each screen takes once the frame is known (with a frame
// text comes to scale 1, without one to scale 2; graphics to scale 2).
// It carries the program's icon, also as a lone executable with nothing beside it. When the mode changes its size it stays where it is,
// moved only as far as its frame needs to stay on the desktop.
TEST_P(WindowFaults, OnTheDesktopWithItsIconAndKeptInPlace) {
  Server x(GetParam(), "1920x1080x24");
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  const std::string lone = dir.file("map-explorer");
  std::filesystem::copy_file(kExe, lone);
  Process p(in_window(x, dir, lone, {"--scale", "3", "--transcript", "t.txt"}));
  const std::string id = running(x, p, dir, "\n");
  ASSERT_FALSE(id.empty());
  // Settled: twice the same place and, under a manager, its frame known and the window
  // made room for on the desktop (the asserts below say which part did not come).
  Placed at;
  wait_until(
      [&] {
        const Placed now = placed(x, id);
        const bool same = now.x == at.x && now.y == at.y && now.w == at.w && now.h == at.h && now.top == at.top;
        at = now;
        const bool framed = !GetParam() || now.top > 0;
        const bool on_desktop = now.x - now.left >= 0 && now.y - now.top >= 0 &&
                                now.x + now.w + now.right <= 1920 && now.y + now.h + now.bottom <= 1080;
        return same && now.w > 0 && framed && on_desktop;
      },
      20);
  ASSERT_GT(at.w, 0);
  EXPECT_GE(at.x - at.left, 0);
  EXPECT_GE(at.y - at.top, 0);
  EXPECT_LE(at.x + at.w + at.right, 1920);
  EXPECT_LE(at.y + at.h + at.bottom, 1080);
  EXPECT_EQ(at.w * 3, at.h * 4);  // a whole multiple in the monitor's shape
  const std::string text_warning =
      GetParam() ? "map-explorer: --scale 3 does not fit the desktop (1920x1080 with the window's frame): "
                   "the 720x540 screen shows at scale 1\n"
                 : "map-explorer: --scale 3 does not fit the desktop (1920x1080): the 720x540 screen shows "
                   "at scale 2\n";
  EXPECT_EQ(at.w, GetParam() ? 720 : 1440);  // scale 2 and a frame do not fit; without one it fits exactly
  EXPECT_TRUE(wait_until([&] { return read_file(dir.file("err.txt")) == text_warning; }, 20))
      << read_file(dir.file("err.txt"));
  // The icon: the desktop entry's picture, 48 x 48.
  std::string icon;
  if (FILE* f = popen(("DISPLAY=" + x.display() + " timeout 10 xprop -id " + id + " _NET_WM_ICON | head -c 200").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) icon += buf;
    pclose(f);
  }
  EXPECT_NE(icon.find("Icon (48 x 48)"), std::string::npos) << icon;
  // Plotting takes mode 12h, 1280 x 960 at scale 2 (with a frame too: it fits): the
  // window keeps its place, moved only as far as it must to keep its frame on the
  // desktop (without a manager it opened at the top left and stays there; with one it
  // opened centred at scale 1 and moves up by what the bigger window takes).
  x.xdo("key --window " + id + " 1");
  x.xdo("key --window " + id + " space");
  ASSERT_TRUE(wait_until([&] { return placed(x, id).w != at.w; }, 20));
  const int want_x = std::clamp(at.x, at.left, 1920 - at.right - 1280);
  const int want_y = std::clamp(at.y, at.top, 1080 - at.bottom - 960);
  // Resized; a move, if one comes, follows it: wait for the place asked for, a while.
  Placed after;
  wait_until(
      [&] {
        after = placed(x, id);
        return after.w == 1280 && after.x == want_x && after.y == want_y;
      },
      5);
  EXPECT_EQ(after.w, 1280);
  EXPECT_EQ(after.x, want_x);
  EXPECT_EQ(after.y, want_y);
  EXPECT_GE(after.y - after.top, 0);
  EXPECT_LE(after.y + after.h + after.bottom, 1080);
  const std::string graphics_warning =
      std::string("map-explorer: --scale 3 does not fit the desktop (1920x1080") +
      (GetParam() ? " with the window's frame" : "") + "): the 640x480 screen shows at scale 2\n";
  EXPECT_TRUE(wait_until([&] { return read_file(dir.file("err.txt")) == text_warning + graphics_warning; }, 20))
      << read_file(dir.file("err.txt"));
  // Back to the menu: its screen was warned of already.
  x.xdo("key --window " + id + " Escape");
  EXPECT_TRUE(wait_until([&] { return placed(x, id).w == at.w; }, 20));
  x.xdo("windowclose " + id);
  EXPECT_EQ(p.wait(30), 0) << read_file(dir.file("err.txt"));
  EXPECT_EQ(read_file(dir.file("err.txt")), text_warning + graphics_warning);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFaults, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "WindowManager" : "Bare"; });

}  // namespace
