/*
 * Answers questions about an X display by asking its server directly. Each function opens its own
 * connection and closes it before returning, so the calls share no state and can come in any
 * order. A display that cannot be opened gives an empty capture or false.
 */
#include "x_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace explorertest {

Capture capture_screen(const std::string& display, int x, int y, int w, int h) {
  Capture c;
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return c;
  // The rectangle must lie inside the root window, or the server answers with a BadMatch error.
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (img != nullptr) {
    c.width = w;
    c.height = h;
    c.pixels.resize(static_cast<size_t>(w) * h);
    // With w = 640, pixel (3, 2) lands at 2 * 640 + 3 = 1283.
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
    if (XFixesCursorImage* img = XFixesGetCursorImage(d)) {
      // The top byte is alpha: 0x00000000 is transparent, 0xFF000000 opaque black.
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
  // True means look up only: None says no client ever interned the name.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone is not enough, since a missing property also returns it, with type None.
    found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success &&
            type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
  }
  XCloseDisplay(d);
  return found;
}

}  // namespace explorertest
