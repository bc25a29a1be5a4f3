// The BIOS keyboard queue: (scan code, character) pairs, as INT 16h keeps them.
#pragma once

#include <array>
#include <cstdint>

namespace pcv {

struct Key {
  uint8_t scan = 0;
  uint8_t ch = 0;  // 0 for an extended key (function, cursor, Alt+letter ...)
};

class Keyboard {
 public:
  static constexpr int kCapacity = 15;  // as the BIOS buffer holds

  // False when the queue is full: the key is refused (the BIOS would beep).
  bool push(Key k);
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kCapacity; }
  int size() const { return count_; }
  Key peek() const { return keys_[head_]; }  // only when not empty
  Key pop();                                 // only when not empty
  void clear() { head_ = count_ = 0; }

 private:
  std::array<Key, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace pcv
