// The window frontend (SDL2): shows the machine's frames scaled to the window with the
// display's 4:3 shape kept, and turns the host's keyboard and pointer into PC keys and
// mouse driver input. Host keys: F11 full screen, F12 screenshot, Pause.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_input.h"
#include "host/recorder.h"
#include "pc/virtual/frame.h"
#include "pc/virtual/frontend.h"
#include "pc/virtual/machine.h"

namespace host {

// No display to open a window on.
struct NoDisplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  int scale = 0;  // window size as a multiple of the screen; 0 = fit the desktop
  bool fullscreen = false;
  Recorder* recorder = nullptr;  // records every input delivered, when set
};

// "map-explorer - VGA": the window's title for an adapter.
std::string window_title(pcv::Adapter a);

// Where a screen of w x h pixels of the given pixel aspect shows in an output of
// out_w x out_h: as large as fits with the 4:3 shape kept, centred.
SDL_Rect fit_screen(int w, int h, double pixel_aspect, int out_w, int out_h);

// The key a host key gives the PC, or false for keys the machine cannot take.
bool map_key(SDL_Keycode sym, uint16_t mods, pcv::Key& out);

class WindowFrontend : public pcv::Frontend {
 public:
  // Opens the window; throws NoDisplay when there is no display to open it on.
  WindowFrontend(const pcv::Machine& m, const WindowSettings& settings);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  void frame(pcv::Machine& m) override;
  bool wait_input(pcv::Machine& m, int timeout_ms) override;
  void input_poll(pcv::Machine& m) override;

 private:
  void present(const pcv::Machine& m);
  void handle(pcv::Machine& m, const SDL_Event& e);
  bool pump(pcv::Machine& m);  // handles the pending host events; false if none
  void queue_move(int window_x, int window_y);
  void screenshot(const pcv::Machine& m);
  void set_title();
  [[noreturn]] void close();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  pcv::Frame frame_;
  std::vector<uint32_t> shown_;            // the pixels in the window now
  bool stale_ = true;                      // the window needs drawing whatever the pixels
  static constexpr int kStillFrames = 30;  // frames unchanged before the slower rate
  static constexpr uint32_t kStillStride = 4;
  int still_frames_ = 0;
  uint32_t frames_ = 0;
  SDL_Rect dest_{0, 0, 1, 1};  // where the screen shows, in output pixels
  std::string title_;
  Recorder* recorder_ = nullptr;
  bool paused_ = false;
  bool blocked_ = false;  // in wait_input: the program waits for a key

  HostInput input_;   // host input not yet in the machine
  uint8_t held_ = 0;  // buttons as last queued
};

}  // namespace host
