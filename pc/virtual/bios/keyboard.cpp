/*
 * Keeps a first-in, first-out ring of key presses and turns characters and key names into the scan
 * code and character pairs it holds. The lookups never touch the queue; a caller pushes the key
 * they return. Single characters and the letters of Alt and Ctrl names go through the same
 * scan-code runs, so a key has one scan code however it is asked for.
 */
#include "pc/virtual/bios/keyboard.h"

#include <cctype>

namespace pcv {

// The free slot lies count_ places past the head, wrapped: with head_ 13 and count_ 4 the key goes
// to slot 17 % 15 = 2. A refused key changes nothing, not even pushed_.
bool Keyboard::push(Key k) {
  if (full()) return false;
  keys_[(head_ + count_) % kCapacity] = k;
  ++count_;
  ++pushed_;
  return true;
}

// The count drops without a test, so on an empty queue it would become -1 and mislead empty() and
// push().
Key Keyboard::pop() {
  const Key k = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return k;
}

namespace {

// Runs of keys with consecutive scan codes on a US keyboard, unshifted and shifted.
struct KeyRun {
  uint8_t first_scan;
  std::string_view plain;
  std::string_view shifted;
};
// A scan code is first_scan plus the position in the row, so both rows must list the same keys in
// the same order: 'e' and 'E' are at 2 in the run from 10h, giving 12h.
constexpr KeyRun kRuns[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

constexpr uint8_t kScanSpace = 0x39;

struct NamedKey {
  std::string_view name;
  Key key;
};
constexpr NamedKey kNamed[] = {
    {"Enter", {0x1C, 0x0D}},   {"Return", {0x1C, 0x0D}},  {"Esc", {0x01, 0x1B}},
    {"Escape", {0x01, 0x1B}},  {"Backspace", {0x0E, 0x08}}, {"Tab", {0x0F, 0x09}},
    {"Space", {0x39, 0x20}},   {"F1", {0x3B, 0}},         {"F2", {0x3C, 0}},
    {"F3", {0x3D, 0}},         {"F4", {0x3E, 0}},         {"F5", {0x3F, 0}},
    {"F6", {0x40, 0}},         {"F7", {0x41, 0}},         {"F8", {0x42, 0}},
    {"F9", {0x43, 0}},         {"F10", {0x44, 0}},        {"F11", {0x85, 0}},
    {"F12", {0x86, 0}},        {"Home", {0x47, 0}},       {"Up", {0x48, 0}},
    {"PgUp", {0x49, 0}},       {"PageUp", {0x49, 0}},     {"Left", {0x4B, 0}},
    {"Right", {0x4D, 0}},      {"End", {0x4F, 0}},        {"Down", {0x50, 0}},
    {"PgDn", {0x51, 0}},       {"PageDown", {0x51, 0}},   {"Ins", {0x52, 0}},
    {"Insert", {0x52, 0}},     {"Del", {0x53, 0}},        {"Delete", {0x53, 0}},
};

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower takes only unsigned char values and EOF, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "Alt+X" / "Ctrl+X": the letter's key, when `name` is `prefix` and one letter.
std::optional<Key> letter_after(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 1 || !same_text(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  const unsigned char letter = static_cast<unsigned char>(name.back());
  if (!std::isalpha(letter)) return std::nullopt;
  // Lower case is what key_by_name counts on when it subtracts 'a': "Ctrl+C" finds 'c' (63h, scan
  // 2Eh) and becomes character 3.
  return key_for_char(static_cast<char>(std::tolower(letter)));
}

}  // namespace

std::optional<Key> key_for_char(char c) {
  switch (c) {
    case ' ': return Key{kScanSpace, 0x20};
    case '\r':
    case '\n': return Key{0x1C, 0x0D};
    case '\t': return Key{0x0F, 0x09};
    case '\b': return Key{0x0E, 0x08};
    case '\x1b': return Key{0x01, 0x1B};
    default: break;
  }
  for (const KeyRun& run : kRuns) {
    for (std::string_view row : {run.plain, run.shifted}) {
      if (const size_t i = row.find(c); i != std::string_view::npos)
        return Key{static_cast<uint8_t>(run.first_scan + i), static_cast<uint8_t>(c)};
    }
  }
  return std::nullopt;
}

std::optional<Key> key_by_name(std::string_view name) {
  // Single characters skip the case-blind matching below, so "a" gives 61h and "A" 41h, both with
  // scan code 1Eh.
  if (name.size() == 1) return key_for_char(name[0]);
  for (const NamedKey& n : kNamed) {
    if (same_text(name, n.name)) return n.key;
  }
  if (auto k = letter_after(name, "Alt+")) return Key{k->scan, 0};
  if (auto k = letter_after(name, "Ctrl+")) {
    // Ctrl+A is 1 ... Ctrl+Z is 26.
    return Key{k->scan, static_cast<uint8_t>(k->ch - 'a' + 1)};
  }
  return std::nullopt;
}

}  // namespace pcv
