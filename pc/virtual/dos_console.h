// DOS console services over the BIOS: standard output as a text stream through the
// teletype, raw character output, key input with and without echo, line input, and a
// transcript of everything written. INT 21h functions 01h and 02h land here too.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc_types.h"

namespace pcv {

class Machine;

class DosConsole {
 public:
  void int21(Machine& m, pc::Regs& r, pc::SegRegs& s);

  // Output. write_text translates "\n" to CR LF; write_raw translates nothing.
  void write_text(Machine& m, const char* text, size_t n);
  void write_raw(Machine& m, uint8_t ch);

  // Input. getch blocks; an extended key reads as 0, then its scan code.
  int getch(Machine& m, bool echo);
  bool kbhit(Machine& m);
  // Returns the length, or -1 at end of input. size includes the terminating NUL.
  int getline(Machine& m, char* buf, int size);

  // Everything written to the console, as the bytes went out.
  const std::string& transcript() const { return transcript_; }

 private:
  std::string transcript_;
  int pending_scan_ = -1;  // second half of an extended key
};

}  // namespace pcv
