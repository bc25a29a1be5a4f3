// What a test's run of the machine may spend: input polls and frames. A test frontend
// that checks them at each call it gets turns a fault of the machine's poll clock (an
// alarm that is never heard, ticks that stop) into a failed test, not a run that never
// ends: the polls are checked at every frame and at the alarm, which the budget keeps
// no later than its last poll, so while either the ticks or the alarm still come the
// run ends; the frames bound a program that polls slowly.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"

namespace testsupport {

// Thrown from a frontend's call when the run has spent its budget; it ends the program
// and, uncaught, fails the test with its message.
struct BudgetSpent : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RunBudget {
 public:
  // Far above what any test's run takes (the most, a headless script's ten million
  // polls after its end and a few million before), and reached in well under the
  // test's own time limit: frames come about 60 a second, so that is two minutes.
  static constexpr uint64_t kPolls = 500'000'000;
  static constexpr uint64_t kFrames = 60 * 120;

  explicit RunBudget(uint64_t polls = kPolls, uint64_t frames = kFrames)
      : polls_(polls), frames_left_(frames), frames_(frames) {}

  // At an input poll the frontend hears, a blocked read or a frame.
  void check(const pcv::Machine& m) const {
    if (m.input_polls() >= polls_)
      throw BudgetSpent("the run took " + std::to_string(polls_) +
                        " input polls and did not end (did its frontend miss a call?)");
  }
  // After the frontend set its alarm: no later than the last poll of the budget, so
  // that the frontend hears that one.
  void cap(pcv::Machine& m) const {
    if (m.poll_alarm() > polls_) m.set_poll_alarm(polls_);
  }
  // At a frame: the polls, then the frames.
  void frame(const pcv::Machine& m) {
    check(m);
    if (frames_left_-- == 0)
      throw BudgetSpent("the run showed " + std::to_string(frames_) + " frames in " +
                        std::to_string(m.input_polls()) +
                        " input polls and did not end (did its frontend miss a call?)");
  }

 private:
  uint64_t polls_;
  uint64_t frames_left_;
  uint64_t frames_;
};

// Holds the machine's frontend to a budget: stands in its place, checks each call and
// passes it on. The frontend keeps its alarm; the budget only brings it nearer.
class Budgeted : public pcv::Frontend {
 public:
  explicit Budgeted(pcv::Machine& m, RunBudget budget = RunBudget{})
      : inner_(*m.frontend()), budget_(budget) {
    const uint64_t alarm = m.poll_alarm();
    m.set_frontend(this);
    m.set_poll_alarm(alarm);
    budget_.cap(m);
  }
  Budgeted(const Budgeted&) = delete;
  Budgeted& operator=(const Budgeted&) = delete;

  void frame(pcv::Machine& m) override {
    budget_.frame(m);
    inner_.frame(m);
    budget_.cap(m);
  }
  bool wait_input(pcv::Machine& m, int timeout_ms) override {
    budget_.check(m);
    const bool more = inner_.wait_input(m, timeout_ms);
    budget_.cap(m);
    return more;
  }
  void input_poll(pcv::Machine& m) override {
    budget_.check(m);
    inner_.input_poll(m);
    budget_.cap(m);
  }
  bool watched() const override { return inner_.watched(); }
  void sleep_until(std::chrono::steady_clock::time_point t) override { inner_.sleep_until(t); }

 private:
  pcv::Frontend& inner_;
  RunBudget budget_;
};

}  // namespace testsupport
