// The explorer's real plotting cycle (plot, map, key test, mouse poll, through the
// library and the virtual PC), run headless by a script, against a baseline in the same
// run: the fastest loop we can write for the same work, iterating the same orbit with
// the float view's rounding and saturation and setting the same pixels at the same
// addresses in plain arrays of the adapter's memory layout. No library, no machine, no
// polling. Each benchmark run reports both speeds in points per second and
// `loop_over_base`, the loop's speed as a fraction of the baseline's.
//
// A run of BM_iterate is several rounds, each the loop and the baseline over the same
// 20 million points, the order turned each round so that a drift of the machine's speed
// falls on both alike: `loop_over_base` is the median of the rounds' ratios, `_min` and
// `_max` their spread. scripts/bench-ratios.sh runs them on one pinned core.
//
// How the baseline is made fast; keep it so, a slower one flatters the loop:
// - the map is inlined and its orbit is the only loop-carried chain (for the Henon
//   map a multiply, a multiply and a subtract per point); everything else per point is
//   independent work that the CPU overlaps with that chain; its parameters are read
//   through a volatile once, so that the compiler cannot fold them into constants;
// - rounding is one add of copysign(0.5, p) (no branch the scattered points would
//   mispredict); saturation to 16 bits clamps the double before one truncating
//   conversion, which gives trunc-then-saturate's result (NaN included) with
//   compare-selects instead of a call to trunc and branches;
// - the viewport test is one unsigned compare per axis on the 16-bit sum;
// - the pixel is set with the fewest stores the layout allows, with the colour known:
//   CGA colour 3's bits merged into the pixel's byte; planar colour 3 sets the bit in
//   planes 0 and 1 (separate planes, as on the card), one read-modify-write each and
//   no loads of anything else;
// - the memory is a global of fixed size, so each plane is a constant displacement
//   from one base register.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "explorer/maps.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "explorer/trig.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "host/headless_frontend.h"
#include "pc/virtual/machine/machine.h"

namespace {

// The points of one run of the loop or of the baseline, and the rounds of a benchmark run.
constexpr int kPoints = 20'000'000;
constexpr int kRounds = 5;

// The view of every run: the Henon attractor's usual rectangle.
constexpr double kXmin = -1.5, kXmax = 1.5, kYmin = -0.7, kYmax = 0.7;

struct Screen {
  pcv::Adapter adapter;
  int width, height;
};
constexpr Screen kVga{pcv::Adapter::vga, 640, 480};
constexpr Screen kCga{pcv::Adapter::cga, 320, 200};

// Where a run starts: the origin, or the world point a click at pixel (c, r) gives
// (the explorer's own conversion).
struct Start {
  bool click = false;
  int c = 0, r = 0;
  double x(const Screen& s) const {
    return click ? c / (s.width / (kXmax - kXmin)) + kXmin : 0.0;
  }
  double y(const Screen& s) const {
    return click ? r / (s.height / (kYmin - kYmax)) + kYmax : 0.0;
  }
};

// One iterate() run of `points` cycles on a fresh machine; returns its seconds.
double loop_seconds(const Screen& s, explorer::MapFn map, const Start& start,
                    int points = kPoints) {
  pcv::Config config;
  config.adapter = s.adapter;
  pcv::Machine m(config);
  gfx::_reset_library_state();
  pcv::install(&m);
  // Two input polls a cycle: the key test and the mouse poll. A click is taken within
  // a few cycles; the points before it repeat the origin, a fixed point of both maps.
  std::string script = "key Space\n";
  if (start.click)
    script += "wait 2\nclick " + std::to_string(start.c) + " " + std::to_string(start.r) + "\n";
  script += "wait " + std::to_string(2 * points) + "\nkey Esc\n";
  host::HeadlessFrontend frontend(host::parse_script(script, "benchmark"));
  frontend.attach(m);
  explorer::resetmouse();
  explorer::setupmouse();
  gfx::screen(4);
  gfx::screen(0);
  explorer::xmin = kXmin, explorer::xmax = kXmax, explorer::ymin = kYmin, explorer::ymax = kYmax;
  const auto t0 = std::chrono::steady_clock::now();
  explorer::iterate(map);
  const auto t1 = std::chrono::steady_clock::now();
  m.set_frontend(nullptr);
  pcv::install(nullptr);
  return std::chrono::duration<double>(t1 - t0).count();
}

// ---- the baseline ------------------------------------------------------------------

// The float view's rounding of v * scale (half away from zero, saturated to 16 bits),
// added to the origin as a 16-bit sum.
[[gnu::always_inline]] inline int16_t to_device(double v, double scale, int16_t org) {
  const double p = v * scale;
  double q = p + std::copysign(0.5, p);
  q = q > -32768.0 ? q : -32768.0;  // NaN too
  q = q < 32767.0 ? q : 32767.0;
  return static_cast<int16_t>(org + static_cast<int>(q));
}

// The float view the explorer's reset_graphparms sets up for the screen.
struct View {
  double xs, ys;
  int16_t ox, oy;
  explicit View(const Screen& s)
      : xs(s.width / (kXmax - kXmin)),
        ys(-(s.height / (kYmax - kYmin))),
        ox(to_device(-kXmin, xs, 0)),
        oy(to_device(-kYmin, ys, static_cast<int16_t>(s.height - 1))) {}
};

struct alignas(64) Memory {
  uint8_t planes[4][0x10000];
  uint8_t cga[0x4000];
};
Memory g_mem;

// Colour 3 at (x, y) of the screen, or nothing outside it.
template <bool Planar>
[[gnu::always_inline]] inline void plot(int16_t x, int16_t y, int width, int height) {
  const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  if (ux >= width || uy >= height) return;
  if constexpr (Planar) {
    const uint32_t off = 80u * uy + (ux >> 3);
    const auto mask = static_cast<uint8_t>(0x80u >> (ux & 7));
    g_mem.planes[0][off] |= mask;
    g_mem.planes[1][off] |= mask;
  } else {
    constexpr uint8_t kColourBits = 0xFF;  // colour 3 in every pixel of a byte
    const uint32_t off = ((uy & 1u) << 13) + 80u * (uy >> 1) + (ux >> 2);
    const auto mask = static_cast<uint8_t>(0xC0u >> (2 * (ux & 3)));
    g_mem.cga[off] = static_cast<uint8_t>((g_mem.cga[off] & ~mask) | (kColourBits & mask));
  }
}

enum class Map { henon, kam };

// The same orbit and pixels, straight into memory; returns its seconds.
template <bool Planar, Map kMap>
double baseline_seconds(const Screen& s, const Start& start, int points = kPoints) {
  const View v(s);
  const int width = s.width, height = s.height;
  const double a = *static_cast<volatile const double*>(&explorer::henon_a);
  const double b = *static_cast<volatile const double*>(&explorer::henon_b);
  // The KAM torus' sine and cosine, once: the angle does not change during a run. The
  // same correctly rounded functions as the map's (the C library's would plot another
  // orbit for some angles).
  const double angle = *static_cast<volatile const double*>(&explorer::kamangle);
  const double sa = explorer::sine(angle), ca = explorer::cosine(angle);
  const auto t0 = std::chrono::steady_clock::now();
  double x = start.x(s), y = start.y(s);
  for (int i = 0; i < points; ++i) {
    plot<Planar>(to_device(x, v.xs, v.ox), to_device(y, v.ys, v.oy), width, height);
    const double x0 = x;
    if constexpr (kMap == Map::henon) {
      x = (y + 1.0) - (x0 * a) * x0;
      y = b * x0;
    } else {
      const double t = (x0 * x0) - y;
      x = (sa * t) + (ca * x0);
      y = (sa * x0) - (ca * t);
    }
  }
  benchmark::DoNotOptimize(g_mem);
  benchmark::ClobberMemory();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration is a round: the loop and the baseline once each, the loop first in
// the even rounds and second in the odd ones. The counters of one benchmark run come
// from its own rounds, so a ratio is always taken within one run.
template <bool Planar, Map kMap>
void BM_iterate(benchmark::State& state, const Screen& s, const Start& start) {
  const explorer::MapFn map = kMap == Map::henon ? explorer::henonstrange : explorer::KAMtorus;
  std::vector<double> loop_pps, base_pps, ratio;
  for (auto _ : state) {
    double loop = 0, base = 0;
    if (ratio.size() % 2 == 0) {
      loop = loop_seconds(s, map, start);
      base = baseline_seconds<Planar, kMap>(s, start);
    } else {
      base = baseline_seconds<Planar, kMap>(s, start);
      loop = loop_seconds(s, map, start);
    }
    loop_pps.push_back(kPoints / loop);
    base_pps.push_back(kPoints / base);
    ratio.push_back(base / loop);
  }
  state.counters["loop_points_per_s"] = median(loop_pps);
  state.counters["base_points_per_s"] = median(base_pps);
  state.counters["loop_over_base"] = median(ratio);
  state.counters["loop_over_base_min"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["loop_over_base_max"] = *std::max_element(ratio.begin(), ratio.end());
}

// The KAM orbits start from a click at the world point (0.3, 0.2).
constexpr Start kKamVga{true, 384, 171};
constexpr Start kKamCga{true, 192, 71};

void BM_iterate_henon_mode12h(benchmark::State& st) {
  BM_iterate<true, Map::henon>(st, kVga, {});
}
void BM_iterate_henon_mode4(benchmark::State& st) { BM_iterate<false, Map::henon>(st, kCga, {}); }
void BM_iterate_kam_mode12h(benchmark::State& st) {
  BM_iterate<true, Map::kam>(st, kVga, kKamVga);
}
void BM_iterate_kam_mode4(benchmark::State& st) { BM_iterate<false, Map::kam>(st, kCga, kKamCga); }
BENCHMARK(BM_iterate_henon_mode12h)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iterate_henon_mode4)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iterate_kam_mode12h)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iterate_kam_mode4)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// One run of the loop, or of the baseline, for the number of points the argument gives,
// and nothing else: scripts/bench-instructions.sh runs each under callgrind at two
// lengths and divides the difference of the instruction counts by the difference of
// the points, which takes out the start and the end and leaves the cost of a point,
// a figure that does not depend on the machine's load. Timed, they are one run each.
void BM_points(benchmark::State& state, const Screen& s, const Start& start, Map map,
               bool baseline) {
  const int points = static_cast<int>(state.range(0));
  const bool planar = s.adapter == pcv::Adapter::vga;
  for (auto _ : state) {
    if (!baseline)
      loop_seconds(s, map == Map::henon ? explorer::henonstrange : explorer::KAMtorus, start,
                   points);
    else if (map == Map::henon)
      planar ? baseline_seconds<true, Map::henon>(s, start, points)
             : baseline_seconds<false, Map::henon>(s, start, points);
    else
      planar ? baseline_seconds<true, Map::kam>(s, start, points)
             : baseline_seconds<false, Map::kam>(s, start, points);
  }
  state.SetItemsProcessed(state.iterations() * points);
}
// The two lengths the script counts.
#define MAPX_POINTS_BENCHMARK(name, ...)                                                 \
  BENCHMARK_CAPTURE(BM_points, name, __VA_ARGS__)->Arg(100'000)->Arg(200'000)->Iterations(1) \
      ->Unit(benchmark::kMillisecond)
MAPX_POINTS_BENCHMARK(henon_mode12h, kVga, Start{}, Map::henon, false);
MAPX_POINTS_BENCHMARK(henon_mode4, kCga, Start{}, Map::henon, false);
MAPX_POINTS_BENCHMARK(kam_mode12h, kVga, kKamVga, Map::kam, false);
MAPX_POINTS_BENCHMARK(kam_mode4, kCga, kKamCga, Map::kam, false);
MAPX_POINTS_BENCHMARK(base_henon_mode12h, kVga, Start{}, Map::henon, true);
MAPX_POINTS_BENCHMARK(base_henon_mode4, kCga, Start{}, Map::henon, true);
MAPX_POINTS_BENCHMARK(base_kam_mode12h, kVga, kKamVga, Map::kam, true);
MAPX_POINTS_BENCHMARK(base_kam_mode4, kCga, kKamCga, Map::kam, true);
#undef MAPX_POINTS_BENCHMARK

}  // namespace
