// DOS console services over the BIOS: standard output as a text stream through the
// teletype, raw character output, key input with and without echo, line input, and a
// transcript of everything written. INT 21h functions 01h, 02h, 06h, 07h, 08h and 0Bh
// land here too.
//
// With an ANSI driver configured (Config::ansi), everything written through DOS goes
// through it: ESC [ n A/B/C/D move the cursor, ESC [ r;c H (or f) places it, ESC [ 2J
// clears the screen, ESC [ K the rest of the line, ESC [ ... m sets the attribute the
// following text is written in. Without one, the bytes print as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/pc_types.h"

namespace pcv {

class Machine;

// The screen as the BIOS data area describes it: a text mode or not, and its
// character columns and rows (graphics modes have them too).
struct BiosScreen {
  bool text = true;
  int columns = 80, rows = 25;
};
BiosScreen bios_screen(const Machine& m);

// Where a console transcript goes when it is not kept in memory: a line at a time,
// as the program writes it.
class TranscriptSink {
 public:
  virtual ~TranscriptSink() = default;
  // Bytes as they went out: a whole line with its LF, or a piece of a very long one,
  // or (at the end) the unfinished last line.
  virtual void take(std::string_view bytes) = 0;
};

class DosConsole {
 public:
  void int21(Machine& m, pc::Regs& r, pc::SegRegs& s);

  // Output. write_text translates "\n" to CR LF; write_raw translates nothing.
  void write_text(Machine& m, const char* text, size_t n);
  void write_raw(Machine& m, uint8_t ch);

  // Input. getch blocks (InputExhausted when no key will ever come); an extended key
  // reads as 0, then its scan code. Echo writes the character (not the halves of an
  // extended key) to the console.
  int getch(Machine& m, bool echo);
  bool kbhit(Machine& m);  // a key test: inline, in machine.h
  // Whether a key (or the second half of one) is waiting, without polling.
  bool key_waiting(const Machine& m) const;
  // One line with echo and editing: Backspace erases, Enter ends it (echoed CR LF),
  // characters past size - 1 are refused with a beep; extended and other control keys
  // are ignored. Returns the length, or -1 at end of input (Ctrl+Z at the start of the
  // line, or no input will come while the line is empty). size includes the NUL.
  int getline(Machine& m, char* buf, int size);
  // Whether getline is waiting for its line (the page offers a number field then).
  bool reading_line() const { return reading_line_; }

  // Everything written to the console, as the bytes went out; with a sink, only the
  // line not yet handed to it.
  const std::string& transcript() const { return transcript_; }
  // From now on the transcript goes to `sink` (nullptr: kept whole here again), so a
  // session of any length keeps one line of it in memory.
  void stream_transcript(TranscriptSink* sink);
  // Hands the unfinished line to the sink.
  void flush_transcript();
  // The ANSI driver's current attribute.
  uint8_t ansi_attribute() const { return attr_; }

 private:
  void out(Machine& m, uint8_t ch);  // through the ANSI driver when there is one
  void teletype(Machine& m, uint8_t ch);
  void ansi(Machine& m, uint8_t ch);
  void ansi_command(Machine& m, uint8_t final);
  int next_key(Machine& m, bool& exhausted);

  std::string transcript_;
  TranscriptSink* sink_ = nullptr;
  static constexpr size_t kPiece = 4096;  // a longer line goes to the sink in pieces
  // The second half of an extended key, its scan code plus 1 (0: none), so that the
  // key test asks it and the queue in one test.
  int pending_ = 0;
  bool reading_line_ = false;

  enum class Ansi : uint8_t { text, escape, csi };
  static constexpr int kMaxParams = 8;
  Ansi state_ = Ansi::text;
  std::array<uint16_t, kMaxParams> params_{};
  int param_count_ = 0;
  uint8_t attr_ = 0x07;
};

}  // namespace pcv
