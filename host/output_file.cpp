#include "host/output_file.h"

#include "host/file_identity.h"
#include "host/signals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace host {

namespace {

std::runtime_error failure(const std::string& path, int error) {
  return std::runtime_error(path + ": " + std::strerror(error));
}

std::atomic<unsigned> g_serial{0};

#ifndef __EMSCRIPTEN__
// The stream's writes to a pipe, a terminal or a device, kept non-blocking: a write
// that would block waits for the reader as long as the session goes on (libpng and the
// dump write through the stream, so a plain blocking write could hold the program past
// a signal).
ssize_t write_in_place(void* cookie, const char* data, size_t n) {
  auto& out = *static_cast<OutputFile::InPlace*>(cookie);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(out.fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_writable(out.fd)) continue;
      out.gave_way = true;
    }
    if (w == 0) errno = EIO;
    break;
  }
  return static_cast<ssize_t>(done);  // 0, never negative, for a write that failed
}

int close_in_place(void* cookie) { return ::close(static_cast<OutputFile::InPlace*>(cookie)->fd); }

const cookie_io_functions_t kInPlace{nullptr, write_in_place, nullptr, close_in_place};
#endif

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(path) {
  // The link stays a link: the file it names is the one replaced, or made when it is
  // not there yet.
  target_ = follow_links(path);
  struct stat target_st{};
  const bool target_exists = ::stat(target_.c_str(), &target_st) == 0;
  if (target_exists && S_ISDIR(target_st.st_mode)) throw failure(path, EISDIR);
  int fd = -1;
  if (target_exists && !S_ISREG(target_st.st_mode)) {
    fd = open_output(target_, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": " + open_reason(errno));
#ifndef __EMSCRIPTEN__
    in_place_.fd = fd;
    fp_ = ::fopencookie(&in_place_, "wb", kInPlace);
    if (fp_ == nullptr) {
      const int e = errno;
      ::close(fd);
      throw failure(path, e);
    }
    return;
#else
    // Written whole once opened (a page has no pipes to wait for).
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  } else {
    const std::filesystem::path t(target_);
    const std::string dir = t.has_parent_path() ? t.parent_path().string() + "/" : std::string();
    for (int attempt = 0; fd < 0; ++attempt) {
      temp_ = dir + "." + t.filename().string() + "." + std::to_string(::getpid()) + "-" +
              std::to_string(g_serial++) + ".part";
      // O_EXCL: never a file that was there already; the mode takes the umask.
      fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && (errno != EEXIST || attempt > 100)) {
        const int e = errno;
        temp_.clear();
        throw failure(path, e);
      }
    }
    if (target_exists) (void)::fchmod(fd, target_st.st_mode & 07777);  // keeps the mode it had
  }
  fp_ = ::fdopen(fd, "wb");
  if (fp_ == nullptr) {
    const int e = errno;
    ::close(fd);
    discard();
    throw failure(path, e);
  }
}

OutputFile::~OutputFile() {
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
  discard();
}

void OutputFile::discard() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool OutputFile::write(const void* data, size_t n) {
  errno = 0;
  // True may only mean buffered; a later failure shows in commit's flush.
  if (n == 0 || std::fwrite(data, 1, n, fp_) == n) return true;
  fail(std::strerror(errno != 0 ? errno : EIO));
  return false;
}

void OutputFile::fail(const std::string& why) {
  if (!failed_.empty()) return;
  if (in_place_.gave_way)
    failed_ = "its reader stopped reading, and the session ended on a signal";
  else
    failed_ = why.empty() ? std::string(std::strerror(EIO)) : why;
}

void OutputFile::commit() {
  errno = 0;
  if (std::fflush(fp_) != 0 || std::ferror(fp_) != 0) fail(std::strerror(errno != 0 ? errno : EIO));
  errno = 0;
  if (std::fclose(fp_) != 0) fail(std::strerror(errno != 0 ? errno : EIO));
  fp_ = nullptr;
  // Renamed only after a clean flush and close, so an incomplete file never replaces the target.
  if (failed_.empty() && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
    fail(std::strerror(errno));
  if (failed_.empty()) {
    temp_.clear();
    return;
  }
  discard();
  throw std::runtime_error(path_ + ": " + failed_);
}

}  // namespace host
