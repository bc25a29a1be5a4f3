// The window frontend's cost, in a real window (run under a display, e.g.
// `xvfb-run -a build/bench/mapx_bench --benchmark_filter=Window`; skipped without one).
//
// BM_Window_plotting: the explorer's plotting loop on the Henon attractor in mode 12h,
// shown in the window at 60 frames a second, against the same loop headless (run by a
// script) in the same run, five rounds each in turn, the best of each kept. `ratio` is
// window points per second over headless points per second (target: at least 0.9);
// `frame_cpu_percent` is the share of the program thread's time spent in the window's
// frames (rendering the picture and handing it over; the drawing runs on its own thread).
//
// BM_Window_idle: the explorer waiting in the window at the menu, at "Press any key"
// and in the zoom box (waiting for its click); `*_cpu_percent` is the process's CPU
// time (every thread) over the wall time of that wait, in percent of one core
// (target: under 2).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "explorer/maps.h"
#include "explorer/menu.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "host/headless_frontend.h"
#include "host/window_frontend.h"
#include "pc/virtual/machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Passes everything to the frontend under test; at each frame it also runs `on_frame`,
// the benchmark's own hand on the machine (keys pushed, phases timed).
class Driven : public pcv::Frontend {
 public:
  Driven(pcv::Frontend& inner, std::function<void(pcv::Machine&)> on_frame)
      : inner_(inner), on_frame_(std::move(on_frame)) {}
  void frame(pcv::Machine& m) override {
    const double t0 = thread_cpu_seconds();
    inner_.frame(m);
    frame_cpu += thread_cpu_seconds() - t0;
    on_frame_(m);
  }
  double frame_cpu = 0;  // the program thread's CPU seconds in the frontend's frames
  bool wait_input(pcv::Machine& m, int timeout_ms) override {
    const bool more = inner_.wait_input(m, timeout_ms);
    return more;
  }
  void input_poll(pcv::Machine& m) override { inner_.input_poll(m); }
  bool watched() const override { return inner_.watched(); }

 private:
  pcv::Frontend& inner_;
  std::function<void(pcv::Machine&)> on_frame_;
};

// Driven, sleeping as the frontend under test sleeps: the idle waits measure that.
// (The plotting loop never sleeps; it keeps the plain Driven.)
class DrivenSleeping : public Driven {
 public:
  DrivenSleeping(pcv::Frontend& inner, std::function<void(pcv::Machine&)> on_frame)
      : Driven(inner, std::move(on_frame)), sleeper_(inner) {}
  void sleep_until(std::chrono::steady_clock::time_point t) override { sleeper_.sleep_until(t); }

 private:
  pcv::Frontend& sleeper_;
};

constexpr double kPlotSeconds = 1.0;

// Points per second of the plotting loop over kPlotSeconds, under `inner`; `frame_share`
// gets the share of the program thread's time spent in the frontend's frames.
double plot_rate(pcv::Machine& m, pcv::Frontend& inner, double* frame_share = nullptr) {
  Clock::time_point start{};
  uint64_t polls_at_start = 0;
  bool stopped = false;
  Driven driven(inner, [&](pcv::Machine& mm) {
    if (stopped || start == Clock::time_point{}) return;
    if (Clock::now() - start >= std::chrono::duration<double>(kPlotSeconds)) {
      mm.keyboard.push(*pcv::key_by_name("esc"));
      stopped = true;
    }
  });
  gfx::_reset_library_state();
  pcv::install(&m);
  m.set_frontend(&driven);
  explorer::resetmouse();
  explorer::setupmouse();
  gfx::screen(4);
  gfx::screen(0);
  explorer::xmin = -1.5, explorer::xmax = 1.5, explorer::ymin = -0.7, explorer::ymax = 0.7;
  m.keyboard.push(*pcv::key_by_name("space"));
  // The loop starts at the first key test after the instruction screen's key read.
  start = Clock::now();
  polls_at_start = m.input_polls();
  explorer::iterate(explorer::henonstrange);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double points = static_cast<double>(m.input_polls() - polls_at_start) / 2.0;
  if (frame_share != nullptr) *frame_share = driven.frame_cpu / seconds;
  m.set_frontend(nullptr);
  pcv::install(nullptr);
  return points / seconds;
}

void BM_Window_plotting(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  pcv::Config config;
  config.adapter = pcv::Adapter::vga;
  double window = 0, headless = 0, frame_share = 1;
  // Rounds of each in turn, the best of each kept: the machine may be shared.
  for (auto _ : state) {
    {
      pcv::Machine m(config);
      host::HeadlessFrontend h(host::parse_script("wait 1000000000000\n", "benchmark"));
      headless = std::max(headless, plot_rate(m, h));
    }
    {
      pcv::Machine m(config);
      host::WindowFrontend w(m, host::WindowSettings{1, false, false, nullptr});
      double share = 0;
      window = std::max(window, plot_rate(m, w, &share));
      frame_share = std::min(frame_share, share);
    }
  }
  state.counters["headless_points_per_s"] = headless;
  state.counters["window_points_per_s"] = window;
  state.counters["ratio"] = window / headless;
  state.counters["frame_cpu_percent"] = 100 * frame_share;
}
BENCHMARK(BM_Window_plotting)->Iterations(5)->Unit(benchmark::kSecond);

// The explorer in the window, driven through its waits; each wait's CPU share.
void BM_Window_idle(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  constexpr double kSettle = 0.5, kMeasure = 3.0;
  double cpu[3] = {0, 0, 0};
  for (auto _ : state) {
    pcv::Config config;
    pcv::Machine m(config);
    host::WindowFrontend w(m, host::WindowSettings{1, false, false, nullptr});
    int phase = 0;  // 0 menu, 1 "Press any key", 2 zoom box, 3 leaving
    Clock::time_point since = Clock::now();
    double cpu_since = 0;
    bool measuring = false;
    int leave_step = 0;
    DrivenSleeping driven(w, [&](pcv::Machine& mm) {
      const double t = std::chrono::duration<double>(Clock::now() - since).count();
      if (phase == 3) {
        // Ends the zoom box with two clicks (its centre, its size), then ESC twice.
        if (leave_step == 0 || leave_step == 4) mm.mouse_driver.host_buttons(pcv::kLeft);
        if (leave_step == 2 || leave_step == 6) mm.mouse_driver.host_buttons(0);
        if (leave_step == 10 || leave_step == 14) mm.keyboard.push(*pcv::key_by_name("esc"));
        ++leave_step;
        return;
      }
      if (!measuring && t >= kSettle) {
        measuring = true;
        cpu_since = process_cpu_seconds();
        since = Clock::now();
        return;
      }
      if (!measuring || t < kMeasure) return;
      cpu[phase] = std::max(cpu[phase], 100.0 * (process_cpu_seconds() - cpu_since) / t);
      measuring = false;
      since = Clock::now();
      ++phase;
      if (phase == 1) mm.keyboard.push(*pcv::key_for_char('1'));  // Gingerbreadman
      if (phase == 2) {
        mm.keyboard.push(*pcv::key_by_name("space"));  // plot ...
        mm.keyboard.push(*pcv::key_for_char('z'));     // ... then at once the zoom box
      }
    });
    gfx::_reset_library_state();
    pcv::install(&m);
    m.set_frontend(&driven);
    try {
      explorer::main();
    } catch (const pcv::ProgramExit&) {
    }
    m.set_frontend(nullptr);
    pcv::install(nullptr);
  }
  state.counters["menu_cpu_percent"] = cpu[0];
  state.counters["press_any_key_cpu_percent"] = cpu[1];
  state.counters["zoom_box_cpu_percent"] = cpu[2];
}
BENCHMARK(BM_Window_idle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
