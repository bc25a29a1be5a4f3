// The console of the PC interface over DOS, as a C run-time library gives it: standard
// output as a text stream through the file handle (so that it can be redirected), keys
// through the console input functions, and line input with echo and editing that
// behaves as the virtual PC's does.
#include <cstdarg>
#include <cstring>
#include <initializer_list>

#include "pc/pc.h"
#include "runtime/runtime.h"

namespace pc {

namespace {

constexpr uint8_t kBs = 0x08, kBel = 0x07, kLf = 0x0A, kCr = 0x0D, kCtrlZ = 0x1A;

uint16_t dos_call(uint8_t function, uint16_t dx = 0, uint16_t bx = 0, uint16_t cx = 0) {
  Regs r;
  r.ah() = function;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  int86(0x21, r, r);
  return r.ax;
}

void write_raw(const char* bytes, size_t n) {
  constexpr uint16_t kStdout = 1;
  dos_call(0x40, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes)), kStdout,
      static_cast<uint16_t>(n));
}

void echo(uint8_t ch) { dos_call(0x02, ch); }

void emit(void*, const char* text, size_t length) { con_write(text, length); }

}  // namespace

void con_write(const char* text, size_t length) {
  // Line ends become CR LF on the way, a buffer at a time.
  char buf[128];
  size_t used = 0;
  for (size_t i = 0; i < length; ++i) {
    if (used + 2 > sizeof buf) {
      write_raw(buf, used);
      used = 0;
    }
    if (text[i] == '\n') buf[used++] = static_cast<char>(kCr);
    buf[used++] = text[i];
  }
  if (used != 0) write_raw(buf, used);
}

void con_puts(const char* text) { con_write(text, std::strlen(text)); }

int con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = runtime::format(emit, nullptr, format, args);
  va_end(args);
  return n;
}

// Function 07h: no echo, and no Ctrl+C check, so that the program itself decides what
// a key means. DOS hands an extended key over as 0 and then its scan code.
int con_getch() { return static_cast<uint8_t>(dos_call(0x07)); }

int con_kbhit() { return static_cast<uint8_t>(dos_call(0x0B)) != 0 ? 1 : 0; }

int con_getline(char* buf, int size) {
  if (buf == nullptr || size <= 0) return -1;
  int length = 0;
  for (;;) {
    const auto ch = static_cast<uint8_t>(con_getch());
    if (ch == 0x00) {  // an extended key edits nothing: its scan code goes too
      con_getch();
      continue;
    }
    if (ch == kCr) {
      echo(kCr);
      echo(kLf);
      buf[length] = '\0';
      return length;
    }
    if (ch == kBs) {
      if (length > 0) {
        --length;
        echo(kBs);
        echo(' ');
        echo(kBs);
      }
      continue;
    }
    if (ch == kCtrlZ && length == 0) {
      for (uint8_t e : {static_cast<uint8_t>('^'), static_cast<uint8_t>('Z'), kCr, kLf}) echo(e);
      return -1;
    }
    if (ch < 0x20 && ch != '\t') continue;
    if (length >= size - 1) {
      echo(kBel);  // the buffer is full: refused
      continue;
    }
    buf[length++] = static_cast<char>(ch);
    echo(ch);
  }
}

}  // namespace pc
