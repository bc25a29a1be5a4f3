#include "host/live_input.h"

namespace host {

ReplayThenLive::ReplayThenLive(Recorder* recorder, std::optional<Script> replay,
                               std::function<void(pcv::Machine&)> on_live)
    : replay_(replay ? std::make_unique<HeadlessFrontend>(std::move(*replay)) : nullptr),
      live_(recorder),
      on_live_(std::move(on_live)) {
  if (replay_) replay_->record_into(recorder);
}

void ReplayThenLive::attach(pcv::Machine& m, pcv::Frontend& frontend) {
  if (!replay_) {
    m.set_frontend(&frontend);
    return;
  }
  // Installing a frontend resets the alarm: the replay's is kept.
  replay_->attach(m);
  const uint64_t alarm = m.poll_alarm();
  m.set_frontend(&frontend);
  m.set_poll_alarm(alarm);
}

void ReplayThenLive::go_live(pcv::Machine& m) {
  replay_.reset();
  if (on_live_) on_live_(m);
}

bool ReplayThenLive::input_poll(pcv::Machine& m) {
  if (replay_) {
    try {
      replay_->input_poll(m);  // which keeps the alarm its script needs
      return false;
    } catch (const pcv::InputExhausted&) {
      go_live(m);  // where the headless run of the script ends
    }
  }
  LiveInput::input_poll(m);
  return true;
}

bool ReplayThenLive::wait_input(pcv::Machine& m, int timeout_ms) {
  if (!replay_) return false;
  try {
    if (replay_->wait_input(m, timeout_ms)) return true;
  } catch (const pcv::InputExhausted&) {
    // A record's end, met while the program waits for a key.
  }
  go_live(m);  // where the headless run ends, blocked on a key
  return false;
}

}  // namespace host
