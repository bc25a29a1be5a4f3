#include "host/window_shown.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The top-level windows of this process (SDL names its process on them), and their
// children one level down (where a window manager has put one into a frame).
std::vector<Window> own_windows(Display* d) {
  std::vector<Window> out;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  if (pid_atom == None) return out;
  auto ours = [&](Window w) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool mine = XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success &&
                type == XA_CARDINAL && format == 32 && items == 1 &&
                *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
    if (data != nullptr) XFree(data);
    return mine;
  };
  auto children = [&](Window w) {
    std::vector<Window> list;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n) != 0 && kids != nullptr) {
      list.assign(kids, kids + n);
      XFree(kids);
    }
    return list;
  };
  for (Window top : children(DefaultRootWindow(d))) {
    if (ours(top)) out.push_back(top);
    for (Window inner : children(top))
      if (ours(inner)) out.push_back(inner);
  }
  return out;
}

// Ends SDL's wait for windows not shown, with the event it waits for; whether there
// was such a window.
bool release_unshown(Display* d) {
  bool any = false;
  for (Window w : own_windows(d)) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) == 0 || a.map_state == IsViewable) continue;
    any = true;
    XEvent e{};
    e.xmap.type = MapNotify;
    e.xmap.send_event = True;
    e.xmap.display = d;
    e.xmap.event = w;
    e.xmap.window = w;
    e.xmap.override_redirect = False;
    XSendEvent(d, w, False, StructureNotifyMask, &e);
  }
  XFlush(d);
  return any;
}
#endif

}  // namespace

ShowGuard::ShowGuard(double seconds) : watcher_([this, seconds] { watch(seconds); }) {}

ShowGuard::~ShowGuard() {
  {
    std::lock_guard lock(mu_);
    done_ = true;
  }
  cv_.notify_all();
  watcher_.join();
}

bool ShowGuard::timed_out() const {
  std::lock_guard lock(mu_);
  return timed_out_;
}

void ShowGuard::watch(double seconds) {
  std::unique_lock lock(mu_);
  if (cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* name = SDL_GetCurrentVideoDriver();
  if (name == nullptr || std::string_view(name) != "x11") return;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return;
  // Until the guard ends: SDL may make the window again and wait once more.
  do {
    lock.unlock();
    const bool released = release_unshown(d);
    lock.lock();
    if (released) timed_out_ = true;
  } while (!cv_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; }));
  XCloseDisplay(d);
#endif
}

}  // namespace host
