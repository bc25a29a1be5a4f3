/*
 * Runs a program under its own Xvfb server and lets a test drive and observe it. A WindowSession
 * first brings up an XServer, then optionally openbox, then forks the program and has xdotool find
 * its window; later input and queries go through xdotool under that window id, while pictures are
 * read straight from the root window over a fresh Xlib connection. Waiting rests on poll_until,
 * and the wait_ methods add a check that the program still runs. Child processes are reaped by
 * whoever holds their pid, and a negative pid or status means there is nothing to end or no exit
 * seen yet.
 */
#include "x_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "support/files.h"

extern char** environ;

namespace xharness {

Capture capture_screen(const std::string& display, int x, int y, int w, int h) {
  Capture c;
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return c;
  // The image is taken from the root window, so it holds whatever covers that part of the screen.
  // The rectangle must lie wholly on the screen, since X answers any other with an error and no
  // image.
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (img != nullptr) {
    c.width = w;
    c.height = h;
    // Sized only once there is an image, so a failed capture stays 0 x 0 with no pixels. The cast
    // makes the product a size_t before it can overflow an int.
    c.pixels.resize(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        c.pixels[static_cast<size_t>(row) * w + col] =
            static_cast<uint32_t>(XGetPixel(img, col, row)) & 0xFFFFFFu;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return c;
}

bool pointer_visible(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  bool visible = false;
  int event = 0, error = 0;
  if (XFixesQueryExtension(d, &event, &error)) {
    // The cursor's pixels are ARGB with alpha in the top 8 of 32 bits, so a cursor that is set but
    // wholly transparent counts as hidden.
    if (XFixesCursorImage* img = XFixesGetCursorImage(d)) {
      for (int i = 0; i < img->width * img->height; ++i)
        if ((img->pixels[i] >> 24) != 0) visible = true;
      XFree(img);
    }
  }
  XCloseDisplay(d);
  return visible;
}

bool window_manager_running(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  bool found = false;
  // With True the atom is only looked up, not created. None means that no client has ever named it
  // on this server, so no manager can have set the property.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone proves nothing: a property that is not there also gives Success, with type
    // None and no items. One item of type WINDOW is what a manager leaves here.
    found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success &&
            type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
  }
  XCloseDisplay(d);
  return found;
}

bool window_manager_manages(const std::string& display, double seconds) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  // The probe and its connection live only for this call. It is a real window on the root, so
  // while the poll lasts it can show up in a capture of the screen.
  const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 16, 16, 0, 0, 0);
  XStoreName(d, probe, "window manager probe");
  XMapWindow(d, probe);
  XFlush(d);
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  int polls = 0;
  const bool managed = poll_until(
      [&] {
        // A manager that names itself on the root window may still be starting: the
        // map requests it gets then are lost (the flake this waits out). Asked again,
        // a running one takes the window in.
        if (++polls % 25 == 0) {
          XMapWindow(d, probe);
          XFlush(d);
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has_state = XGetWindowProperty(d, probe, wm_state, 0, 2, False, AnyPropertyType, &type,
                                                  &format, &items, &after, &data) == Success &&
                               type != None;
        if (data != nullptr) XFree(data);
        XWindowAttributes a{};
        // Both conditions count. Without a manager the probe becomes viewable by itself but never
        // gets WM_STATE, and a manager may set WM_STATE before the window is shown.
        return has_state && XGetWindowAttributes(d, probe, &a) != 0 && a.map_state == IsViewable;
      },
      seconds);
  XDestroyWindow(d, probe);
  XCloseDisplay(d);
  return managed;
}

SwallowingManager::SwallowingManager(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  display_ = d;
  // X grants this selection on the root to one client at a time, so no other window manager may be
  // running on the display.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  // The round trip makes sure the server has handled the selection before ok_ is set; otherwise a
  // window mapped right after by another client could still slip past it.
  XSync(d, False);
  ok_ = true;
}

SwallowingManager::~SwallowingManager() {
  // Closing the connection also gives up the redirection, so windows mapped afterwards show
  // normally again.
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

namespace {

// The program's path by the PATH, found before a fork (the child only executes).
std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // The bound is <= so that an empty last entry is tried too. An empty entry means the current
  // folder: "/a::/b" tries /a, then ., then /b, and "/a:" tries /a and then .
  for (size_t from = 0; from <= dirs.size();) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = (to > from ? dirs.substr(from, to - from) : ".") + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}

}  // namespace

pid_t start_window_manager(const std::string& display, const std::string& home, std::string* why,
                           double seconds) {
  const std::string openbox = on_path("openbox");
  if (display.empty() || openbox.empty()) {
    if (why != nullptr) *why = "no openbox";
    return -1;
  }
  // Its environment made before the fork: the child of a threaded test only executes.
  std::vector<std::string> env_text = {"DISPLAY=" + display, "HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache",
                                       "XDG_CONFIG_HOME=" + home + "/.config",
                                       "XDG_DATA_HOME=" + home + "/.local/share"};
  // The test's own DISPLAY, HOME and XDG_ entries are left out, so the values set above are the
  // only ones and the user's openbox settings do not reach the manager.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "HOME" && name.rfind("XDG_", 0) != 0) env_text.push_back(entry);
  }
  std::vector<char*> envp;
  // envp points into the strings of env_text, so nothing may be added to env_text from here on:
  // growing it could move them.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = "openbox", arg1 = "--sm-disable";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  // A loaded machine can take a while to start the manager, and now and then one does
  // not come up at all: a generous limit while it lives, and another try.
  std::string last;
  // Each try has two waits of up to `seconds`, one for the name and one for the probe. With the
  // default 45 that is up to 90 seconds a try, so three tries can take about four and a half
  // minutes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      execve(openbox.c_str(), argv, envp.data());
      _exit(127);
    }
    int status = 0;
    bool ended = false;
    // Once waitpid has returned the pid, the process is reaped and the number may be given to
    // another one. `ended` keeps that result, so waitpid is not called for it again.
    auto alive = [&] { return !ended && !(ended = waitpid(pid, &status, WNOHANG) == pid); };
    // The poll stops for either of two reasons, the manager's end or its name on the root window.
    // The second alive() tells them apart.
    const bool named = poll_until([&] { return !alive() || window_manager_running(display); }, seconds) && alive();
    if (named && window_manager_manages(display, seconds)) return pid;
    last = ended ? "it ended" : named ? "it named itself on the root window but took no window in"
                                      : "it never named itself on the root window";
    // An ended manager was already reaped by alive(), so only a living one is signalled here
    // before the next try.
    if (!ended) end_child(pid, 5);
  }
  if (why != nullptr) *why = "openbox did not come to manage windows in 3 tries (the last time " + last + ")";
  return -1;
}

int Capture::count_in(int x, int y, int w, int h, const std::function<bool(uint32_t)>& pick) const {
  int n = 0;
  // The rectangle is half open and cut to the capture: x = -5 with w = 20 covers columns 0 to 14.
  // One that lies wholly outside counts 0.
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
    for (int col = std::max(x, 0); col < std::min(x + w, width); ++col) n += pick(at(col, row));
  return n;
}

int Capture::differences(const Capture& other) const {
  // At least 1, so an empty capture never equals one with pixels. A failed capture compared with a
  // good one gives just 1, under the 400 wait_change asks for by default, so it does not pass for
  // a change.
  if (width != other.width || height != other.height) return std::max(width * height, 1);
  int n = 0;
  for (size_t i = 0; i < pixels.size(); ++i) n += pixels[i] != other.pixels[i];
  return n;
}

std::string Capture::describe() const {
  std::map<uint32_t, int> colours;
  for (uint32_t p : pixels) ++colours[p];
  std::vector<std::pair<int, uint32_t>> by_count;
  for (const auto& [rgb, n] : colours) by_count.emplace_back(n, rgb);
  // Sorted through reverse iterators, so the largest count comes first, and of equal counts the
  // higher colour value. A black 100 x 10 capture reads "100 x 10, 000000 x 1000".
  std::sort(by_count.rbegin(), by_count.rend());
  std::string out = std::to_string(width) + " x " + std::to_string(height);
  char buf[32];
  for (size_t i = 0; i < by_count.size() && i < 6; ++i) {
    std::snprintf(buf, sizeof buf, ", %06X x %d", by_count[i].second, by_count[i].first);
    out += buf;
  }
  return out;
}

bool poll_until(const std::function<bool()>& done, double seconds) {
  // A steady clock, so setting the machine's time neither cuts a wait short nor stretches it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Asked before the clock is read, so `done` runs at least once even with 0 seconds, and once
    // more after the last sleep. A slow `done` is not interrupted and can overrun the limit.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool installed(const char* program) {
  // `program` goes into the shell's text unquoted, so it must be a plain command name.
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool tools_required() {
  const char* required = std::getenv("MAPX_REQUIRE_TOOLS");
  const char* ci = std::getenv("CI");
  return (required != nullptr && std::string(required) == "1") || (ci != nullptr && std::string(ci) == "true");
}

bool can_run_windows() { return installed("Xvfb") && installed("xdotool"); }

void end_child(pid_t pid, double seconds) {
  // Callers pass -1 for a child that was never started. To kill, -1 means every process it may
  // signal and 0 the caller's own process group, so neither may get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (!poll_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait without a limit only collects the child and leaves no
    // zombie.
    waitpid(pid, &status, 0);
  }
}

namespace {

// A command's standard output and its exit status.
std::pair<std::string, int> run_command(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {out, -1};
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  const int status = pclose(p);
  // -1 also stands for a shell ended by a signal, so a status of 0 or more is a real exit code.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

// A start that does not report its display (seen once in a loaded sanitizer run: the
// server could not write the number to its pipe) is tried again.
XServer::XServer(const std::string& screen) {
  for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) start(screen);
}

XServer::~XServer() {
  // The manager goes before the server it is connected to. wm_home_ is destroyed after this body,
  // when both processes are gone.
  end_child(wm_, 5);
  end_child(pid_, 10);
}

bool XServer::start_window_manager(std::string* why) {
  // The qualified name is needed because the member hides the free function. Call this once per
  // server: a second call overwrites wm_, and the destructor ends only the pid held there.
  wm_ = xharness::start_window_manager(display_, wm_home_.path().string(), why);
  return wm_ > 0;
}

std::string read_display(int fd) {
  std::string number;  // the display number and a newline, once the server is ready
  char buf[16];
  for (;;) {
    // Blocks with no limit of its own: it returns on data, or at the end of the pipe once every
    // write end is closed. The caller must therefore close its own write end first.
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fd);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  // "99" and a newline become ":99", the form DISPLAY takes.
  return number.empty() ? "" : ":" + number;
}

void XServer::start(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // The write end stays open across the exec, and the server is told its number with -displayfd.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a server that dies before reporting ends the pipe, and
  // read_display returns "" instead of waiting forever. A failed fork ends the same way.
  close(fds[1]);
  display_ = read_display(fds[0]);
  if (!display_.empty()) return;
  if (pid_ > 0) {  // no display: reap this server before the next try
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Back to -1, so that the destructor does not signal a pid that is already reaped.
    pid_ = -1;
  }
}

WindowSession::WindowSession(const std::string& dir, const std::vector<std::string>& args,
                             const SessionOptions& options)
    : dir_(dir), x_(options.screen) {
  if (x_.display().empty()) {
    ADD_FAILURE() << "Xvfb did not start";
    return;
  }
  if (options.window_manager) {
    std::string why;
    has_wm_ = x_.start_window_manager(&why);
    // A machine without openbox is no failure here; the test learns of it from has_wm() and can
    // skip. Only an installed manager that did not work fails the test.
    if (!has_wm_ && installed("openbox")) ADD_FAILURE() << why;
  }
  const std::string exe = options.exe.empty() ? std::string(MAPX_BINARY_DIR) + "/map-explorer" : options.exe;
  pid_ = fork();
  if (pid_ == 0) {
    setenv("DISPLAY", x_.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The display libraries (D-Bus, X11, GL) keep allocations to the end, some in
    // libraries already unloaded by then, where no suppression can name them: no leak
    // check for the window's process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr && *asan ? asan + std::string(":") : "") + "detect_leaks=0").c_str(), 1);
    // err.txt and a relative options.exe are both resolved after this, from `dir`. Exit status 100
    // means the folder could not be entered, 127 that the program could not be executed.
    if (chdir(dir.c_str()) != 0) _exit(100);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "fork failed";
    return;
  }
  // The visible window: one that exists but is not mapped yet takes no input. A
  // sanitized program on a loaded machine can take long to open it.
  const std::string found = xdotool("search --sync --onlyvisible --name '" + options.title + "'",
                                    static_cast<int>(kStepSeconds));
  // The search may print several windows, one to a line, and the first is taken. Nothing printed
  // leaves id_ empty.
  id_ = found.substr(0, found.find('\n'));
  if (id_.empty()) ADD_FAILURE() << "no visible window named " << options.title << "; standard error: " << err();
}

WindowSession::~WindowSession() {
  // A status of 0 or more means running() has reaped the program, so its pid must not be signalled
  // again. x_ is destroyed after this body, so the program goes before its server.
  if (pid_ > 0 && status_ < 0) {  // a test that left early: nothing outlives it
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string WindowSession::err() const { return testsupport::read_file(dir_ + "/err.txt"); }

std::string WindowSession::xdotool(const std::string& args, int seconds) const {
  // Every call has a time limit: a --sync that never sees its event fails the test,
  // never hangs it.
  const auto [out, status] = run_command("DISPLAY=" + x_.display() + " timeout " + std::to_string(seconds) +
                                         " xdotool " + args + " 2>/dev/null");
  EXPECT_EQ(status, 0) << "xdotool " << args;
  return out;
}

void WindowSession::focus() const {
  run_command("DISPLAY=" + x_.display() + " timeout 5 xdotool windowfocus --sync " + id_ + " 2>/dev/null");
}

void WindowSession::move(int x, int y) const {
  xdotool("mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y));
}

std::string WindowSession::title() const {
  std::string t = xdotool("getwindowname " + id_);
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

std::array<int, 4> WindowSession::geometry() const {
  const std::string g = xdotool("getwindowgeometry --shell " + id_);
  auto field = [&](const std::string& name) {
    const size_t at = g.find(name + "=");
    // For "WIDTH=800" this skips the five letters and the equals sign, and atoi stops at the
    // line's end. A missing field gives -1.
    return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + name.size() + 1);
  };
  return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
}

Capture WindowSession::capture() const {
  const auto g = geometry();
  return capture_screen(x_.display(), g[0], g[1], g[2], g[3]);
}

bool WindowSession::wait_for(const std::string& what, const std::function<bool()>& done,
                             const std::function<std::string()>& detail, double seconds) {
  bool ended = false;
  const bool held = poll_until(
      [&] {
        // The condition comes first, so a program that has met it and then ended still passes.
        // Only an unmet condition together with an ended program counts as a failure.
        if (done()) return true;
        ended = !running();
        return ended;
      },
      seconds);
  if (held && !ended) return true;
  ADD_FAILURE() << (ended ? "the program ended while waiting for " : "timed out waiting for ") << what
                << (detail ? "; " + detail() : std::string()) << "; standard error: " << err();
  return false;
}

bool WindowSession::wait_picture(const std::string& what, const std::function<bool(const Capture&)>& done,
                                 double seconds) {
  Capture last;
  return wait_for(
      what,
      [&] {
        // Kept outside the poll so that a failure describes the very picture that was last judged,
        // not a newer one.
        last = capture();
        return done(last);
      },
      [&] { return "the last picture: " + last.describe(); },
      seconds);
}

bool WindowSession::wait_change(const std::string& what, const Capture& before, int pixels) {
  return wait_picture(what, [&](const Capture& c) { return c.differences(before) > pixels; });
}

bool WindowSession::wait_title(const std::string& title) {
  std::string last;
  return wait_for(
      "the title \"" + title + "\"",
      [&] {
        last = this->title();
        return last == title;
      },
      [&] { return "the title is \"" + last + "\""; });
}

bool WindowSession::wait_size(int width, int height) {
  std::array<int, 4> last{};
  return wait_for(
      "a window of " + std::to_string(width) + " x " + std::to_string(height),
      [&] {
        last = geometry();
        return last[2] == width && last[3] == height;
      },
      [&] { return "it is " + std::to_string(last[2]) + " x " + std::to_string(last[3]); });
}

bool WindowSession::wait_err(const std::string& text) {
  return wait_for("\"" + text + "\" on standard error",
                  [&] { return err().find(text) != std::string::npos; });
}

bool WindowSession::running() {
  if (status_ >= 0) return false;
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // A normal exit keeps its code and a signal adds 128, so SIGKILL (9) gives 137. Either is 0 or
  // more, which is how the other methods know the program has been reaped.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int WindowSession::wait(double seconds) {
  if (pid_ <= 0) return -1;
  // The status comes from running(), so a program that was already found ended returns its kept
  // status at once, and wait can be called again.
  poll_until([&] { return !running(); }, seconds);
  return status_;
}


}  // namespace xharness
