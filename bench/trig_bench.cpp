// The explorer's correctly rounded sine and cosine against the C library's, a pair (the
// sine and the cosine of one angle, as the KAM map takes them) at a time. Each iteration
// times both over the same angles, so the ratio is taken within one run whatever the
// machine's load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "explorer/trig.h"

namespace {

// Angles spread over (lo, hi), the same every run.
std::vector<double> angles(double lo, double hi) {
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(4096);
  for (double& a : v) a = d(rng);
  return v;
}

template <typename Pair>
double seconds(const std::vector<double>& xs, Pair pair) {
  double sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (double x : xs) sum += pair(x);
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(t1 - t0).count();
}

// The two take turns a pass over the angles (a tenth of a millisecond) at a time, so
// that a change in the machine's load weighs on both alike.
void BM_sine_cosine(benchmark::State& state, double lo, double hi) {
  const std::vector<double> xs = angles(lo, hi);
  constexpr int kPasses = 16;
  double ours = 0, libc = 0;
  int64_t n = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) {
      ours += seconds(xs, [](double x) { return explorer::sine(x) + explorer::cosine(x); });
      libc += seconds(xs, [](double x) {
        // Through a volatile so that the compiler cannot fold the two calls into one.
        const volatile double v = x;
        return std::sin(v) + std::cos(v);
      });
    }
    ++n;
  }
  const double pairs = static_cast<double>(n) * kPasses * static_cast<double>(xs.size());
  state.counters["ours_ns_per_pair"] = ours / pairs * 1e9;
  state.counters["libc_ns_per_pair"] = libc / pairs * 1e9;
  state.counters["ours_over_libc"] = ours / libc;
}

void BM_sine_cosine_small(benchmark::State& st) { BM_sine_cosine(st, 1e-3, 8.0); }
void BM_sine_cosine_large(benchmark::State& st) { BM_sine_cosine(st, 8.0, 1e5); }
BENCHMARK(BM_sine_cosine_small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sine_cosine_large)->Unit(benchmark::kMillisecond);

}  // namespace
