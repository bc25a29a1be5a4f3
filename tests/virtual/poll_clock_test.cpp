// The poll clock: which polls the frontend hears and which ones tick, for alarms,
// tick intervals and runs of input and other polls. A fault here (a poll that does not
// aim the clock again, a tick one poll early) shows elsewhere only as a run that never
// ends, or in the tests one that spends its budget; here each row is a few polls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/virtual/machine/poll_clock.h"

namespace pcv {
namespace {

constexpr uint64_t kNone = UINT64_MAX;
// What a frontend does to its alarm when it hears a poll or sees a tick: n >= 0 sets it
// n polls on from the count then; or these.
constexpr int64_t kLeave = -1;  // leaves it as it is
constexpr int64_t kOff = -2;    // sets none

struct Row {
  const char* what;
  uint64_t alarm;      // set before the first poll (kNone: none)
  uint32_t interval;   // every tick sets the next this many input polls on
  int64_t rearm;       // after hearing
  int64_t tick_alarm;  // at a tick, before the clock hears of it
  const char* polls;   // 'i' an input poll, 'o' another poll (console I/O)
  // What the polls met, in order: "h<n>" the frontend heard the n-th poll of `polls`
  // (counting from 1), "t<n>" the n-th poll ticked.
  const char* expected;
};

const Row kRows[] = {
    {"a fresh clock ticks at the first poll, then every interval", kNone, 4, kOff, kLeave,
     "iiiiiiiii", "t1 t5 t9"},
    {"an interval of one ticks at every poll", kNone, 1, kOff, kLeave, "iiii", "t1 t2 t3 t4"},
    {"other polls bring the tick nearer", kNone, 4, kOff, kLeave, "iioiiiii", "t1 t5"},
    {"other polls alone reach the tick", kNone, 3, kOff, kLeave, "ioooiii", "t1 t4 t7"},
    {"an other poll ticks at a fresh clock", kNone, 2, kOff, kLeave, "oiioi", "t1 t3 t5"},
    {"a new frontend hears the first poll, before its tick", 0, 100, kOff, kLeave, "iiii", "h1 t1"},
    {"an alarm three polls on, again and again", 0, 100, 3, kLeave, "iiiiiiii", "h1 t1 h4 h7"},
    {"an alarm left in the past hears every poll", 0, 2, kLeave, kLeave, "iiii",
     "h1 t1 h2 h3 t3 h4"},
    {"an alarm and a tick at one poll: heard first", 5, 4, kOff, kLeave, "iiiiiii", "t1 h5 t5"},
    {"other polls do not count towards the alarm", 3, 100, kOff, kLeave, "ioioi", "t1 h5"},
    {"a far alarm does not delay the ticks", 1000, 4, kOff, kLeave, "iiiiiiiiii", "t1 t5 t9"},
    {"an alarm between ticks", 3, 4, kOff, kLeave, "iiiiii", "t1 h3 t5"},
    {"a tick sets the alarm to the next poll", kNone, 3, kOff, 1, "iiiiiii", "t1 h2 t4 h5 t7"},
    {"an other poll's tick sets the alarm", kNone, 3, kOff, 1, "ioioi", "t1 h3 t4 h5"},
    {"a tick sets the alarm to its own poll: heard from the next on", kNone, 4, kOff, 0,
     "iiii", "t1 h2"},
    {"hearing the alarm moves it past the tick", 0, 2, 5, kLeave, "iiiiii", "h1 t1 t3 t5 h6"},
};

std::string run(const Row& row) {
  PollClock clock;
  if (row.alarm != kNone) clock.set_alarm(row.alarm);
  std::string met;
  uint64_t inputs = 0;
  int at = 0;  // the poll of the row being made, from 1
  auto note = [&](char what) {
    if (!met.empty()) met += ' ';
    met += what + std::to_string(at);
  };
  auto set = [&](int64_t how) {
    if (how >= 0) clock.set_alarm(clock.polls() + static_cast<uint64_t>(how));
    if (how == kOff) clock.set_alarm(kNone);
  };
  auto hear = [&] {
    note('h');
    EXPECT_EQ(clock.polls(), inputs) << "heard at poll " << at;
    set(row.rearm);
  };
  auto tick = [&] {
    note('t');
    set(row.tick_alarm);
    clock.ticked(row.interval);
  };
  for (const char* p = row.polls; *p != '\0'; ++p) {
    ++at;
    if (*p == 'i') {
      ++inputs;
      if (clock.count()) clock.look(hear, tick);
    } else {
      clock.other_poll(tick);
    }
    EXPECT_EQ(clock.polls(), inputs) << "after poll " << at;
    EXPECT_GE(clock.polls_to_tick(), 1u) << "after poll " << at;
  }
  return met;
}

TEST(PollClock, HearsAndTicksAtThePollsItShould) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(run(row), row.expected) << "polls " << row.polls;
  }
}

// A long run at a busy interval: the count goes on (it is what scripts wait in), the
// alarm far off costs no look, and ticks keep their spacing to the poll.
TEST(PollClock, CountsALongRunBetweenLooks) {
  PollClock clock;
  constexpr uint32_t kInterval = 1u << 16;
  clock.set_alarm(3 * uint64_t{kInterval} + 7);
  uint64_t ticks = 0, heard = 0;
  for (uint64_t i = 1; i <= 4 * uint64_t{kInterval}; ++i) {
    if (clock.count())
      clock.look(
          [&] {
            ++heard;
            clock.set_alarm(kNone);
          },
          [&] {
                   EXPECT_EQ(clock.polls(), 1 + ticks * kInterval);
                   ++ticks;
                   clock.ticked(kInterval);
                 });
  }
  EXPECT_EQ(clock.polls(), 4 * uint64_t{kInterval});
  EXPECT_EQ(ticks, 4u);
  EXPECT_EQ(heard, 1u);
}

}  // namespace
}  // namespace pcv
