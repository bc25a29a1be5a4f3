#include "host/signals.h"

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

sigset_t session_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) sigaddset(&set, s);
  return set;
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
  const sigset_t set = session_signals();
  pthread_sigmask(SIG_BLOCK, &set, &g_old_mask);
  thread_ = std::thread([this] { take(); });
}

SessionSignals::~SessionSignals() {
  g_stopping = true;
  pthread_kill(thread_.native_handle(), SIGTERM);  // wakes its sigwait
  thread_.join();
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
  const sigset_t set = session_signals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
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

}  // namespace host
