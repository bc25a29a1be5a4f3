// The window frontend's window and what it shows: opening and closing it, its size and
// place on the desktop, and drawing the picture into it. All on the window's thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/window_display.h"
#include "host/window_frontend.h"
#include "host/window_icon.h"
#include "host/window_shown.h"
#include "host/x11_watch.h"

namespace host {

namespace {

std::string sdl_error(const char* what) {
  const char* why = SDL_GetError();
  return why != nullptr && *why != '\0' ? std::string(what) + ": " + why : std::string(what);
}

// The display the environment names, as messages call it.
std::string display_named() {
  const char* x11 = std::getenv("DISPLAY");
  if (x11 != nullptr && *x11 != '\0') return std::string("the display ") + x11;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return std::string("the display ") + wayland + " (Wayland)";
  return "the display";
}

// A GL driver that rasterises on the CPU (a virtual X server's, say) spends far more
// per frame than SDL's own software renderer.
bool software_gl(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get != nullptr ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  if (name == nullptr) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != std::string_view::npos || n.find("softpipe") != std::string_view::npos ||
         n.find("Software") != std::string_view::npos || n.find("swrast") != std::string_view::npos;
}

void lost_display(void* self) {
  // The program's thread ends the run as after a close.
  static_cast<std::atomic<bool>*>(self)->store(true);
}

}  // namespace

std::string window_title(pcv::Adapter a) {
  return std::string("map-explorer - ") + pcv::adapter_info(a).title;
}

SDL_Rect fit_screen(int w, int h, double pixel_aspect, int out_w, int out_h) {
  // The screen's shape in square units: w * aspect across, h down.
  const double sw = std::max(w, 1) * std::max(pixel_aspect, 0.01);
  const double sh = std::max(h, 1);
  const double scale = std::min(std::max(out_w, 1) / sw, std::max(out_h, 1) / sh);
  const int dw = std::clamp(static_cast<int>(std::lround(sw * scale)), 1, std::max(out_w, 1));
  const int dh = std::clamp(static_cast<int>(std::lround(sh * scale)), 1, std::max(out_h, 1));
  return {(out_w - dw) / 2, (out_h - dh) / 2, dw, dh};
}

SDL_Rect sharp_screen(int w, int h, int out_w, int out_h) {
  const int k = whole_factor(w, h, out_w, out_h);
  if (k == 0) return fit_screen(w, h, 1.0, out_w, out_h);
  return {(out_w - w * k) / 2, (out_h - h * k) / 2, w * k, h * k};
}

void base_size(const pcv::Frame& f, int& w, int& h, bool sharp) {
  w = std::max(f.width, 1);
  h = sharp ? std::max(f.height, 1)
            : std::max(1, static_cast<int>(std::lround(f.height / std::max(f.pixel_aspect, 0.01))));
}

int window_scale(int base_w, int base_h, int room_w, int room_h, int wanted) {
  const int fits = std::max(1, std::min(room_w / std::max(base_w, 1), room_h / std::max(base_h, 1)));
  return wanted > 0 ? std::min(wanted, fits) : fits;
}

void sharp_factors(int w, int h, int out_w, int out_h, int& fx, int& fy) {
  fx = std::max(1, out_w / std::max(w, 1));
  fy = std::max(1, out_h / std::max(h, 1));
}

pcv::Frame sharp_scale(const pcv::Frame& in, int out_w, int out_h) {
  int fx = 1, fy = 1;
  sharp_factors(in.width, in.height, out_w, out_h, fx, fy);
  const int mw = in.width * fx, mh = in.height * fy;  // after the whole step
  pcv::Frame out;
  out.resize(std::max(out_w, 1), std::max(out_h, 1));
  if (in.width <= 0 || in.height <= 0) return out;
  // Each output pixel centre, in the whole-step picture; its texels come from the
  // source pixel they enlarge.
  const auto texel = [&](int mx, int my) {
    return in.at(std::clamp(mx, 0, mw - 1) / fx, std::clamp(my, 0, mh - 1) / fy);
  };
  for (int y = 0; y < out.height; ++y) {
    const double sy = (y + 0.5) * mh / out.height - 0.5;
    const int y0 = static_cast<int>(std::floor(sy));
    const double wy = sy - y0;
    for (int x = 0; x < out.width; ++x) {
      const double sx = (x + 0.5) * mw / out.width - 0.5;
      const int x0 = static_cast<int>(std::floor(sx));
      const double wx = sx - x0;
      const uint32_t a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1),
                     d = texel(x0 + 1, y0 + 1);
      uint32_t px = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const auto ch = [shift](uint32_t v) { return static_cast<double>((v >> shift) & 0xFF); };
        const double top = ch(a) + (ch(b) - ch(a)) * wx, bottom = ch(c) + (ch(d) - ch(c)) * wx;
        const double v = top + (bottom - top) * wy;
        px |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
      }
      out.at(x, y) = px;
    }
  }
  return out;
}

bool WindowFrontend::open(const pcv::Frame& first, const WindowSettings& settings) {
  x11::init_threads();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    start_error_ = sdl_error(("cannot open " + display_named()).c_str());
    return false;
  }
  // Without a display SDL may fall back to a driver that draws nowhere: a window no
  // one could see or close. One the user chose is named as the cause instead.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0')
      start_error_ = std::string("cannot open a window that can be seen: SDL_VIDEODRIVER=") + chosen +
                     " chooses SDL's " + driver + " driver, whose window nobody sees (unset it to use " +
                     display_named() + ")";
    else
      start_error_ = "cannot open " + display_named() + " (SDL offers only its " + driver +
                     " driver, whose window nobody sees)";
    SDL_Quit();
    return false;
  }
  wake_event_ = SDL_RegisterEvents(1);
  frame_ = first;
  base_size(frame_, base_w_, base_h_, sharp_pixels_);
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = fitting_scale(base_w_, base_h_, usable, usable);
  asked_w_ = base_w_ * scale;
  asked_h_ = base_h_ * scale;
  // SDL waits for the window to be shown, here and where a renderer makes it again.
  std::optional<ShowGuard> shown(std::in_place, kShowSeconds);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, asked_w_,
                             asked_h_, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    start_error_ = sdl_error("cannot open a window");
    SDL_Quit();
    return false;
  }
  opened_at_ = Clock::now();
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ != nullptr && software_gl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) {
    // The window's own frame buffer, put to the server directly.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  const bool not_shown = shown->timed_out();
  shown.reset();
  if (not_shown) {
    char limit[16];
    std::snprintf(limit, sizeof limit, "%.0f", kShowSeconds);
    start_error_ = std::string("the display did not show the window within ") + limit +
                   " seconds (a window manager took it in but did not map it)";
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_RendererInfo info{};
  software_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (renderer_ == nullptr) {
    start_error_ = sdl_error("cannot draw in the window");
    SDL_DestroyWindow(window_);
    SDL_Quit();
    return false;
  }
  // After the renderer: SDL may make the window again for it, without the icon.
  set_icon();
  x11::watch(window_);
  x11::on_display_lost(lost_display, &closed_);
  SDL_StartTextInput();
  if (settings.fullscreen) toggle_fullscreen();
  draw();
  return true;
}

void WindowFrontend::close_window() {
  x11::unwatch();
  SDL_StopTextInput();
  for (SDL_Texture* t : {texture_, sharp_, notes_texture_})
    if (t != nullptr) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  x11::settle();
  SDL_Quit();
}

// A new mode: the window takes the new picture's whole multiple, unless the user
// sized it (or it is full screen).
void WindowFrontend::refit() {
  int bw = 0, bh = 0;
  base_size(frame_, bw, bh, sharp_pixels_);
  if (bw == base_w_ && bh == base_h_) return;
  base_w_ = bw;
  base_h_ = bh;
  if (user_sized_ || fullscreen_) return;
  fit_to_desktop(false);
}

void WindowFrontend::fit_to_desktop(bool centre) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable);
  const SDL_Rect room = desktop_room();
  const int scale = fitting_scale(base_w_, base_h_, usable, room);
  warn_scale(scale);
  const bool resized = base_w_ * scale != asked_w_ || base_h_ * scale != asked_h_;
  asked_w_ = base_w_ * scale;
  asked_h_ = base_h_ * scale;
  if (resized) SDL_SetWindowSize(window_, asked_w_, asked_h_);
  // The window stays where it is, moved only as far as it takes to stay on the desktop
  // with its frame.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (centre && resized) {
    x = room.x + (room.w - asked_w_) / 2;
    y = room.y + (room.h - asked_h_) / 2;
  }
  const int nx = std::clamp(x, room.x, std::max(room.x, room.x + room.w - asked_w_));
  const int ny = std::clamp(y, room.y, std::max(room.y, room.y + room.h - asked_h_));
  int cx = 0, cy = 0;
  SDL_GetWindowPosition(window_, &cx, &cy);
  if (nx != cx || ny != cy) SDL_SetWindowPosition(window_, nx, ny);
  stale_ = true;
}

// Said once the frame is known, when the scale is the one the window really takes, and
// once for each screen size (a mode) that does not fit at the scale asked for.
void WindowFrontend::warn_scale(int scale) {
  if (wanted_scale_ <= 0 || scale >= wanted_scale_ || !frame_fitted_) return;
  const std::pair<int, int> screen{base_w_, base_h_};
  if (std::find(warned_screens_.begin(), warned_screens_.end(), screen) != warned_screens_.end()) return;
  warned_screens_.push_back(screen);
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable);
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                      (top | left | bottom | right) != 0;
  std::fprintf(stderr,
               "map-explorer: --scale %d does not fit the desktop (%dx%d%s): the %dx%d screen shows "
               "at scale %d\n",
               wanted_scale_, usable.w, usable.h, framed ? " with the window's frame" : "", base_w_, base_h_,
               scale);
}

void WindowFrontend::fit_frame() {
  // A window manager frames the window once it shows: then the window and its frame
  // take the room the desktop has. Without one there is no frame to wait for.
  if (frame_fitted_) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                      (top | left | bottom | right) != 0;
  if (!framed && x11::has_window_manager() && Clock::now() - opened_at_ < std::chrono::seconds(2)) return;
  frame_fitted_ = true;
  if (user_sized_ || fullscreen_) return;  // the window takes no scale of its own
  if (framed)
    fit_to_desktop(true);  // which says what the scale comes to
  else if (base_w_ > 0 && base_h_ > 0)
    warn_scale(asked_w_ / base_w_);
}

void WindowFrontend::set_icon() {
  Icon icon = window_icon();
  if (icon.width <= 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

SDL_Rect WindowFrontend::desktop_room() const {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {usable.x + left, usable.y + top, std::max(1, usable.w - left - right),
          std::max(1, usable.h - top - bottom)};
}

int WindowFrontend::fitting_scale(int bw, int bh, const SDL_Rect& usable, const SDL_Rect& room) const {
  const int fits = window_scale(bw, bh, room.w, room.h, wanted_scale_ > 0 ? wanted_scale_ : 0);
  if (wanted_scale_ > 0) return fits;
  // Unasked, nine tenths of the desktop at most.
  return std::min(fits, window_scale(bw, bh, usable.w * 9 / 10, usable.h * 9 / 10, 0));
}

void WindowFrontend::draw() {
  // SDL's software renderer keeps the window's picture between presents: only the
  // rows that changed are drawn again (what a waiting program's cursor blink costs).
  // Other renderers draw every present from scratch, and so does a picture with
  // notes over it (they are blended over what lies beneath).
  const std::vector<std::string> lines = notes();
  const bool whole_window = stale_ || !software_ || !lines.empty() || !notes_shown_.empty();
  stale_ = false;
  if (frame_.width <= 0 || frame_.height <= 0) return;
  if (texture_ == nullptr || texture_w_ != frame_.width || texture_h_ != frame_.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 frame_.width, frame_.height);
    if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_w_ = frame_.width;
    texture_h_ = frame_.height;
    upload_ = true;
  }
  if (texture_ == nullptr) return;
  const int top = whole_window ? 0 : std::clamp(dirty_top_, 0, frame_.height);
  const int bottom = whole_window ? frame_.height : std::clamp(dirty_bottom_, top, frame_.height);
  if (upload_ || whole_window) {
    const SDL_Rect rows{0, top, frame_.width, bottom - top};
    if (rows.h > 0)
      SDL_UpdateTexture(texture_, &rows, frame_.pixels.data() + static_cast<size_t>(top) * frame_.width,
                        frame_.width * static_cast<int>(sizeof(uint32_t)));
    upload_ = false;
  }
  dirty_top_ = frame_.height;
  dirty_bottom_ = 0;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  dest_ = sharp_pixels_ ? sharp_screen(frame_.width, frame_.height, ow, oh)
                        : fit_screen(frame_.width, frame_.height, frame_.pixel_aspect, ow, oh);
  int fx = 1, fy = 1;
  sharp_factors(frame_.width, frame_.height, dest_.w, dest_.h, fx, fy);
  int bw = 0, bh = 0;
  base_size(frame_, bw, bh, sharp_pixels_);
  shown_scale_ = std::max(1, std::min(dest_.w / std::max(bw, 1), dest_.h / std::max(bh, 1)));

  SDL_SetRenderTarget(renderer_, nullptr);
  if (whole_window) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  } else {
    // The changed rows in the window, and a row more each way for the smooth step.
    const int y0 = dest_.y + top * dest_.h / frame_.height - 2;
    const int y1 = dest_.y + (bottom * dest_.h + frame_.height - 1) / frame_.height + 2;
    const SDL_Rect clip{dest_.x, y0, dest_.w, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  const bool whole = frame_.width * fx == dest_.w && frame_.height * fy == dest_.h;
  bool drawn = false;
  if (!whole) {
    // Whole multiples first, nearest; then the smooth step to the window's size.
    const int sw = frame_.width * fx, sh = frame_.height * fy;
    if (sharp_ == nullptr || sharp_w_ != sw || sharp_h_ != sh) {
      if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharp_w_ = sw;
      sharp_h_ = sh;
    }
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer_, &clip);
    if (sharp_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      const SDL_Rect rows{0, std::max(top - 1, 0) * fy, sw, (std::min(bottom + 1, frame_.height) - std::max(top - 1, 0)) * fy};
      SDL_RenderSetClipRect(renderer_, whole_window ? nullptr : &rows);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetClipRect(renderer_, whole_window ? nullptr : &clip);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dest_);
      drawn = true;
    }
  }
  if (!drawn) SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);

  SDL_RenderSetClipRect(renderer_, nullptr);
  if (lines != notes_shown_) draw_notes(lines);
  if (notes_texture_ != nullptr) {
    // Over the bottom of the picture, at a whole scale that fits it.
    int k = std::clamp(dest_.w / 640, 1, 4);
    while (k > 1 && notes_w_ * k > dest_.w) --k;
    const SDL_Rect r{dest_.x + (dest_.w - notes_w_ * k) / 2, dest_.y + dest_.h - notes_h_ * k - 8 * k,
                     notes_w_ * k, notes_h_ * k};
    SDL_RenderCopy(renderer_, notes_texture_, nullptr, &r);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace host
