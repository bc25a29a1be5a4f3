// The machine's poll clock: one count of input polls (key tests and mouse driver calls),
// the program's progress that headless scripts count their waits in, against one next
// point to look: the earlier of the frontend's alarm and the next tick. Between looks an
// input poll costs one decrement and one test, as the plotting loop makes two a point.
#pragma once

#include <cstdint>

namespace pcv {

class PollClock {
 public:
  // Input polls counted so far.
  uint64_t polls() const { return next_ - left_; }

  // Counts one input poll: true when it is the one to look at, and look() is then due.
  [[gnu::always_inline]] bool count() { return --left_ == 0; }

  // At the poll to look at: `hear` when the alarm has come (it may set another), then
  // `tick` when the tick has come (it calls ticked()); then the clock aims at the next.
  template <class Hear, class Tick>
  void look(Hear&& hear, Tick&& tick) {
    if (polls() >= alarm_) hear();
    if (polls() >= tick_at_) tick();
    aim();
  }

  // A poll that is not an input poll (console I/O): it brings the tick one poll nearer,
  // and `tick` is called instead at the poll the tick falls on.
  template <class Tick>
  void other_poll(Tick&& tick) {
    if (tick_at_ - polls() <= 1)
      tick();
    else
      --tick_at_;
    aim();
  }

  // The frontend's alarm: from that count of input polls on, every input poll is looked
  // at and heard (UINT64_MAX: none).
  uint64_t alarm() const { return alarm_; }
  void set_alarm(uint64_t count);

  // A tick has run: the next one falls `interval` (at least 1) input polls on.
  void ticked(uint32_t interval);

  // Input polls left until the tick, each other poll taken as one of them.
  uint64_t polls_to_tick() const { return tick_at_ - polls(); }

 private:
  void aim();

  // The count of input polls to look at next, and the polls left to it: 0 only while
  // that poll is looked at, so that polls() is their difference.
  uint64_t next_ = 1;
  uint64_t left_ = 1;
  uint64_t alarm_ = UINT64_MAX;
  // The count of input polls the next tick falls on; other polls move it nearer.
  uint64_t tick_at_ = 1;
};

}  // namespace pcv
