#include "host/window_frontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/png_writer.h"
#include "host/window_icon.h"
#include "host/x11_watch.h"

namespace host {

namespace {

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Host keys by their names in the keyboard table; the keypad's only without Num Lock
// (with it the keypad types digits, as text input).
struct NamedKey {
  SDL_Keycode sym;
  const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {SDLK_ESCAPE, "esc"},     {SDLK_RETURN, "enter"},
    {SDLK_KP_ENTER, "enter"}, {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},        {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},          {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},          {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},          {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},          {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},        {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},      {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},    {SDLK_HOME, "home"},
    {SDLK_END, "end"},        {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"},  {SDLK_INSERT, "ins"},
    {SDLK_DELETE, "del"},
};
constexpr NamedKey kKeypadKeys[] = {
    {SDLK_KP_8, "up"},   {SDLK_KP_2, "down"},     {SDLK_KP_4, "left"}, {SDLK_KP_6, "right"},
    {SDLK_KP_7, "home"}, {SDLK_KP_1, "end"},      {SDLK_KP_9, "pgup"}, {SDLK_KP_3, "pgdn"},
    {SDLK_KP_0, "ins"},  {SDLK_KP_PERIOD, "del"},
};

const char* base_key_name(SDL_Keycode sym, uint16_t mods) {
  for (const NamedKey& k : kNamedKeys)
    if (k.sym == sym) return k.name;
  if ((mods & KMOD_NUM) != 0) return nullptr;
  for (const NamedKey& k : kKeypadKeys)
    if (k.sym == sym) return k.name;
  return nullptr;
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

bool map_key(SDL_Keycode sym, uint16_t mods, pcv::Key& out) {
  const bool alt = (mods & KMOD_ALT) != 0, ctrl = (mods & KMOD_CTRL) != 0;
  if (const char* base = base_key_name(sym, mods)) return map_key_name(base, alt, ctrl, out);
  // A letter with Alt or Ctrl, a digit with Alt: the modified key. Characters without
  // them come as text input.
  const bool letter = sym >= SDLK_a && sym <= SDLK_z, digit = sym >= SDLK_0 && sym <= SDLK_9;
  if (!((alt || ctrl) && letter) && !(alt && digit)) return false;
  const char c = static_cast<char>(sym);
  return map_key_name(std::string_view(&c, 1), alt, ctrl, out);
}

void base_size(const pcv::Frame& f, int& w, int& h) {
  w = std::max(f.width, 1);
  h = std::max(1, static_cast<int>(std::lround(f.height / std::max(f.pixel_aspect, 0.01))));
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

// ---- The program's thread ----

WindowFrontend::WindowFrontend(const pcv::Machine& m, const WindowSettings& settings,
                               std::optional<Script> replay)
    : title_(window_title(m.config().adapter)),
      paced_(m.config().pace > 0),
      recorder_(settings.recorder),
      fonts_(m.fonts),
      wanted_scale_(settings.scale),
      session_input_(settings.recorder, std::move(replay), [this](pcv::Machine&) {
        std::lock_guard lock(mu_);
        input_waiting_ = !input_.empty();  // what came during the replay goes in now
      }) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
    throw NoDisplay("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  pcv::render_frame(m, work_);
  submitted_ = picture_key(m, !work_.blinking.empty());
  pending_ = work_;
  thread_ = std::thread([this, first = work_, settings]() mutable { display_main(std::move(first), settings); });
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return started_; });
  if (!start_error_.empty()) {
    const std::string why = start_error_;
    lock.unlock();
    thread_.join();
    throw NoDisplay(why);
  }
}

WindowFrontend::~WindowFrontend() {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
  }
  if (x11::display_lost()) {
    thread_.detach();  // on a dead connection: left alone to the process's end
    return;
  }
  wake();
  thread_.join();
}

void WindowFrontend::wake() {
  SDL_Event e{};
  e.type = wake_event_;
  if (e.type != 0) SDL_PushEvent(&e);
}

void WindowFrontend::close() {
  {
    std::lock_guard lock(mu_);  // so that no waiter misses it
    closed_ = true;
  }
  cv_.notify_all();
}

void WindowFrontend::check_closed() const {
  if (closed_) throw WindowClosed{};
}

namespace {

pcv::RowSpan joined(pcv::RowSpan a, pcv::RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

void copy_rows(const pcv::Frame& from, pcv::RowSpan rows, pcv::Frame& to) {
  const size_t w = static_cast<size_t>(from.width);
  std::copy(from.pixels.begin() + rows.top * w, from.pixels.begin() + rows.bottom * w,
            to.pixels.begin() + rows.top * w);
  to.pixel_aspect = from.pixel_aspect;
}

}  // namespace

void WindowFrontend::submit(const pcv::Machine& m, bool always) {
  const PictureKey now = picture_key(m, !work_.blinking.empty());
  if (!always && now == submitted_) return;
  PictureKey clock_aside = now;
  clock_aside.blink_phase = submitted_.blink_phase;
  const bool clock_only = !always && clock_aside == submitted_;
  submitted_ = now;
  pcv::RowSpan changed;
  if (clock_only) {
    // Only the blink clock moved: only the rows that follow it are drawn again.
    changed = render(m, work_, work_.blinking);
  } else {
    render(m, next_);
    changed = changed_rows(next_, work_);
    std::swap(next_, work_);
  }
  if (!changed.empty()) hand_over(changed);
}

pcv::RowSpan WindowFrontend::render(const pcv::Machine& m, pcv::Frame& f, pcv::RowSpan rows) const {
  pcv::RowSpan changed;
  session_input_.compose(m, [&] { changed = pcv::render_frame(m, f, rows); });
  return changed;
}

void WindowFrontend::hand_over(pcv::RowSpan changed) {
  {
    std::lock_guard lock(mu_);
    if (pending_.fits(work_.width, work_.height)) {
      copy_rows(work_, changed, pending_);
      pending_rows_ = joined(pending_rows_, changed);
    } else {
      pending_ = work_;
      pending_rows_ = {0, work_.height};
    }
    pending_new_ = true;
  }
  wake();
}

void WindowFrontend::screenshot(const pcv::Machine& m, bool as_shown, InputTime at) {
  char name[32];
  for (int i = 1; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) || ec) continue;
    pcv::Frame shot;
    pcv::render_still(m, shot);
    if (as_shown) {
      // The monitor's shape in square pixels, at the window's whole scale.
      int bw = 0, bh = 0;
      base_size(shot, bw, bh);
      const int k = std::max(1, shown_scale_.load());
      shot = sharp_scale(shot, bw * k, bh * k);
    }
    std::string note;
    try {
      write_png(name, shot);
      const std::filesystem::path full = std::filesystem::absolute(name, ec);
      std::fprintf(stderr, "map-explorer: saved %s\n", (ec ? std::string(name) : full.string()).c_str());
      if (recorder_ != nullptr) recorder_->screenshot(at, name, as_shown);
      note = std::string("Saved ") + name;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "map-explorer: %s\n", e.what());
      note = std::string("Could not save ") + name;
    }
    {
      std::lock_guard lock(mu_);
      message_ = note;
      message_until_ = Clock::now() + std::chrono::seconds(2);
    }
    wake();
    return;
  }
  std::fprintf(stderr, "map-explorer: no free screenshot name left in this folder\n");
}

void WindowFrontend::deliver(pcv::Machine& m, bool blocked) {
  const InputTime at{m.input_polls(), blocked};
  for (;;) {
    int action = -1;
    {
      std::lock_guard lock(mu_);
      action = session_input_.deliver(m, blocked);
      // What comes during a replay waits, unlooked at, until it is over.
      input_waiting_ = !session_input_.replaying() && !input_.empty();
    }
    if (action < 0) return;
    screenshot(m, action == kShotAsShown, at);
  }
}

void WindowFrontend::hold(pcv::Machine& m) {
  // The machine stands still; screenshots asked for meanwhile are taken here.
  while (paused_) {
    check_closed();
    {
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, std::chrono::milliseconds(100),
                   [this] { return !paused_ || closed_ || input_waiting_; });
    }
    deliver(m, false);
  }
  check_closed();
}

void WindowFrontend::frame(pcv::Machine& m) {
  next_frame_ = Clock::now() + pcv::TickState::kFramePeriod;
  check_closed();
  if (paused_) hold(m);
  submit(m, false);
  std::lock_guard lock(mu_);
  session_input_.frame(m);
}

void WindowFrontend::input_poll(pcv::Machine& m) {
  if (session_input_.input_poll(m)) deliver(m, false);
}

// Host input reaches a polling program only after a frame (LiveInput), so an idle machine
// has nothing to wake for before the next one: its short sleeps last until then,
// which spares it most of its wake-ups. Not with input that a frame has let in (the
// program takes it at its next poll), nor under a pace, which keeps its own schedule.
void WindowFrontend::sleep_until(Clock::time_point t) {
  std::this_thread::sleep_until(paced_ || input_waiting_ ? t : std::max(t, next_frame_));
}

bool WindowFrontend::wait_input(pcv::Machine& m, int timeout_ms) {
  check_closed();
  if (session_input_.wait_input(m, timeout_ms)) return true;
  {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)),
                 [this] { return input_waiting_ || closed_ || paused_; });
  }
  check_closed();
  if (paused_) hold(m);
  deliver(m, true);
  return true;
}

void WindowFrontend::show_ended(const pcv::Machine& m, int status) {
  if (closed_ || x11::window_gone()) return;
  submit(m, true);
  std::unique_lock lock(mu_);
  ended_ = "Program ended (status " + std::to_string(status) +
           ") - press a key or close the window";
  dismissed_ = false;
  lock.unlock();
  wake();
  lock.lock();
  cv_.wait(lock, [this] { return dismissed_ || closed_; });
}

// ---- The window's thread ----

namespace {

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

bool WindowFrontend::open(const pcv::Frame& first, const WindowSettings& settings) {
  x11::init_threads();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    start_error_ = sdl_error("cannot open the display");
    return false;
  }
  // Without a display SDL may fall back to a driver that draws nowhere: a window no
  // one could see or close.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    const char* display = std::getenv("DISPLAY");
    start_error_ = std::string("cannot open the display") +
                   (display != nullptr && *display != '\0' ? std::string(" ") + display : std::string()) +
                   " (SDL offers only its " + driver + " driver, whose window nobody sees)";
    SDL_Quit();
    return false;
  }
  wake_event_ = SDL_RegisterEvents(1);
  frame_ = first;
  base_size(frame_, base_w_, base_h_);
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = fitting_scale(base_w_, base_h_, usable, usable);
  asked_w_ = base_w_ * scale;
  asked_h_ = base_h_ * scale;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, asked_w_,
                             asked_h_, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    start_error_ = sdl_error("cannot open a window");
    SDL_Quit();
    return false;
  }
  set_icon();
  warn_scale(scale, usable);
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
  SDL_RendererInfo info{};
  software_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (renderer_ == nullptr) {
    start_error_ = sdl_error("cannot draw in the window");
    SDL_DestroyWindow(window_);
    SDL_Quit();
    return false;
  }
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

void WindowFrontend::display_main(pcv::Frame first, WindowSettings settings) {
  const bool ok = open(first, settings);
  {
    std::lock_guard lock(mu_);
    started_ = true;
  }
  cv_.notify_all();
  if (!ok) return;
  for (;;) {
    int timeout = 500;
    {
      std::lock_guard lock(mu_);
      if (!message_.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(message_until_ - Clock::now());
        timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 1, 500));
      }
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
    if (x11::window_gone() && !gone_) {
      gone_ = true;
      closed_ = true;
      cv_.notify_all();
    }
    bool redraw = stale_;
    {
      std::lock_guard lock(mu_);
      if (quit_) break;
      if (pending_new_) {
        pending_new_ = false;
        if (!frame_.fits(pending_.width, pending_.height)) {
          frame_ = pending_;
          upload_ = redraw = stale_ = true;
        } else if (!pending_rows_.empty()) {
          // The rows that changed: a blinking cursor is a few of them.
          copy_rows(pending_, pending_rows_, frame_);
          dirty_top_ = upload_ ? 0 : std::min(dirty_top_, pending_rows_.top);
          dirty_bottom_ = upload_ ? frame_.height : std::max(dirty_bottom_, pending_rows_.bottom);
          upload_ = redraw = true;
        }
        pending_rows_ = {0, 0};
      }
      if (!message_.empty() && Clock::now() >= message_until_) message_.clear();
    }
    if (lines_changed()) redraw = true;
    if (!gone_) fit_frame();
    if (redraw && !gone_) {
      refit();
      draw();
    }
  }
  close_window();
}

bool WindowFrontend::lines_changed() { return notes() != notes_shown_; }

std::vector<std::string> WindowFrontend::notes() {
  std::vector<std::string> lines;
  std::lock_guard lock(mu_);
  if (!ended_.empty()) lines.push_back(ended_);
  if (paused_) lines.push_back("Paused - press Pause to resume");
  if (!message_.empty()) lines.push_back(message_);
  return lines;
}

void WindowFrontend::set_title() {
  std::string t = title_;
  if (paused_) t += " (paused)";
  if (grabbed_) t += " - mouse grabbed, Ctrl+F10 releases";
  SDL_SetWindowTitle(window_, t.c_str());
}

// A new mode: the window takes the new picture's whole multiple, unless the user
// sized it (or it is full screen).
void WindowFrontend::refit() {
  int bw = 0, bh = 0;
  base_size(frame_, bw, bh);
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
  warn_scale(scale, usable);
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

void WindowFrontend::warn_scale(int scale, const SDL_Rect& usable) {
  if (wanted_scale_ <= 0 || scale >= wanted_scale_ || warned_scale_) return;
  warned_scale_ = true;
  std::fprintf(stderr,
               "map-explorer: --scale %d does not fit the desktop (%dx%d): the window opens at scale "
               "%d\n",
               wanted_scale_, usable.w, usable.h, scale);
}

void WindowFrontend::fit_frame() {
  // A window manager frames the window once it shows: then the window and its frame
  // take the room the desktop has. Without one there is no frame to wait for.
  if (frame_fitted_) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                      (top | left | bottom | right) != 0;
  if (!framed && Clock::now() - opened_at_ < std::chrono::seconds(2)) return;
  frame_fitted_ = true;
  if (framed && !user_sized_ && !fullscreen_) fit_to_desktop(true);
}

void WindowFrontend::set_icon() {
  Icon icon = find_icon(executable_dir());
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

void WindowFrontend::toggle_fullscreen() {
  // Without a window manager nobody acts on a request for full screen: the window is
  // made to cover its display here, without a border, and put back as it was.
  const bool by_hand = !x11::has_window_manager();
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
    SDL_GetWindowSize(window_, &saved_w_, &saved_h_);
    fullscreen_ = true;
    fullscreen_by_hand_ = by_hand;
    if (by_hand) {
      SDL_Rect display{0, 0, 1024, 768};
      SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    fullscreen_ = false;
    if (fullscreen_by_hand_)
      SDL_SetWindowBordered(window_, SDL_TRUE);
    else
      SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, saved_w_, saved_h_);
    SDL_SetWindowPosition(window_, saved_x_, saved_y_);
    asked_w_ = saved_w_;
    asked_h_ = saved_h_;
  }
  stale_ = true;
}

void WindowFrontend::draw_notes(const std::vector<std::string>& lines) {
  notes_shown_ = lines;
  if (notes_texture_ != nullptr) SDL_DestroyTexture(notes_texture_);
  notes_texture_ = nullptr;
  if (lines.empty()) return;
  // The ROM's 8 x 16 characters, light on a dark band, one band a line.
  constexpr int kPad = 4, kLine = 16 + 2 * kPad;
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  notes_w_ = static_cast<int>(longest) * 8 + 4 * kPad;
  notes_h_ = static_cast<int>(lines.size()) * kLine;
  std::vector<uint32_t> px(static_cast<size_t>(notes_w_) * notes_h_, 0xD0000000u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int left = (notes_w_ - static_cast<int>(lines[i].size()) * 8) / 2;
    const int top = static_cast<int>(i) * kLine + kPad;
    for (size_t c = 0; c < lines[i].size(); ++c) {
      const uint8_t* g = fonts_.glyph(16, static_cast<uint8_t>(lines[i][c]));
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
          if (g[row] & (0x80 >> col))
            px[static_cast<size_t>(top + row) * notes_w_ + left + static_cast<int>(c) * 8 + col] =
                0xFFFFFF55u;
    }
  }
  notes_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     notes_w_, notes_h_);
  if (notes_texture_ == nullptr) return;
  SDL_SetTextureBlendMode(notes_texture_, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(notes_texture_, nullptr, px.data(), notes_w_ * static_cast<int>(sizeof(uint32_t)));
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
  dest_ = fit_screen(frame_.width, frame_.height, frame_.pixel_aspect, ow, oh);
  int fx = 1, fy = 1;
  sharp_factors(frame_.width, frame_.height, dest_.w, dest_.h, fx, fy);
  int bw = 0, bh = 0;
  base_size(frame_, bw, bh);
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

void WindowFrontend::queue_move(int window_x, int window_y) {
  // Window coordinates to output pixels (they differ on high-density displays), then
  // to screen pixels of the displayed mode, clamped to the screen.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double ox = static_cast<double>(window_x) * ow / std::max(ww, 1);
  const double oy = static_cast<double>(window_y) * oh / std::max(wh, 1);
  const double fx = std::floor((ox - dest_.x) * frame_.width / std::max(dest_.w, 1));
  const double fy = std::floor((oy - dest_.y) * frame_.height / std::max(dest_.h, 1));
  const int x =
      static_cast<int>(std::clamp(fx, 0.0, static_cast<double>(std::max(frame_.width - 1, 0))));
  const int y =
      static_cast<int>(std::clamp(fy, 0.0, static_cast<double>(std::max(frame_.height - 1, 0))));
  {
    std::lock_guard lock(mu_);
    input_.move(x, y);
    input_waiting_ = true;
  }
  cv_.notify_all();
}

// The program draws its own cursor: the host's is hidden over the picture.
void WindowFrontend::pointer_over(int window_x, int window_y) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const SDL_Point p{window_x * ow / std::max(ww, 1), window_y * oh / std::max(wh, 1)};
  const bool over = SDL_PointInRect(&p, &dest_) == SDL_TRUE;
  if (over == pointer_hidden_) return;
  pointer_hidden_ = over;
  SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
}

// Leaving a pause: the program finds the pointer and the buttons as they are now.
void WindowFrontend::resume() {
  int x = 0, y = 0;
  const Uint32 b = SDL_GetMouseState(&x, &y);
  uint8_t held = 0;
  if (b & SDL_BUTTON(SDL_BUTTON_LEFT)) held |= pcv::kLeft;
  if (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) held |= pcv::kRight;
  if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE)) held |= pcv::kMiddle;
  if (SDL_GetMouseFocus() == window_) queue_move(x, y);
  if (held != held_) {
    held_ = held;
    std::lock_guard lock(mu_);
    input_.buttons(held_);
    input_waiting_ = true;
  }
  paused_ = false;
  cv_.notify_all();
}

void WindowFrontend::handle(const SDL_Event& e) {
  const auto closing = [this] {
    {
      std::lock_guard lock(mu_);
      dismissed_ = true;
    }
    closed_ = true;
    cv_.notify_all();
  };
  if (x11::destroys_window(e)) {
    gone_ = true;
    closing();
    return;
  }
  const bool ended = [this] {
    std::lock_guard lock(mu_);
    return !ended_.empty();
  }();
  switch (e.type) {
    case SDL_QUIT:
      closing();
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closing();
      if (e.window.event == SDL_WINDOWEVENT_RESIZED && !fullscreen_ &&
          (e.window.data1 != asked_w_ || e.window.data2 != asked_h_) &&
          (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        user_sized_ = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED)
        stale_ = true;
      return;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const uint16_t mods = e.key.keysym.mod;
      if (ended) {
        if (sym != SDLK_LSHIFT && sym != SDLK_RSHIFT && sym != SDLK_LCTRL && sym != SDLK_RCTRL &&
            sym != SDLK_LALT && sym != SDLK_RALT) {
          {
            std::lock_guard lock(mu_);
            dismissed_ = true;
          }
          cv_.notify_all();
        }
        return;
      }
      if (sym == SDLK_F11) {
        if (e.key.repeat == 0) toggle_fullscreen();
        return;
      }
      if (sym == SDLK_F12) {
        if (e.key.repeat != 0) return;
        {
          std::lock_guard lock(mu_);
          input_.action((mods & KMOD_SHIFT) != 0 ? kShotAsShown : kShot);
          input_waiting_ = true;
        }
        cv_.notify_all();
        return;
      }
      if (sym == SDLK_F10 && (mods & KMOD_CTRL) != 0) {
        if (e.key.repeat != 0) return;
        grabbed_ = !grabbed_;
        SDL_SetWindowGrab(window_, grabbed_ ? SDL_TRUE : SDL_FALSE);
        set_title();
        return;
      }
      if (sym == SDLK_PAUSE) {
        if (e.key.repeat != 0) return;
        if (paused_) {
          resume();
        } else {
          paused_ = true;
          cv_.notify_all();
        }
        set_title();
        stale_ = true;
        return;
      }
      pcv::Key k;
      if (!paused_ && map_key(sym, mods, k)) {
        {
          std::lock_guard lock(mu_);
          input_.key(k);
          input_waiting_ = true;
        }
        cv_.notify_all();
      }
      return;
    }
    case SDL_TEXTINPUT: {
      // Characters typed with Ctrl or the left Alt come as their key events instead.
      if (ended || paused_ || (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) != 0) return;
      bool any = false;
      {
        std::lock_guard lock(mu_);
        for (const char* p = e.text.text; *p != '\0'; ++p) {
          pcv::Key k;
          if (map_key_name(std::string_view(p, 1), false, false, k)) {
            input_.key(k);
            any = true;
          }
        }
        if (any) input_waiting_ = true;
      }
      if (any) cv_.notify_all();
      return;
    }
    case SDL_MOUSEMOTION:
      pointer_over(e.motion.x, e.motion.y);
      if (!paused_ && !ended) queue_move(e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (paused_ || ended) return;
      uint8_t bit = 0;
      if (e.button.button == SDL_BUTTON_LEFT)
        bit = pcv::kLeft;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        bit = pcv::kRight;
      else if (e.button.button == SDL_BUTTON_MIDDLE)
        bit = pcv::kMiddle;
      if (bit == 0) return;
      queue_move(e.button.x, e.button.y);
      held_ = e.type == SDL_MOUSEBUTTONDOWN ? static_cast<uint8_t>(held_ | bit)
                                            : static_cast<uint8_t>(held_ & ~bit);
      {
        std::lock_guard lock(mu_);
        input_.buttons(held_);
        input_waiting_ = true;
      }
      cv_.notify_all();
      return;
    }
    default:
      return;
  }
}

}  // namespace host
