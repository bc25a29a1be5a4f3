// A limit on the wait for the window to be shown. Making a window (and making it again
// for a renderer), SDL waits until the X server says the window is mapped, without a
// limit: a window manager that takes the window in but never maps it would hold the
// program there for ever. While a guard lives, a watcher with a connection of its own
// waits out the limit; then it tells SDL the window is mapped, so that SDL's wait ends,
// and the guard says the window was not shown, for the caller to report and give up.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {

class ShowGuard {
 public:
  explicit ShowGuard(double seconds);
  ~ShowGuard();
  ShowGuard(const ShowGuard&) = delete;
  ShowGuard& operator=(const ShowGuard&) = delete;

  // Whether the limit passed with a window of this process still not shown.
  bool timed_out() const;

 private:
  void watch(double seconds);

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool timed_out_ = false;
  std::thread watcher_;
};

// How long a window may take to be shown.
inline constexpr double kShowSeconds = 20;

}  // namespace host
