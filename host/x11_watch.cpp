#include "host/x11_watch.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host::x11 {

namespace {
std::atomic<unsigned long> g_window{0};
std::atomic<void*> g_display{nullptr};
std::atomic<bool> g_gone{false};
std::atomic<bool> g_lost{false};
std::atomic<void (*)(void*)> g_lost_callback{nullptr};
std::atomic<void*> g_lost_context{nullptr};
std::atomic<void (*)(void*)> g_stuck_callback{nullptr};
std::atomic<void*> g_stuck_context{nullptr};

#if defined(SDL_VIDEO_DRIVER_X11)
int on_error(Display*, XErrorEvent* e) {
  // A request on a window that no longer exists: it was destroyed under us. Other
  // errors are SDL's own probing; none of them is worth ending the program for.
  if (g_window != 0 && e->resourceid == g_window &&
      (e->error_code == BadWindow || e->error_code == BadDrawable))
    g_gone = true;
  return 0;
}

int on_io_error(Display* d) {
  if (!g_lost.exchange(true)) std::fputs("map-explorer: the connection to the display was lost\n", stderr);
  g_gone = true;
  if (auto cb = g_lost_callback.load()) cb(g_lost_context.load());
  // The watched connection has an exit handler that returns: Xlib marks it dead and
  // every later call on it returns at once, on whichever thread met the loss (the
  // program's own, waking the window). On any other connection returning would end
  // the process before the record and transcript are written: the session's callback
  // writes them when this is the thread that would have (the program's, waking the
  // window); otherwise this thread waits for the program's to write them and end the
  // process, and ends it after a while itself (every line written so far is in the
  // files already).
  if (d == g_display.load()) return 0;
  if (auto cb = g_stuck_callback.load()) cb(g_stuck_context.load());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  std::fflush(stderr);
  _exit(0);
}

void stay_alive(Display*, void*) {}
#endif
}  // namespace

void init_threads() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const bool done = XInitThreads() != 0;
  (void)done;
  // Before SDL opens the display: SDL keeps the handler it finds and puts it back
  // when it closes the display, when the last answers about a destroyed window come.
  XSetErrorHandler(on_error);
#endif
}

void watch(SDL_Window* window) {
  g_gone = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_window = info.info.x11.window;
  g_display = info.info.x11.display;
  XSetErrorHandler(on_error);
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(info.info.x11.display, stay_alive, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void unwatch() {
  g_window = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL may have put back the handler it found: Xlib's, which ends the process.
  if (g_display != nullptr) XSetErrorHandler(on_error);
#endif
}

void settle() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (auto* d = static_cast<Display*>(g_display.load()); d != nullptr && !g_lost) XSync(d, False);
  g_display = nullptr;
#endif
}

bool has_window_manager() {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto* d = static_cast<Display*>(g_display.load());
  if (d == nullptr) return true;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &after, &data) == Success &&
                     type == XA_WINDOW && items == 1;
  if (data != nullptr) XFree(data);
  return found;
#else
  return true;
#endif
}

bool destroys_window(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr || e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && g_window != 0 && x.xdestroywindow.window == g_window) {
    g_gone = true;
    return true;
  }
  return false;
#else
  (void)e;
  return false;
#endif
}

bool window_gone() { return g_gone; }
bool display_lost() { return g_lost; }

void on_display_lost(void (*callback)(void*), void* context) {
  g_lost_context = context;
  g_lost_callback = callback;
}

void on_connection_stuck(void (*callback)(void*), void* context) {
  g_stuck_context = context;
  g_stuck_callback = callback;
}

}  // namespace host::x11
