// The console transcript of a session, streamed: to its file (when one is asked for)
// a line at a time as the program writes it, and the last few lines kept for the
// message a window shows when the program ends by itself.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_file.h"
#include "pc/virtual/dos_console.h"

namespace host {

class TranscriptWriter : public pcv::TranscriptSink {
 public:
  // `path` empty: no file, the last lines only. Throws std::runtime_error with the
  // reason when the file cannot be created.
  explicit TranscriptWriter(const std::string& path);

  void take(std::string_view bytes) override;
  // The last non-blank lines, at most `n`, without their line ends and trailing blanks.
  std::vector<std::string> last_lines(size_t n) const;
  // Closes the file; throws std::runtime_error with the reason when it could not be
  // written.
  void finish();
  // The session never started: a file made here goes again.
  void discard() {
    if (file_) file_->discard();
  }

 private:
  static constexpr size_t kKept = 5;
  std::unique_ptr<LineFile> file_;
  std::string line_;  // the line being taken
  std::deque<std::string> last_;
};

}  // namespace host
