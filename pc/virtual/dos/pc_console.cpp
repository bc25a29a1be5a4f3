// The PC interface's console calls on the virtual PC: the machine's DOS console.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/pc.h"

namespace pc {

void con_write(const char* text, size_t length) {
  pcv::Machine& m = pcv::machine();
  m.console.write_text(m, text, length);
}

void con_puts(const char* text) { con_write(text, std::strlen(text)); }

int con_printf(const char* format, ...) {
  char local[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return n;
  }
  if (static_cast<size_t>(n) < sizeof local) {
    va_end(again);
    con_write(local, static_cast<size_t>(n));
    return n;
  }
  // Longer than a screen's worth: format again into a buffer of the full size.
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  con_write(big.data(), static_cast<size_t>(n));
  return n;
}

int con_getch() {
  pcv::Machine& m = pcv::machine();
  return m.console.getch(m, false);
}

int con_getline(char* buf, int size) {
  pcv::Machine& m = pcv::machine();
  return m.console.getline(m, buf, size);
}

}  // namespace pc
