// Shared fixture of the graphics-library suites: every test starts from the library's
// initial static state (as a freshly loaded program) and, when it asks for one, a fresh
// virtual PC with the adapter it needs.
//
// gfx::_reset_library_state() (gfx/gfx_state.h) puts back the record, its globals, the
// layout rows, last_screen_mode, gfx_ds and the float-view hooks; reset() below also
// puts back the drawing layer's own state, the clipping address routine in $$xy_to_ram.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/virtual/machine/machine.h"
#include "support/machine_fixture.h"

namespace gfxtest {

class GfxFixture : public testsupport::MachineFixture {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    MachineFixture::TearDown();
    reset();
  }

  static void reset() {
    gfx::_reset_library_state();
    gfx::$$xy_to_ram = gfx::$clip_xy_to_ram;
  }

  // A fresh machine, installed for the PC interface.
  pcv::Machine& boot(pcv::Adapter adapter, bool ansi = false) {
    pcv::Config config;
    config.adapter = adapter;
    config.ansi = ansi;
    return MachineFixture::boot(config);
  }

  // Console output written since `from` (an earlier transcript size).
  std::string console_since(size_t from) const {
    return machine_->console.transcript().substr(from);
  }

  struct ChildOutcome {
    int status;           // exit status; 100 when the body returned, 101 on an exception
    std::string console;  // what the body wrote to the console
    std::string probe;    // what `probe` said about the machine afterwards
  };
  // Runs `body` in a forked child with the current machine, as a program that may end
  // itself through pc::exit_process; then `probe`, if given, describes the machine.
  ChildOutcome run_in_child(const std::function<void()>& body,
                            const std::function<std::string()>& probe = {}) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe failed", ""};
    const pid_t pid = fork();
    if (pid < 0) return {-1, "fork failed", ""};
    if (pid == 0) {
      close(fds[0]);
      const size_t from = machine_->console.transcript().size();
      int status = 100;
      try {
        body();
      } catch (const pcv::ProgramExit& e) {
        status = e.status;
      } catch (...) {
        status = 101;
      }
      // The console text, a NUL, the probe's text.
      std::string out = console_since(from);
      out.push_back('\0');
      if (probe) out += probe();
      size_t done = 0;
      while (done < out.size()) {
        const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      _exit(status);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    const size_t nul = out.find('\0');
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, out.substr(0, nul),
            nul == std::string::npos ? "" : out.substr(nul + 1)};
  }
};

}  // namespace gfxtest
