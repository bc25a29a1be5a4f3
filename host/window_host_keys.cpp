// The window's own keys, which the program never sees: full screen, screenshots, the
// mouse grab and the pause.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/png_writer.h"
#include "host/window_display.h"
#include "host/window_frontend.h"
#include "host/x11_watch.h"

namespace host {

// The host's own keys, which the program never sees: F11 full screen, Ctrl+F11 sharp
// pixels or the picture at 4:3, F12 and Shift+F12 screenshots, Ctrl+F10 the mouse grab,
// Pause. False for any other key.
bool WindowFrontend::host_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const uint16_t mods = key.keysym.mod;
  if (sym == SDLK_F11 && (mods & KMOD_CTRL) != 0) {
    if (key.repeat != 0) return true;
    sharp_pixels_ = !sharp_pixels_;
    {
      std::lock_guard lock(mu_);
      message_ = sharp_pixels_ ? "Sharp pixels" : "The picture at 4:3";
      message_until_ = Clock::now() + std::chrono::seconds(2);
    }
    refit();  // the window takes the size the picture now asks for
    stale_ = true;
    return true;
  }
  if (sym == SDLK_F11) {
    if (key.repeat == 0) toggle_fullscreen();
    return true;
  }
  if (sym == SDLK_F12) {
    if (key.repeat != 0) return true;
    {
      std::lock_guard lock(mu_);
      input_.action((mods & KMOD_SHIFT) != 0 ? kShotAsShown : kShot);
      input_waiting_ = true;
    }
    cv_.notify_all();
    return true;
  }
  if (sym == SDLK_F10 && (mods & KMOD_CTRL) != 0) {
    if (key.repeat != 0) return true;
    grabbed_ = !grabbed_;
    SDL_SetWindowGrab(window_, grabbed_ ? SDL_TRUE : SDL_FALSE);
    set_title();
    pointer_again();
    return true;
  }
  if (sym == SDLK_PAUSE) {
    if (key.repeat != 0) return true;
    if (paused_) {
      resume();
    } else {
      paused_ = true;
      cv_.notify_all();
    }
    set_title();
    stale_ = true;
    return true;
  }
  return false;
}

void WindowFrontend::toggle_fullscreen() {
  // Without a window manager nobody acts on a request for full screen: the window is
  // made to cover its display here, without a border, and put back as it was.
  const bool by_hand = !x11::has_window_manager();
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
    SDL_GetWindowSize(window_, &saved_w_, &saved_h_);
    saved_base_w_ = base_w_;
    saved_base_h_ = base_h_;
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
    // The mode changed meanwhile: the window comes back at the size the picture now asks
    // for (unless the user had sized it), where it was.
    if (!user_sized_ && (base_w_ != saved_base_w_ || base_h_ != saved_base_h_)) fit_to_desktop(false);
  }
  stale_ = true;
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

void WindowFrontend::screenshot(const pcv::Machine& m, bool as_shown, InputTime at) {
  char name[32];
  for (int i = 1; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "map-explorer-%04d.png", i);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) || ec) continue;
    pcv::Frame shot;
    pcv::render_still(m, shot);
    if (as_shown) {
      // The monitor's shape in square pixels (or, with sharp pixels, the screen's own),
      // at the window's whole scale.
      int bw = 0, bh = 0;
      base_size(shot, bw, bh, sharp_pixels_);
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

}  // namespace host
