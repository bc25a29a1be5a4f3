// The BIOS keyboard queue: (scan code, character) pairs, as INT 16h keeps them; and
// the one table that turns key names and characters into such pairs, shared by the
// window and the headless frontends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pcv {

struct Key {
  uint8_t scan = 0;
  uint8_t ch = 0;  // 0 for an extended key (function, cursor, Alt+letter ...)
  bool operator==(const Key&) const = default;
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
  // Keys accepted so far; the machine's idle detection watches it move.
  uint64_t pushed() const { return pushed_; }

 private:
  std::array<Key, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  uint64_t pushed_ = 0;
};

// The key a US keyboard sends for a character: printable ASCII (20h-7Eh, shifted or
// not), and CR or LF (Enter), Tab, BS (Backspace), ESC. Nothing for other characters.
std::optional<Key> key_for_char(char c);

// The key for a name: one printable character ("a", "A", "?"), or one of "Enter",
// "Esc", "Backspace", "Tab", "Space", "F1" to "F12", "Up", "Down", "Left", "Right",
// "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Alt+X" and "Ctrl+X" for a letter X.
// Names are matched without regard to case (single characters exactly); a few common
// aliases ("Return", "Escape", "PageUp", "PageDown", "Insert", "Delete") are taken too.
std::optional<Key> key_by_name(std::string_view name);

}  // namespace pcv
