// The page's frontend: shows the machine's frames on the page's canvas and turns the
// page's keys, pointer and buttons into PC keys and mouse driver input, or replays a
// headless script and then goes on live. The program never returns to the browser, so
// every frame, idle sleep and wait for input gives the thread back to the page for a
// moment (Asyncify) and takes the page's events in when it returns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frontend_common.h"
#include "host/headless_frontend.h"
#include "host/host_input.h"
#include "host/recorder.h"
#include "host/transcript_writer.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"
#include "pc/virtual/render/frame.h"
#include "web/screen_words.h"

namespace web {

class WebFrontend : public pcv::Frontend {
 public:
  // Records live input into `recorder` (may be null); replays `replay` first when given.
  // The page's dumps tell of the session's `transcript`.
  WebFrontend(host::Recorder* recorder, std::unique_ptr<host::HeadlessFrontend> replay,
              const host::TranscriptWriter& transcript);

  // Installs the frontend on the machine (and the replay's first commands).
  void attach(pcv::Machine& m);

  void frame(pcv::Machine& m) override;
  bool wait_input(pcv::Machine& m, int timeout_ms) override;
  void input_poll(pcv::Machine& m) override;
  void sleep_until(std::chrono::steady_clock::time_point t) override;
  // A replay runs as fast as it can, as the headless run of its script does; live, the
  // machine idles.
  bool watched() const override { return !replaying(); }

 private:
  void present(const pcv::Machine& m);
  // A blink phase's picture of a program blocked on a key: rendered once, then shown
  // again from the cache as the phases come round.
  void present_phase(const pcv::Machine& m);
  static uint32_t phase(const pcv::Machine& m) { return m.frame_count() / kBlinkStep % kPhases; }
  // Gives the thread to the page for up to `ms` (0: one turn of its event loop; page
  // input ends the wait early), then takes its events in. False when none came.
  bool yield(pcv::Machine& m, int ms);
  // Shows canvas bytes `rgba` where they differ from those on the canvas.
  void show_changed(const pcv::Machine& m, const std::vector<uint32_t>& rgba);
  bool pump(pcv::Machine& m);
  void deliver(pcv::Machine& m, bool blocked);
  void replay_done(pcv::Machine& m);
  void screenshot(const pcv::Machine& m, host::InputTime at);
  bool replaying() const { return replay_ != nullptr; }
  // Tells the page the screen in words when they changed (the count of points at most
  // once a second, as it changes with every point).
  void tell_words(const pcv::Machine& m);
  // render_frame (render_still for a screenshot), the driver's display note kept
  // during a replay.
  void render(const pcv::Machine& m, pcv::Frame& f, bool still = false) const;

  pcv::Machine* machine_ = nullptr;
  host::Recorder* recorder_;
  std::unique_ptr<host::HeadlessFrontend> replay_;
  const host::TranscriptWriter& transcript_;
  host::HostInput input_;
  pcv::Frame frame_;
  pcv::Frame shown_;              // the picture on the canvas
  std::vector<uint32_t> canvas_;  // the same as the canvas's RGBA bytes
  bool stale_ = true;
  static constexpr int kStillFrames = 30;  // frames unchanged before the slower rate
  static constexpr uint32_t kStillStride = 4;
  int still_frames_ = 0;
  uint32_t frames_ = 0;
  bool paused_ = false;
  bool line_input_ = false;  // what the page was last told: a line is being read
  bool blocked_ = false;
  bool waited_ = false;  // the program waited for a key, and no input came, since the last frame
  bool slept_ = false;   // the program slept since the last frame
  bool settled_ = false;  // the picture of the program waiting for a key is shown
  // The cards' cursor and character blinks change phase at multiples of 8 frames and
  // come round every 32.
  static constexpr uint32_t kBlinkStep = 8;
  static constexpr uint32_t kPhases = 4;
  std::array<std::vector<uint32_t>, kPhases> phases_;  // canvas bytes, while settled
  unsigned phases_known_ = 0;                          // bit n: phases_[n] is rendered
  // An idle program's frames: the machine was quiet (no video write, no input) when it
  // slept, and the frame follows the sleep with nothing run in between. From one such
  // frame shown to the next with no other frame between, the picture changed only
  // with the mouse cursor and the blink phase.
  bool after_sleep_ = false;  // the next frame follows an idle sleep
  bool idle_shown_ = false;   // an idle frame was shown, and only idle frames since
  host::PictureKey idle_picture_;
  static constexpr int kMinSleepMs = 16;
  bool shot_due_ = false;  // a screenshot at the program's next input poll
  uint8_t held_ = 0;
  ScreenWords said_;  // what the page was last told
  std::chrono::steady_clock::time_point points_said_{};
};

}  // namespace web
