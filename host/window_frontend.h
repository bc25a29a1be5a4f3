// The window frontend (SDL2): shows the machine's frames in a window sized to a whole
// multiple of the picture, scaled sharply with the monitor's 4:3 shape kept (or, with
// sharp pixels, at a whole factor of the picture's own pixels, square), and turns
// the host's keyboard and pointer into PC keys and mouse driver input. Host keys: F11
// full screen, Ctrl+F11 sharp pixels, F12 and Shift+F12 screenshots, Pause, Ctrl+F10
// mouse grab.
//
// The window lives on a thread of its own (SDL's event loop, drawing, presenting), so
// the program's thread never waits on the display: at a frame it renders the machine's
// picture, when that may have changed, and hands it over; it takes host input at its
// input polls, as a headless script gives it.
//
// One class, in a file per part: the two threads and what passes between them
// (window_frontend.cpp), the window and its drawing (window_display.cpp), input
// translation (window_input.cpp), the host's own keys (window_host_keys.cpp), and the
// notes over the picture and the title (window_overlays.cpp).
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/frontend_common.h"
#include "host/host_input.h"
#include "host/recorder.h"
#include "host/run.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"
#include "pc/virtual/render/frame.h"

namespace host {

// No display to open a window on.
struct NoDisplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  int scale = 0;  // window size as a multiple of the picture; 0 = the largest that fits
  bool fullscreen = false;
  bool sharp = false;  // sharp pixels, not the picture at 4:3
  Recorder* recorder = nullptr;  // records every input delivered, when set
};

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
  void sleep_until(std::chrono::steady_clock::time_point t) override;

  // Ends the session as closing the window does; from any thread.
  void close();

  // The program ended by itself with `status`: its last screen stays up with the note
  // "Program ended (status N) - press a key or close the window" over it, until then,
  // and above the note `last_lines` (what it last wrote, where no screen shows it).
  void show_ended(const pcv::Machine& m, int status, const std::vector<std::string>& last_lines = {});

 private:
  using Clock = std::chrono::steady_clock;
  enum Action : uint8_t { kShot, kShotAsShown };
  // The program's thread (window_frontend.cpp).
  void submit(const pcv::Machine& m, bool always);  // a new picture, if it may differ
  void hand_over(pcv::RowSpan changed);             // rows of work_ to the window
  void deliver(pcv::Machine& m, bool blocked);
  void hold(pcv::Machine& m);  // while paused
  void check_closed() const;
  void wake();
  // A screenshot, asked for by F12 (window_host_keys.cpp).
  void screenshot(const pcv::Machine& m, bool as_shown, InputTime at);

  // The window's thread: its loop (window_frontend.cpp).
  void display_main(pcv::Frame first, WindowSettings settings);
  // The window and its drawing (window_display.cpp).
  bool open(const pcv::Frame& first, const WindowSettings& settings);
  void close_window();
  void draw();
  void refit();
  // Where the window's inside may go: the desktop's usable area without the window's
  // frame.
  SDL_Rect desktop_room() const;
  // The whole scale of a bw x bh picture: the one asked for, or the largest in nine
  // tenths of the usable area, and never larger than the room for it.
  int fitting_scale(int bw, int bh, const SDL_Rect& usable, const SDL_Rect& room) const;
  void set_icon();
  // The window's whole scale and place for its picture on the desktop (`centre`: a new
  // size is centred, else the window keeps its place as far as it fits).
  void fit_to_desktop(bool centre);
  void fit_frame();  // once the window's frame is known
  void warn_scale(int scale);  // the window takes `scale` for its picture
  // Input translation (window_input.cpp).
  void handle(const SDL_Event& e);
  void queue_move(int window_x, int window_y);
  void pointer_over(int window_x, int window_y);
  void pointer_again();  // as pointer_over, where the pointer is now
  // The host's own keys (window_host_keys.cpp).
  bool host_key(const SDL_KeyboardEvent& key);
  void toggle_fullscreen();
  void resume();
  // The notes over the picture and the title (window_overlays.cpp).
  void set_title();
  std::vector<std::string> notes();
  bool lines_changed();
  void draw_notes(const std::vector<std::string>& lines);

  // Fixed at construction.
  std::string title_;
  bool paced_ = false;  // the machine holds key tests to a pace
  Recorder* recorder_;
  const pcv::RomFonts& fonts_;
  int wanted_scale_ = 0;

  // The program's thread only.
  pcv::Frame work_;  // the picture last submitted
  pcv::Frame next_;  // a new picture, before it is compared with work_
  Clock::time_point next_frame_{};  // the machine's next frame is due by then
  PictureKey submitted_{};

  // Shared, under mu_ (the flags are atomics so that either side may glance at them).
  std::mutex mu_;
  std::condition_variable cv_;
  pcv::Frame pending_;  // the picture last submitted, for the window's thread
  pcv::RowSpan pending_rows_{0, 0};  // its rows changed since the window took it
  bool pending_new_ = false;
  HostInput input_;
  std::atomic<bool> input_waiting_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> closed_{false};
  bool quit_ = false;
  std::string message_;  // a note for a moment (a screenshot's name)
  Clock::time_point message_until_{};
  std::string ended_;  // the program ended: the note until a key or a close
  std::vector<std::string> ended_lines_;  // and the lines above it
  bool dismissed_ = false;
  std::atomic<int> shown_scale_{1};  // the window's whole scale, for Shift+F12
  std::atomic<bool> program_cursor_{false};  // the mouse driver draws its cursor
  std::atomic<bool> sharp_pixels_{false};     // the picture at whole factors of its own pixels
  std::atomic<uint32_t> wake_event_{0};
  // Start-up of the window's thread.
  bool started_ = false;
  std::string start_error_;

  // The window's thread only.
  std::thread thread_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the picture, one texel per screen pixel
  SDL_Texture* sharp_ = nullptr;    // the picture at whole scale, for the smooth step
  SDL_Texture* notes_texture_ = nullptr;
  std::vector<std::string> notes_shown_;
  int notes_w_ = 0, notes_h_ = 0;
  int texture_w_ = 0, texture_h_ = 0, sharp_w_ = 0, sharp_h_ = 0;
  pcv::Frame frame_;  // the picture in the window
  bool upload_ = true, stale_ = true;
  bool software_ = false;                  // SDL's software renderer: partial redraws
  int dirty_top_ = 0, dirty_bottom_ = 0;  // frame rows changed since the last draw
  SDL_Rect dest_{0, 0, 1, 1};  // where the picture shows, in output pixels
  int base_w_ = 0, base_h_ = 0;
  int asked_w_ = 0, asked_h_ = 0;  // the window size last set here
  bool user_sized_ = false;        // the user resized the window: no re-fit
  Clock::time_point opened_at_{};
  bool frame_fitted_ = false;  // the window manager's frame has been made room for
  std::vector<std::pair<int, int>> warned_screens_;  // the screen sizes --scale was warned of
  bool fullscreen_ = false;
  bool fullscreen_by_hand_ = false;  // no window manager: the window covers the display
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;  // the window before full screen
  int saved_base_w_ = 0, saved_base_h_ = 0;                     // and the picture it was sized for
  bool grabbed_ = false;
  bool pointer_hidden_ = false;
  bool cursor_seen_ = false;  // program_cursor_ when the pointer was last shown or hidden
  bool gone_ = false;  // the window was destroyed from outside
  uint8_t held_ = 0;   // buttons as last queued
};

}  // namespace host
