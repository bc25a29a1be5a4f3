#include "host/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/file_identity.h"
#include "host/signals.h"

namespace host {

LineFile::LineFile(const std::string& path, const std::string& what) : path_(path), what_(what) {
  // Made here, or opened as it is: emptied only once the session writes to it, so a
  // session that never starts leaves a file it did not make untouched. Every line goes
  // to the file's end: one emptied by another program meanwhile takes the next lines
  // at its start, with no gap of zero bytes before them.
  // A pipe is never waited for: one nobody reads is refused.
  fd_ = open_output(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = open_output(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error(path + ": cannot create the " + what + ": " + open_reason(errno));
  // One writer at a time: a second program on the same file would leave lines of both.
  // (A device or a pipe takes lines from anyone.)
  struct stat st{};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    if (e == EWOULDBLOCK)
      throw std::runtime_error(path + ": another program is writing this " + what +
                               " (the file is locked): give it another file");
    throw std::runtime_error(path + ": cannot lock the " + what + ": " + std::strerror(e));
  }
}

void LineFile::start() {
  if (started_) return;
  started_ = true;
  struct stat st{};
  // A device or a pipe takes the lines as they come; a file starts empty.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) error_ = errno;
}

void LineFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (created_) ::unlink(path_.c_str());
}

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LineFile::write(std::string_view bytes) {
  if (fd_ >= 0) start();
  while (!bytes.empty() && error_ == 0 && fd_ >= 0) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A pipe or a terminal not taking lines now: wait for it as long as the session
      // goes on, and a little once a signal ends it, which then ends the writing.
      if (!host::wait_writable(fd_)) {
        error_ = EAGAIN;
        return;
      }
      continue;
    }
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void LineFile::check() const {
  if (error_ == EAGAIN)
    throw std::runtime_error(path_ + ": the " + what_ +
                             " could not be written: its reader stopped reading, and the session "
                             "ended on a signal");
  if (error_ != 0)
    throw std::runtime_error(path_ + ": the " + what_ + " could not be written: " +
                             std::strerror(error_));
}

void LineFile::close() {
  if (fd_ < 0) return;
  start();
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  check();
}

}  // namespace host
