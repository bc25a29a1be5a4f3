// A script's text read forwards a line at a time, from memory (the page's link) or from
// a file, holding at most a bounded part of a line: so a script of any length and any
// line length is checked, and then run, in bounded memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class ScriptInput {
 public:
  // The part of a line held at once; a longer line's rest is read with rest().
  static constexpr size_t kHeld = 64 * 1024;

  explicit ScriptInput(std::string text);
  // A file; throws ScriptError "PATH: cannot read the script: reason". One that cannot
  // be read twice (a pipe) is read into memory whole.
  static std::shared_ptr<ScriptInput> open(const std::string& path);
  ~ScriptInput();
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  // Back to the start: the run reads what the check read.
  void rewind();
  // The next line, without its line end, up to kHeld bytes of it; false at the end of
  // the text. `more`: the line goes on (read its rest before the next line).
  bool line(std::string& head, bool& more);
  // Up to `n` more bytes of the current line; empty at its end.
  std::string_view rest(size_t n);
  // Reads the current line's rest; whether it was all blanks (space, tab, CR).
  bool skip_rest();
  // Whether the current line, read to its end, ended with a line end.
  bool ended() const { return ended_; }
  // The current line's length so far.
  uint64_t length() const { return length_; }

 private:
  ScriptInput() = default;
  int get();  // the next byte of the text, or EOF
  void check_read() const;

  std::string path_;
  std::FILE* file_ = nullptr;  // null: the text is in memory
  std::string text_;
  size_t at_ = 0;
  bool in_line_ = false;  // the current line has more to read
  bool ended_ = false;
  uint64_t length_ = 0;
  std::string chunk_;
};

}  // namespace host
