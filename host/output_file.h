// A file written whole or not at all. Into a new file beside the target, renamed over
// it once complete: a failed write leaves the target as it was and removes only the
// file made here. A target that is no regular file (a device, a pipe) is written in
// place and never removed or replaced; a pipe's writes wait for its reader as long as
// the session goes on, and give way half a second after a signal.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class OutputFile {
 public:
  // Throws std::runtime_error "PATH: reason" when the file cannot be made.
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // without commit(): the new file goes again
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return fp_; }
  // Writes all n bytes; false (the reason kept for commit) when they could not be.
  bool write(const void* data, size_t n);
  // Marks the writing failed, for this reason, unless it failed before.
  void fail(const std::string& why);
  // Closes the file and puts it in place; throws std::runtime_error "PATH: reason"
  // when any of it failed, and then the new file is gone.
  void commit();

  // What the stream's own writes to a file that is no regular file keep.
  struct InPlace {
    int fd = -1;
    bool gave_way = false;  // its reader stopped reading, and a signal came
  };

 private:
  void discard();

  std::string path_;  // as given, for messages
  std::string target_;
  std::string temp_;  // empty: written in place
  std::FILE* fp_ = nullptr;
  std::string failed_;  // why the writing failed
  InPlace in_place_;
};

}  // namespace host
