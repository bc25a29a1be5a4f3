// The console transcript of a session, streamed: to its file (when one is asked for)
// a line at a time as the program writes it, and the last few lines kept for the
// message a window shows when the program ends by itself.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_file.h"
#include "pc/virtual/dos/dos_console.h"

namespace host {

// 64-bit FNV-1a: `h` (kFnvStart to begin) carried on over `bytes`.
inline constexpr uint64_t kFnvStart = 0xcbf29ce484222325;
inline uint64_t fnv1a(uint64_t h, std::string_view bytes) {
  for (const char ch : bytes) h = (h ^ static_cast<uint8_t>(ch)) * 0x100000001b3;
  return h;
}

// One console line as a screen shows it (see TranscriptWriter::shown_lines).
std::string as_shown(std::string_view line);

class TranscriptWriter : public pcv::TranscriptSink {
 public:
  // `path` empty: no file, the last lines only. Throws std::runtime_error with the
  // reason when the file cannot be created.
  explicit TranscriptWriter(const std::string& path);

  void take(std::string_view bytes) override;
  // The last non-blank lines, at most `n`, without their line ends and trailing blanks.
  std::vector<std::string> last_lines(size_t n) const;
  // The same lines as a screen shows them: backspaces, carriage returns, tabs and
  // cursor moves forward applied, other control bytes and escape sequences left out.
  std::vector<std::string> shown_lines(size_t n) const;
  // The whole transcript's length and 64-bit FNV-1a digest, to compare with another
  // run's without keeping it.
  uint64_t size() const { return size_; }
  uint64_t digest() const { return digest_; }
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
  uint64_t size_ = 0;
  uint64_t digest_ = kFnvStart;
};

}  // namespace host
