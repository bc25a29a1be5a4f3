#include "host/signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace host {

namespace {

std::atomic<int> g_received{0};
std::mutex g_mu;
std::function<void()> g_action;

#ifndef __EMSCRIPTEN__
std::atomic<bool> g_stopping{false};
sigset_t g_old_mask;
sigset_t g_taken;   // the session's signals that were not ignored when it began
int g_wake = 0;     // one of them, to wake the signal thread with; 0: none

// A signal ignored when the program started (nohup, trap '' HUP, a background job's
// SIGINT) stays ignored: only the others are taken.
void take_stock() {
  sigemptyset(&g_taken);
  g_wake = 0;
  for (const int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) {
    struct sigaction now{};
    if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaddset(&g_taken, s);
    g_wake = s;
  }
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// A page has neither signals nor threads to take them.
SessionSignals::SessionSignals() = default;
SessionSignals::~SessionSignals() = default;
void SessionSignals::take() {}
#else
SessionSignals::SessionSignals() {
  g_received = 0;
  g_stopping = false;
  take_stock();
  pthread_sigmask(SIG_BLOCK, &g_taken, &g_old_mask);
  if (g_wake != 0) thread_ = std::thread([this] { take(); });
}

SessionSignals::~SessionSignals() {
  g_stopping = true;
  if (thread_.joinable()) {
    pthread_kill(thread_.native_handle(), g_wake);  // wakes its sigwait
    thread_.join();
  }
  {
    std::lock_guard lock(g_mu);
    g_action = nullptr;
  }
  // A write to a closed pipe on this thread left its SIGPIPE pending here: it was
  // reported as a failed write, and must not end the process once unblocked.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const timespec now{0, 0};
  while (sigtimedwait(&pipe, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &g_old_mask, nullptr);
}

void SessionSignals::take() {
  for (;;) {
    int sig = 0;
    if (sigwait(&g_taken, &sig) != 0) continue;
    if (g_stopping) return;
    // A second signal: the session did not end on the first, so the process does.
    if (g_received != 0) _exit(128 + sig);
    g_received = sig;
    // Under the lock: once on_signal(nullptr) returns, the old action is not running.
    std::lock_guard lock(g_mu);
    if (g_action) g_action();
  }
}

#endif

void SessionSignals::on_signal(std::function<void()> action) {
  std::lock_guard lock(g_mu);
  g_action = std::move(action);
  if (g_received != 0 && g_action) g_action();
}

int SessionSignals::received() { return g_received; }

bool wait_writable(int fd) {
  int after_signal = 0;
  for (;;) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 100) > 0) return true;
    if (SessionSignals::received() != 0 && ++after_signal >= 5) return false;
  }
}

}  // namespace host
