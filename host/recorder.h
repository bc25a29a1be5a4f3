// Records every input the machine receives from the window, with the input-poll count
// at which it arrived, as a headless script: `--headless FILE` then replays the run.
// Each line is written as it is made, so a record is whole up to wherever the process
// stopped; a finished one ends with kRecordEnd.
#pragma once

#include <cstdint>
#include <string>

#include "host/line_file.h"
#include "pc/virtual/bios/keyboard.h"
#include "pc/virtual/machine/config.h"

namespace host {

// The first line of every record: what tells a record from a script written by hand.
inline constexpr const char* kRecordHeader = "# map-explorer input record: replay with --headless";
// The last line of every finished record (records made before it have none).
inline constexpr const char* kRecordEnd = "# end of record";

// When an input arrived: at the program's input poll number `polls`, or, `blocked`,
// while the program waited for a key after its poll `polls`.
struct InputTime {
  uint64_t polls = 0;
  bool blocked = false;
};

class Recorder {
 public:
  // Throws std::runtime_error naming the file when it cannot be created, or when
  // another program writes it. The header names the machine the input is made on, so
  // that a replay builds the same one.
  Recorder(const std::string& path, const pcv::Config& machine);

  // The session starts: the header goes out (a file that was there is emptied only
  // now, so a session that never starts leaves it as it was). The first line written
  // starts it too.
  void start();
  void key(InputTime t, pcv::Key k);
  void mouse(InputTime t, int x, int y);
  void press(InputTime t, uint8_t button);
  void release(InputTime t, uint8_t button);
  // A host screenshot, as a comment at its place: a replay can be given a `shot`
  // there to take the same picture (`as_shown`: the window's picture, not the screen's).
  void screenshot(InputTime t, const std::string& file, bool as_shown = false);
  // Throws std::runtime_error with the reason when a line could not be written (the
  // record so far is on disk already: every line goes out as it is made).
  void flush() const { out_.check(); }
  // Nothing was recorded: a record file made here goes again.
  void discard() { out_.discard(); }
  // The session ended after `polls` input polls: `interrupted` (the window closed,
  // a signal) while the program ran, the wait to there and an `end` line; then the
  // closing line. Throws std::runtime_error with the reason when the record could not
  // be written. Only the first call writes.
  void finish(uint64_t polls, bool interrupted);

 private:
  // The wait that brings a replay from the last input to this one.
  void at(InputTime t);
  void line(const std::string& text);

  LineFile out_;  // every line goes out as it is made
  std::string header_;  // until the session starts
  bool finished_ = false;
  uint64_t last_ = 0;  // script time of the last input
  bool last_blocked_ = false;
};

// The script word for a key (a character or a key name), empty when it has none.
std::string script_key_word(pcv::Key k);

}  // namespace host
