// Pinned digests: values recorded from the code as it was, which later code must give
// again. A pin prints as the tables write it (0x0123456789ABCDEFull), so that a failure
// shows the value in the form stored. When a change is meant to change what a pinned
// test sees (a new map changes the menu's text, for one), `scripts/print-pins.sh` runs
// the pinned tests with MAPX_PRINT_PINS naming a file, and each appends its table as the
// code now makes it, ready to paste over the old one.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

namespace testsupport {

inline std::string pin_text(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIX64 "ull", value);
  return text;
}

// A digest compared with its pin: printed in the pin's own form.
struct Pin {
  uint64_t value;
  bool operator==(const Pin&) const = default;
};
inline void PrintTo(const Pin& p, std::ostream* os) { *os << pin_text(p.value); }

// Appends `text` to the file MAPX_PRINT_PINS names, if it names one.
inline void print_pins(const std::string& text) {
  const char* path = std::getenv("MAPX_PRINT_PINS");
  if (path == nullptr || *path == '\0') return;
  std::ofstream(path, std::ios::app) << text;
}

}  // namespace testsupport
