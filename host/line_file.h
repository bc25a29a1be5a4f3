// A file written as a session goes, a whole line at a time, straight to the system:
// whatever ends the process, the file holds every line finished before, and no line
// in part. Records and transcripts are written so.
#pragma once

#include <string>
#include <string_view>

namespace host {

class LineFile {
 public:
  // Creates the file, or opens it to be emptied at the first write; throws
  // std::runtime_error "PATH: cannot create the WHAT: reason".
  LineFile(const std::string& path, const std::string& what);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Writes the bytes at once (a line with its end). After a failure nothing more is
  // written: the first failure is what close() reports.
  void write(std::string_view bytes);
  // The session never started: a file made here is removed, another left as it was.
  void discard();
  // Throws what close() would for a failed write, and leaves the file open.
  void check() const;
  // Closes the file; throws std::runtime_error "PATH: the WHAT could not be written:
  // reason" when a write or the close failed.
  void close();

 private:
  std::string path_, what_;
  void start();

  int fd_ = -1;
  int error_ = 0;
  bool created_ = false, started_ = false;
};

}  // namespace host
