// The poll clock's aim: the next input poll to look at.
#include "pc/virtual/machine/poll_clock.h"

#include <algorithm>

namespace pcv {

void PollClock::set_alarm(uint64_t count) {
  alarm_ = count;
  aim();
}

void PollClock::ticked(uint32_t interval) {
  tick_at_ = polls() + interval;
  aim();
}

// The earlier of the alarm and the tick, but at least the next poll: an alarm already
// passed is heard at every poll from now on.
void PollClock::aim() {
  const uint64_t polls = this->polls();
  const uint64_t at = std::min(alarm_, tick_at_);
  left_ = at > polls ? at - polls : 1;
  next_ = polls + left_;
}

}  // namespace pcv
