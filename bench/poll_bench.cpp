// The polling entry points of the plotting loop (a key test, a mouse position query)
// against a plain function call, the frame a frontend shows with the mouse cursor on
// it, and what a program that only waits costs in CPU.
//
// Ratios: each polling benchmark reports `x_plain_call`, its thread CPU time per call
// over that of a non-inlined function returning a volatile read, both measured in the
// same run. Waiting: `cpu_per_wall` is process CPU time over wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "pc/pc.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile int g_value = 1;
__attribute__((noinline)) int plain_call() { return g_value; }

double thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// CPU nanoseconds of one plain call, the best of a few rounds.
double plain_call_ns() {
  static const double ns = [] {
    constexpr int kCalls = 20'000'000;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
      const double start = thread_cpu_ns();
      for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(plain_call());
      best = std::min(best, (thread_cpu_ns() - start) / kCalls);
    }
    return best;
  }();
  return ns;
}

// A frontend that shows nothing and delivers nothing; it asks for no input polls.
class Quiet : public pcv::Frontend {
 public:
  explicit Quiet(Clock::time_point give_up = Clock::time_point::max()) : give_up_(give_up) {}
  void frame(pcv::Machine&) override {}
  bool wait_input(pcv::Machine&, int timeout_ms) override {
    if (Clock::now() >= give_up_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return true;
  }

 private:
  Clock::time_point give_up_;
};

// A VGA machine with a mouse driver and a quiet frontend, installed.
class Pc {
 public:
  explicit Pc(Clock::time_point give_up = Clock::time_point::max(), uint32_t pace = 0)
      : frontend_(give_up) {
    pcv::Config c;
    c.pace = pace;
    m_ = std::make_unique<pcv::Machine>(c);
    m_->set_frontend(&frontend_);
    pcv::install(m_.get());
    pc::Regs r;
    pc::int86(0x33, r, r);  // reset the driver; the frontend hears this poll and asks for no more
  }
  ~Pc() { pcv::install(nullptr); }
  pcv::Machine& machine() { return *m_; }

 private:
  Quiet frontend_;
  std::unique_ptr<pcv::Machine> m_;
};

// Polls in a program that is drawing, as the plotting loop does: a byte goes to video
// memory every kBatch polls, so the machine never counts it idle and never sleeps.
// Time and counters are per poll.
constexpr int kBatch = 1024;

template <typename Poll>
void poll_benchmark(benchmark::State& state, Poll poll) {
  const double plain = plain_call_ns();
  Pc pc;
  const auto batch = [&poll] {
    for (int i = 0; i < kBatch; ++i) poll();
    pc::pokeb(0xA000, 0, 0);
  };
  for (int i = 0; i < 1000; ++i) batch();  // settle the tick countdown
  const double start = thread_cpu_ns();
  for (auto _ : state) batch();
  const double polls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["x_plain_call"] = (thread_cpu_ns() - start) / polls / plain;
  state.counters["polls"] =
      benchmark::Counter(polls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plain_call());
}
BENCHMARK(BM_PlainCall);

void BM_KeyTest(benchmark::State& state) {
  poll_benchmark(state, [] { benchmark::DoNotOptimize(pc::con_kbhit()); });
}
BENCHMARK(BM_KeyTest);

void BM_MousePosition(benchmark::State& state) {
  pc::Regs r;
  poll_benchmark(state, [&r] {
    r.ax = 3;
    pc::int86(0x33, r, r);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_MousePosition);

// One 640 x 480 sixteen-colour frame with the cursor shown (target: a tenth of a
// 60 Hz frame, 1.67 ms).
void BM_RenderFrameMode12h(benchmark::State& state) {
  Pc pc;
  pc::Regs r;
  r.ax = 0x0012;
  pc::int86(0x10, r, r);
  // Some content: a colour per band of rows, by set/reset.
  pc::outpw(0x3CE, 0x0F01);
  for (uint16_t row = 0; row < 480; ++row) {
    pc::outpw(0x3CE, static_cast<uint16_t>(((row / 30) << 8) | 0x00));
    for (uint16_t b = 0; b < 80; ++b) pc::pokeb(0xA000, static_cast<uint16_t>(row * 80 + b), 0xFF);
  }
  pc::outpw(0x3CE, 0x0001);
  r.ax = 1;
  pc::int86(0x33, r, r);
  pc.machine().mouse_driver.host_move(320, 240);
  pcv::Frame frame;
  for (auto _ : state) {
    pcv::render_frame(pc.machine(), frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_RenderFrameMode12h)->Unit(benchmark::kMicrosecond);

constexpr auto kWaitSpan = std::chrono::milliseconds(1500);

// A program blocked in a key read that never comes (target: under 5% of a core).
void BM_WaitingKeyRead(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const std::clock_t cpu = std::clock();
    Pc pc(start + kWaitSpan);
    try {
      pc::con_getch();
    } catch (const pcv::InputExhausted&) {
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_per_wall"] =
        static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC / wall;
  }
}
BENCHMARK(BM_WaitingKeyRead)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A program polling the mouse with nothing happening (target: under 5% of a core).
void BM_WaitingMousePolls(benchmark::State& state) {
  for (auto _ : state) {
    Pc pc;
    pc::Regs r;
    const Clock::time_point start = Clock::now();
    const std::clock_t cpu = std::clock();
    uint64_t polls = 0;
    while (Clock::now() - start < kWaitSpan) {
      for (int i = 0; i < 1000; ++i, ++polls) {
        r.ax = 3;
        pc::int86(0x33, r, r);
      }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_per_wall"] =
        static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC / wall;
    state.counters["polls_per_s"] = static_cast<double>(polls) / wall;
  }
}
BENCHMARK(BM_WaitingMousePolls)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Key tests under a speed limit of 2000 a second: the rate reached (at most the pace).
void BM_PacedKeyTests(benchmark::State& state) {
  constexpr uint32_t kPace = 2000;
  for (auto _ : state) {
    Pc pc(Clock::time_point::max(), kPace);
    const Clock::time_point start = Clock::now();
    for (uint32_t i = 0; i < kPace; ++i) benchmark::DoNotOptimize(pc::con_kbhit());
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["key_tests_per_s"] = kPace / wall;
  }
}
BENCHMARK(BM_PacedKeyTests)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
