// The machine's ticks: what Machine::poll keeps between clock reads. A tick shows a
// frame about 60 times a second, lets a waiting program sleep, and holds key tests to
// the configured pace. Only a countdown runs per poll; the clock is read when it runs
// out, and the countdown is adapted so that this happens about every half millisecond
// of the program's work (more often while it only waits).
#pragma once

#include <chrono>
#include <cstdint>

namespace pcv {

struct TickState {
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kFramePeriod = std::chrono::microseconds(16667);
  // Work between clock reads the countdown aims at, busy and idle.
  static constexpr Clock::duration kBusySpan = std::chrono::microseconds(500);
  static constexpr Clock::duration kIdleSpan = std::chrono::microseconds(10);
  // Quiet (no video write, no input) for this long makes the program idle; an idle
  // tick sleeps kIdleSleep.
  static constexpr Clock::duration kIdleAfter = std::chrono::milliseconds(30);
  static constexpr Clock::duration kIdleSleep = std::chrono::milliseconds(4);
  // Pace: a schedule that falls this far behind (the program blocked, say) restarts
  // rather than letting the key tests catch up in a burst.
  static constexpr Clock::duration kPaceSlack = std::chrono::milliseconds(100);
  static constexpr uint32_t kMaxInterval = 1u << 16;

  bool started = false;   // the first tick sets the clocks
  uint32_t interval = 64;  // polls between clock reads
  Clock::time_point last;        // end of the previous tick
  Clock::time_point next_frame;  // when a frame is due
  Clock::time_point quiet_since;
  bool idle = false;
  uint64_t input_seen = 0;  // keys pushed plus mouse events, at the last tick

  Clock::time_point pace_epoch;
  uint64_t pace_base = 0;  // key tests at the epoch
};

}  // namespace pcv
