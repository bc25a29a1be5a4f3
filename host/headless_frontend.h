// The headless frontend: no window; the machine's input comes from a script of
// commands, one a line, timed in input polls (key tests and mouse driver calls, the
// machine's clock of the program's progress), and its actions write PNG screenshots
// and video memory dumps. docs/host.md describes the language.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/options.h"
#include "pc/virtual/bios/keyboard.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/machine.h"

namespace host {

struct Command {
  enum class Op : uint8_t { key, type, mouse, press, release, click, wait, shot, vram, end };
  Op op = Op::wait;
  int line = 0;                // in the script file, from 1
  std::vector<pcv::Key> keys;  // key: one; type: the characters, then Enter
  int x = 0, y = 0;            // mouse, click
  uint8_t button = 0;          // press, release, click: a pcv::MouseButton
  uint64_t count = 0;          // wait: input polls
  std::string path;            // shot, vram
  // type: a line longer than a script holds at once; the rest of its characters come
  // from Script::type_more as they are typed, then Enter.
  bool continued = false;
};

class ScriptInput;

// A check of each command as a script is checked, before anything runs.
using CommandCheck = std::function<void(const Command&)>;

struct Script {
  std::string file;
  std::vector<Command> commands;
  // A `machine` line (a record's header): the machine the input was made on, and
  // which of its options the line names.
  bool has_machine = false;
  pcv::Config machine;
  MachineGiven machine_given;
  // A record (its first line is the recorder's header) ends with its closing line; one
  // without it was cut short, or is older. A record's last line without its line end
  // was cut as it was written.
  bool record = false;
  bool closed = false;
  int unfinished_line = 0;  // a record's last line without its end, left out
  bool any_command = false;

  // The command at `at` (then the next), or null after the last.
  const Command* next(size_t& at);
  bool more(size_t at) const;
  // For a continued `type` (the last command next gave): its next keys, into `keys`
  // (Enter at the end of its line); false once it has given them all.
  bool type_more(std::vector<pcv::Key>& keys);
  bool typing() const { return typing_; }
  // The commands in the script, parsed or to be parsed.
  size_t size() const { return streaming_ ? streamed_count_ : commands.size(); }

 private:
  friend Script parse_script_streamed(std::string text, const std::string& file);
  friend Script load_script(const std::string& path, const CommandCheck& check);
  friend struct ScriptReader;
  // Checks the whole script, each command also by `check`, and leaves it to be parsed
  // again as it runs.
  static Script checked(std::shared_ptr<ScriptInput> input, const std::string& file,
                        const CommandCheck& check);
  void read_ahead() const;
  // Parsed as it runs: the text, and the one command read ahead of the one running
  // (read once the one running needs no more of its line).
  bool streaming_ = false;
  std::shared_ptr<ScriptInput> input_;
  size_t streamed_count_ = 0;
  mutable int streamed_line_ = 0;
  mutable bool ahead_known_ = false;
  mutable bool has_ahead_ = false;
  mutable Command ahead_;
  Command current_;
  bool typing_ = false;  // current_ is a continued type with characters to come
  int typed_cr_ = 0;     // carriage returns held back: a line's last are no input
};

// A malformed script: what() is "FILE:LINE: reason".
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses the whole text before anything runs; throws ScriptError at the first bad line.
Script parse_script(std::string_view text, const std::string& file);
// The same checks, but `commands` stays empty: the commands are parsed again one at a
// time as they run (next), so a script of any length holds one command in memory.
Script parse_script_streamed(std::string text, const std::string& file);

// A replay builds the machine its record names, except where the command line names an
// option itself: that holds, with one warning on standard error naming both.
void take_recorded_machine(const Script& script, Options& o);
// For a record that was cut as it was written, the message that says so; else empty.
std::string cut_record(const Script& script);
// Reads a script file and checks it whole, each command also by `check` (which throws
// ScriptError to refuse it), then leaves it to be parsed again as it runs: a script of
// any length, of lines of any length, in bounded memory. A file that cannot be read is
// a ScriptError too.
Script load_script(const std::string& path, const CommandCheck& check = {});
// Script text as messages show it: bytes that are not printable ASCII as \xNN.
std::string shown_text(std::string_view s);

class HeadlessFrontend : public pcv::Frontend {
 public:
  explicit HeadlessFrontend(Script script) : script_(std::move(script)) {}

  // Installs the frontend on the machine and runs the commands due before the
  // program's first poll.
  void attach(pcv::Machine& m);

  void frame(pcv::Machine& m) override;
  bool wait_input(pcv::Machine& m, int timeout_ms) override;
  void input_poll(pcv::Machine& m) override;
  bool watched() const override { return false; }

  // The run ended at an `end` line, where the recorded session ended.
  bool ended_with_record() const { return ended_with_record_; }
  // Every command has run.
  bool used_up() const { return idle() && !script_.more(next_); }

 private:
  bool idle() const {
    return key_pos_ >= keys_.size() && !script_.typing() && release_ == 0 && !waiting_;
  }
  // Runs commands until one must wait for the program; `blocked` says the program
  // waits for a key, so waits for its progress end at once.
  void advance(pcv::Machine& m, bool blocked);
  void execute(pcv::Machine& m, const Command& c);

  Script script_;
  size_t next_ = 0;
  int line_ = 0;  // the script line of the command last run
  bool ended_with_record_ = false;
  // Keys of the current key or type command not yet in the keyboard queue.
  std::vector<pcv::Key> keys_;
  size_t key_pos_ = 0;
  // Keys wait in a full keyboard queue while the program takes them; once it has
  // taken none for kKeyPatience polls, the waiting key is dropped.
  static constexpr uint64_t kKeyPatience = 1'000'000;
  bool key_stalled_ = false;
  uint64_t key_stalled_at_ = 0;  // poll count when the queue last shrank
  int queued_ = 0;               // keys in the queue then
  // A wait: the poll count at which it ends.
  bool waiting_ = false;
  uint64_t wait_until_ = 0;
  uint64_t stalled_at_ = UINT64_MAX;  // poll count at which a block ended a wait
  // A click's button, released once the mouse has been polled twice more.
  uint8_t release_ = 0;
  uint64_t release_after_ = 0;
  uint8_t held_ = 0;
  // Key tests counted when last looked at, once the script is used up.
  uint64_t exhausted_key_tests_ = 0;
  uint64_t exhausted_polls_ = 0;  // input polls when the script was used up
  // A program that only polls the mouse this long after the script is used up waits
  // for input that will never come (the zoom box does): the run ends then too.
  static constexpr uint64_t kMouseOnlyPolls = 10'000'000;
};

}  // namespace host
