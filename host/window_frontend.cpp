#include "host/window_frontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/png_writer.h"

namespace host {

namespace {

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The base window size of a screen: its width, and the height that gives 4:3.
void base_size(const pcv::Frame& f, int& w, int& h) {
  w = std::max(f.width, 1);
  h = std::max(1, static_cast<int>(std::lround(f.height / std::max(f.pixel_aspect, 0.01))));
}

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
  const char* name = "no display adapter";
  switch (a) {
    case pcv::Adapter::vga:
      name = "VGA";
      break;
    case pcv::Adapter::vga_mono:
      name = "VGA, monochrome display";
      break;
    case pcv::Adapter::ega:
      name = "EGA";
      break;
    case pcv::Adapter::ega_enhanced:
      name = "EGA, enhanced colour display";
      break;
    case pcv::Adapter::ega_mono:
      name = "EGA, monochrome display";
      break;
    case pcv::Adapter::ega_mono_hercules:
      name = "EGA, monochrome display, Hercules";
      break;
    case pcv::Adapter::cga:
      name = "CGA";
      break;
    case pcv::Adapter::hercules:
      name = "Hercules";
      break;
    case pcv::Adapter::mda:
      name = "MDA";
      break;
    case pcv::Adapter::none:
      break;
  }
  return std::string("map-explorer - ") + name;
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
  std::string name;
  if (const char* base = base_key_name(sym, mods)) {
    name = base;
  } else if ((alt || ctrl) && sym >= SDLK_a && sym <= SDLK_z) {
    name = std::string(1, static_cast<char>(sym));  // letters need a modifier below
  } else if (alt && sym >= SDLK_0 && sym <= SDLK_9) {
    name = std::string(1, static_cast<char>(sym));
  } else {
    return false;  // characters come as text input
  }
  // The modified key when the keyboard has it, else the key itself, as Shift+F1 or
  // Ctrl+Enter reads here like F1 and Enter.
  const char* prefix = alt ? "alt+" : ctrl ? "ctrl+" : nullptr;
  if (prefix != nullptr) {
    if (const auto k = pcv::key_by_name(prefix + name)) {
      out = *k;
      return true;
    }
    if (name.size() == 1) return false;  // a bare letter here would be text input's job
  }
  const auto k = pcv::key_by_name(name);
  if (!k) return false;
  out = *k;
  return true;
}

WindowFrontend::WindowFrontend(const pcv::Machine& m, const WindowSettings& settings)
    : title_(window_title(m.config().adapter)),
      recorder_(settings.recorder),
      input_(settings.recorder) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
    throw NoDisplay("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw NoDisplay(sdl_error("cannot open the display"));
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels

  pcv::render_frame(m, frame_);
  int w = 0, h = 0;
  base_size(frame_, w, h);
  int scale = settings.scale;
  if (scale <= 0) {
    // As large a whole multiple as fits nine tenths of the desktop.
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min(usable.w * 9 / 10 / w, usable.h * 9 / 10 / h));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w * scale, h * scale, flags);
  if (window_ == nullptr) {
    const std::string why = sdl_error("cannot open a window");
    SDL_Quit();
    throw NoDisplay(why);
  }
  // No vsync: presenting runs on the program's thread, which must not wait for the beam.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    const std::string why = sdl_error("cannot draw in the window");
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw NoDisplay(why);
  }
  SDL_StartTextInput();
  present(m);
}

WindowFrontend::~WindowFrontend() {
  SDL_StopTextInput();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowFrontend::set_title() {
  const std::string t = paused_ ? title_ + " (paused)" : title_;
  SDL_SetWindowTitle(window_, t.c_str());
}

void WindowFrontend::present(const pcv::Machine& m) {
  pcv::render_frame(m, frame_);
  // A program that waits shows the same picture frame after frame: draw only news.
  if (!stale_ && frame_.pixels == shown_) {
    if (still_frames_ < kStillFrames) ++still_frames_;
    return;
  }
  still_frames_ = 0;
  shown_ = frame_.pixels;
  stale_ = false;
  if (texture_ == nullptr || texture_w_ != frame_.width || texture_h_ != frame_.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 frame_.width, frame_.height);
    texture_w_ = frame_.width;
    texture_h_ = frame_.height;
  }
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  dest_ = fit_screen(frame_.width, frame_.height, frame_.pixel_aspect, ow, oh);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) {
    SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(),
                      frame_.width * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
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
  input_.move(x, y);
}

void WindowFrontend::screenshot(const pcv::Machine& m) {
  char name[32];
  for (int i = 1; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) || ec) continue;
    pcv::Frame shot;
    pcv::render_frame(m, shot);
    try {
      write_png(name, shot);
      std::fprintf(stderr, "map-explorer: screenshot %s\n", name);
      if (recorder_ != nullptr) recorder_->screenshot({m.input_polls(), blocked_}, name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "map-explorer: %s\n", e.what());
    }
    return;
  }
  std::fprintf(stderr, "map-explorer: no free screenshot name left in this folder\n");
}

void WindowFrontend::close() { throw pcv::ProgramExit{0}; }

void WindowFrontend::handle(pcv::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      close();
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        stale_ = true;
        present(m);
      }
      return;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_F11) {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
      }
      if (sym == SDLK_F12) {
        if (e.key.repeat == 0) screenshot(m);
        return;
      }
      if (sym == SDLK_PAUSE) {
        paused_ = !paused_;
        set_title();
        return;
      }
      pcv::Key k;
      if (!paused_ && map_key(sym, e.key.keysym.mod, k)) input_.key(k);
      return;
    }
    case SDL_TEXTINPUT: {
      // Characters typed with Ctrl or the left Alt come as their key events instead.
      if (paused_ || (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) != 0) return;
      for (const char* p = e.text.text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) continue;  // no code-page mapping for the rest: ignored
        if (const auto k = pcv::key_for_char(static_cast<char>(c))) input_.key(*k);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (!paused_) queue_move(e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (paused_) return;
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
      input_.buttons(held_);
      return;
    }
    default:
      return;
  }
}

bool WindowFrontend::pump(pcv::Machine& m) {
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    handle(m, e);
    any = true;
  }
  return any;
}

// Input goes in at the program's next input poll, not in the middle of whatever the
// tick interrupted: that is a point a headless replay can name exactly.
void WindowFrontend::frame(pcv::Machine& m) {
  const bool input = pump(m);
  while (paused_) {
    // The machine stands still until Pause again; the window stays live.
    present(m);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) handle(m, e);
  }
  // Once the picture has stood still for a while, and no host input comes, a quarter
  // of the frames are enough to notice the next change: a waiting program then costs
  // little more than its polls.
  ++frames_;
  if (input || still_frames_ < kStillFrames || frames_ % kStillStride == 0) present(m);
  if (!input_.empty()) m.set_poll_alarm(m.input_polls() + 1);
}

void WindowFrontend::input_poll(pcv::Machine& m) {
  m.set_poll_alarm(UINT64_MAX);
  input_.deliver(m, {m.input_polls(), false});
}

bool WindowFrontend::wait_input(pcv::Machine& m, int timeout_ms) {
  SDL_Event e;
  blocked_ = true;
  if (SDL_WaitEventTimeout(&e, std::max(timeout_ms, 0))) {
    handle(m, e);
    pump(m);
  }
  blocked_ = false;
  if (!paused_) input_.deliver(m, {m.input_polls(), true});
  return true;
}

}  // namespace host
