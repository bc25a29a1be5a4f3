// Live input as every live frontend takes it in, and a replay before it. The host's
// input goes in at the program's next input poll after a frame, or at once while the
// program waits for a key: not in the middle of whatever the tick interrupted, but at
// a point a headless replay names exactly. A replay-then-live input runs a script
// first, as its headless run does, and from where that run ends takes live input; a
// recorder then holds both parts, so that its record replays to the same end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/headless_frontend.h"
#include "host/host_input.h"
#include "host/recorder.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"

namespace host {

// The host's input (queued in the order the host saw it) and the rule of when it goes
// in. The frontend calls these from the machine's calls of the same names.
class LiveInput : public HostInput {
 public:
  using HostInput::HostInput;

  // A frame: what waits (or something of the frontend's own, `due`) goes in at the
  // next input poll.
  void frame(pcv::Machine& m, bool due = false) const {
    if (due || !empty()) m.set_poll_alarm(m.input_polls() + 1);
  }
  // The input poll a frame asked for: the alarm is spent; the frontend delivers now.
  static void input_poll(pcv::Machine& m) { m.set_poll_alarm(UINT64_MAX); }
  // Moves what waits into the machine, recorded as at this poll (`blocked`: while
  // the program waits for a key). Returns the code of the host action it stopped at,
  // or -1 (see HostInput::deliver).
  int deliver(pcv::Machine& m, bool blocked) { return HostInput::deliver(m, {m.input_polls(), blocked}); }
};

// A script replayed first (none: live from the start), then live input. The replay
// keeps to the script's polls and runs as fast as it can; the live input waits
// meanwhile and goes in once the replay is over.
class ReplayThenLive {
 public:
  // `recorder` (may be null) records the replayed input and the live input as they go
  // in; `on_live` is called once the replay is over, where its headless run ends.
  ReplayThenLive(Recorder* recorder, std::optional<Script> replay,
                 std::function<void(pcv::Machine&)> on_live = {});

  // Installs `frontend` on the machine, after the replay's commands due before the
  // program's first poll, with the alarm they leave.
  void attach(pcv::Machine& m, pcv::Frontend& frontend);
  bool replaying() const { return replay_ != nullptr; }
  // Someone watches in real time only once the replay is over.
  bool watched() const { return !replaying(); }

  LiveInput& live() { return live_; }
  const LiveInput& live() const { return live_; }

  // From the frontend's frame: live input (or `due`) goes in at the next poll.
  void frame(pcv::Machine& m, bool due = false) const { live_.frame(m, due); }
  // From the frontend's input_poll: the replay's command, or, live, true: the frontend
  // delivers live input now.
  bool input_poll(pcv::Machine& m);
  // From the frontend's wait_input: true when the replay gave the machine its input;
  // false once live, and the frontend waits for the host's.
  bool wait_input(pcv::Machine& m, int timeout_ms);
  // Live input into the machine, as LiveInput::deliver; nothing while replaying.
  int deliver(pcv::Machine& m, bool blocked) { return replaying() ? -1 : live_.deliver(m, blocked); }

  // Runs `render` (a frame composed for the host) leaving the mouse driver's note of
  // the displayed picture as it was while replaying: a headless run composes pictures
  // only at its shots, so the script's clicks land where that run's do, whatever the
  // host was shown meanwhile.
  template <class Render>
  void compose(const pcv::Machine& m, Render&& render) const {
    const pcv::MouseDriver::Display noted = m.mouse_driver.noted_display();
    render();
    if (replaying()) m.mouse_driver.note_display(noted);
  }

 private:
  void go_live(pcv::Machine& m);

  std::unique_ptr<HeadlessFrontend> replay_;
  LiveInput live_;
  std::function<void(pcv::Machine&)> on_live_;
};

}  // namespace host
