// The executable under faults: started as a child process with its own environment and
// output files, waited for under a time limit (a hang fails, never hangs), killed when
// a test leaves early; a busy load on every core for the tests of signals.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fault_test {

// Waits up to `seconds` for `done`; false when it never came.
inline bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct Spawn {
  std::vector<std::string> args;           // args[0] is the program's path
  std::map<std::string, std::string> env;  // set; an empty value unsets
  std::string dir;                         // working folder
  std::string out = "/dev/null";           // standard output: a file, or "" to close it
  std::string err = "/dev/null";
  std::vector<int> ignored;  // signals ignored from the start, as under nohup
};

class Process {
 public:
  explicit Process(const Spawn& s) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [k, v] : s.env) {
      if (v.empty())
        unsetenv(k.c_str());
      else
        setenv(k.c_str(), v.c_str(), 1);
    }
    if (!s.dir.empty() && chdir(s.dir.c_str()) != 0) _exit(126);
    const auto redirect = [](const std::string& path, int fd) {
      if (path.empty()) {
        close(fd);
        return;
      }
      const int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (f >= 0) dup2(f, fd), close(f);
    };
    redirect(s.out, 1);
    redirect(s.err, 2);
    // The test may block or ignore signals: the child starts as a program normally does.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) ::signal(sig, SIG_DFL);
    for (const int sig : s.ignored) ::signal(sig, SIG_IGN);
    std::vector<char*> argv;
    for (const std::string& a : s.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ~Process() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool running() {
    if (reaped_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    reaped_ = true;
    return false;
  }
  void signal(int sig) const { kill(pid_, sig); }
  // The exit status (128 + N for a death by signal N), or -1 when still running after
  // `seconds`.
  int wait(double seconds) {
    if (!wait_until([this] { return !running(); }, seconds)) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// Every core busy while it lives.
class Load {
 public:
  Load() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_) x = x + 1;
      });
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

inline bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace fault_test
