// SIGHUP (the terminal closed), SIGTERM, SIGINT and SIGPIPE end a session as closing
// its window does: the program stops at its next frame, and the record and the
// transcript are completed. A second one ends the process at once. One of them that
// was ignored when the session began (nohup) stays ignored.
#pragma once

#include <functional>
#include <thread>

namespace host {

// Thrown on the program's thread at the frame after such a signal (headless; the
// window closes instead).
struct Signalled {};

class SessionSignals {
 public:
  // Blocks the signals in this thread and in every thread started after it (before
  // the window's threads, then), and takes them on a thread of its own.
  SessionSignals();
  // Stops taking them and puts the signal mask back as it was.
  ~SessionSignals();
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  // Called on the signal thread when the first signal comes, or at once when it
  // came already; nullptr: nothing (once it returns, an earlier action is over).
  void on_signal(std::function<void()> action);
  // The first signal's number, 0 while none came.
  static int received();
  // The exit status after it: 128 plus its number, as a shell shows a signal.
  static int status() { return 128 + received(); }

 private:
  void take();
  std::thread thread_;
};

// Waits for a pipe or a terminal that takes no more bytes now (fd is non-blocking) to
// take some: for as long as the session goes on, and half a second more once a signal
// has come; false then, so that a reader that stopped reading cannot hold the session
// past the signal.
bool wait_writable(int fd);

}  // namespace host
