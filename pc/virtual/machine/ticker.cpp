// The machine's ticks: frames, idle sleep, pace, and the wait for a key.
#include <algorithm>
#include <thread>

#include "pc/virtual/machine/machine.h"

namespace pcv {

using Clock = TickState::Clock;

void Frontend::input_poll(Machine& m) { m.set_poll_alarm(UINT64_MAX); }

void Machine::show_frame(Clock::time_point now) {
  // Writes since the last frame tell the frontend that the screen may have changed,
  // also those that earlier ticks saw (each tick clears its own flag); writes since the
  // last tick end a quiet spell.
  if (video_written_ || frame_written_) ++video_epoch_;
  frame_written_ = false;
  if (video_written_) {
    video_written_ = false;
    ticks_.quiet_since = now;
    ticks_.idle = false;
  }
  frontend_->frame(*this);
  advance_frame();
  // A late frame is not followed by a burst of catch-up frames.
  ticks_.next_frame += TickState::kFramePeriod;
  if (ticks_.next_frame <= now) ticks_.next_frame = now + TickState::kFramePeriod;
}

// Sleeps until `t`, showing the frames that fall due meanwhile.
void Machine::sleep_until(Clock::time_point t) {
  for (Clock::time_point now = Clock::now(); now < t; now = Clock::now()) {
    const Clock::time_point wake = frontend_ ? std::min(t, ticks_.next_frame) : t;
    if (wake > now) {
      if (frontend_)
        frontend_->sleep_until(wake);
      else
        std::this_thread::sleep_until(wake);
    }
    if (frontend_) {
      now = Clock::now();
      if (now >= ticks_.next_frame) show_frame(now);
    }
  }
}

// Holds key tests to config().pace a second: the n-th key test after the epoch is not
// passed before epoch + n / pace.
void Machine::keep_pace(Clock::time_point now) {
  TickState& t = ticks_;
  const uint64_t done = key_tests_ - t.pace_base;
  // n / pace seconds in nanoseconds, with n kept small enough not to overflow.
  const auto due = t.pace_epoch + std::chrono::nanoseconds(
                                      static_cast<int64_t>(done * 1'000'000'000ull / config_.pace));
  if (due > now) {
    sleep_until(due);
  } else if (now - due > TickState::kPaceSlack) {
    t.pace_epoch = now;
    t.pace_base = key_tests_;
  }
  if (done >= (1ull << 32)) {
    t.pace_epoch = due;
    t.pace_base = key_tests_;
  }
}

void Machine::tick() {
  TickState& t = ticks_;
  const Clock::time_point now = Clock::now();
  if (!t.started) {
    t.started = true;
    t.last = t.quiet_since = t.pace_epoch = now;
    t.next_frame = now + TickState::kFramePeriod;
    t.pace_base = key_tests_;
  }
  const bool sleepy = t.idle && frontend_ && frontend_->watched();

  // Adapt the countdown to the work done since the previous tick.
  const Clock::duration spent = now - t.last;
  const Clock::duration aim = sleepy ? TickState::kIdleSpan : TickState::kBusySpan;
  if (spent < aim / 2 && t.interval < TickState::kMaxInterval) t.interval *= 2;
  else if (spent > aim * 2 && t.interval > 1) t.interval /= 2;

  bool slept = false;
  if (frontend_) {
    if (now >= t.next_frame) show_frame(now);
    // Idle: nothing drawn and no input for a while.
    const uint64_t input = keyboard.pushed() + mouse_driver.host_events();
    if (video_written_ || input != t.input_seen) {
      t.quiet_since = now;
      t.idle = false;
    } else if (now - t.quiet_since >= TickState::kIdleAfter) {
      t.idle = true;
    }
    t.input_seen = input;
    if (t.idle && frontend_->watched()) {
      sleep_until(now + TickState::kIdleSleep);
      slept = true;
    }
  }
  frame_written_ = frame_written_ || video_written_;
  video_written_ = false;

  uint32_t interval = t.interval;
  if (config_.pace > 0) {
    keep_pace(now);
    slept = true;
    // Check the pace about two hundred times a second of key tests.
    interval = std::min(interval, std::max<uint32_t>(1, config_.pace / 200));
  }
  clock_.ticked(interval);
  t.last = slept ? Clock::now() : now;
}

void Machine::look() {
  clock_.look([this] { frontend_->input_poll(*this); }, [this] { tick(); });
}

bool Machine::wait_key() {
  while (keyboard.empty()) {
    if (!frontend_) return false;
    const Clock::time_point now = Clock::now();
    if (!ticks_.started) {
      tick();
      continue;
    }
    if (now >= ticks_.next_frame) {
      show_frame(now);
      continue;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(ticks_.next_frame - now);
    const int timeout_ms = static_cast<int>(std::clamp<int64_t>(left.count(), 1, 1000));
    if (!frontend_->wait_input(*this, timeout_ms)) return false;
  }
  // A key ends any idle spell.
  ticks_.quiet_since = Clock::now();
  ticks_.idle = false;
  return true;
}

}  // namespace pcv
