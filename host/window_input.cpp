// The window frontend's input: the host's keyboard, text and pointer as the PC's keys
// and mouse, queued for the program's next input poll. On the window's thread.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/window_frontend.h"
#include "host/window_input.h"
#include "host/x11_watch.h"

namespace host {

namespace {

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

// While the program draws its own cursor the host's is hidden over the picture, and
// while the mouse is grabbed (the pointer is then the PC's alone); otherwise it shows,
// or a text screen would have no pointer over it at all.
void WindowFrontend::pointer_over(int window_x, int window_y) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const SDL_Point p{window_x * ow / std::max(ww, 1), window_y * oh / std::max(wh, 1)};
  cursor_seen_ = program_cursor_;
  const bool hide = SDL_PointInRect(&p, &dest_) == SDL_TRUE && (cursor_seen_ || grabbed_);
  if (hide == pointer_hidden_) return;
  pointer_hidden_ = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

void WindowFrontend::pointer_again() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  if (SDL_GetMouseFocus() == window_)
    pointer_over(x, y);
  else
    cursor_seen_ = program_cursor_;  // the next move decides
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
      if (host_key(e.key)) return;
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
