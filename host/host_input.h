// Host input on its way into the machine: keys, pointer moves and button changes in
// the order the host saw them, delivered as the machine can take them and recorded as
// they go in. The live frontends (the window, the page) feed it; it knows nothing of
// either.
#pragma once

#include <cstdint>
#include <vector>

#include "host/recorder.h"
#include "pc/virtual/bios/keyboard.h"
#include "pc/virtual/machine/machine.h"

namespace host {

class HostInput {
 public:
  explicit HostInput(Recorder* recorder = nullptr);

  void key(pcv::Key k);
  void move(int x, int y);     // screen pixels of the displayed picture
  void buttons(uint8_t held);  // pcv::MouseButton bits
  // A host action in the input's order (a screenshot, say): delivery stops at it and
  // hands its code back, so that it happens between the inputs around it.
  void action(uint8_t code);
  bool empty() const { return queue_.empty(); }

  // Moves what the machine can take now into it, in order, and records it as
  // received at `at`. A key that finds the keyboard queue full is dropped, as a PC's
  // BIOS drops it. A button released in the same delivery that pressed it waits, with
  // what follows, for the next delivery, so that a program that polls the button
  // state sees every click. Returns the code of the action it stopped at (taken off
  // the queue), or -1.
  int deliver(pcv::Machine& m, InputTime at);
  // Keys dropped so far because the keyboard queue was full.
  uint64_t dropped_keys() const { return dropped_; }

 private:
  struct Input {
    enum class Kind : uint8_t { key, move, buttons, action } kind;
    pcv::Key key{};
    int x = 0, y = 0;
    uint8_t held = 0;  // buttons: the bits held; action: its code
  };

  Recorder* recorder_;
  std::vector<Input> queue_;
  int moved_x_ = -1, moved_y_ = -1;  // pointer as last delivered
  uint64_t dropped_ = 0;
};

}  // namespace host
