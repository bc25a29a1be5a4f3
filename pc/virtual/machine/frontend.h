// What the machine asks of its frontend (the window, a headless script, the page).
// Called only from the machine's ticks, about 60 times a second, never per port or
// memory access.
#pragma once

#include <chrono>
#include <thread>

namespace pcv {

class Machine;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // A frame is due: show the machine's screen and move pending host input into the
  // machine (keyboard queue, mouse state).
  virtual void frame(Machine& m) = 0;

  // The program blocks for input (a key read with nothing queued). Wait for host
  // input up to `timeout_ms` and move it in. Returns false when no input will ever
  // come (a headless script used up): the machine then ends the run.
  virtual bool wait_input(Machine& m, int timeout_ms) = 0;

  // The machine has counted one more input poll (key test or mouse call); headless
  // scripts count their waits in these. Called on every input poll once
  // m.input_polls() has reached m.poll_alarm() (0 when the frontend is installed): a
  // frontend sets the alarm to the next count it cares about (UINT64_MAX: none), so
  // the polls in between cost it nothing. By default the first call sets it to none.
  virtual void input_poll(Machine& m);

  // Whether someone watches in real time. A scripted frontend says no: a program
  // that only polls then never idles into sleep, so a script runs as fast as it can.
  virtual bool watched() const { return true; }

  // The machine has nothing to do until `t` (an idle program, or one held to its
  // pace). A frontend whose thread must go back to its host meanwhile (a browser
  // page's) gives it back here.
  virtual void sleep_until(std::chrono::steady_clock::time_point t) {
    std::this_thread::sleep_until(t);
  }
};

}  // namespace pcv
