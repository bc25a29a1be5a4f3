// The explorer's plotting loop (plot, map, key test, mouse poll) on the Henon attractor,
// run headless by a script, against a baseline in the same run that iterates the same
// map and writes the same pixels straight into plain byte arrays with the same layout
// arithmetic: no library, machine or polling. Reports points per second of both and
// their ratio (baseline / loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "explorer/maps.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "host/headless_frontend.h"
#include "pc/virtual/machine.h"

namespace {

constexpr int kPoints = 2'000'000;

// One iterate() run of kPoints cycles on a fresh machine; returns its seconds.
double loop_seconds(pcv::Adapter adapter) {
  pcv::Config config;
  config.adapter = adapter;
  pcv::Machine m(config);
  gfx::_reset_library_state();
  pcv::install(&m);
  // Two input polls a cycle: the key test and the mouse poll.
  host::HeadlessFrontend frontend(host::parse_script(
      "key Space\nwait " + std::to_string(2 * kPoints) + "\nkey Esc\n", "benchmark"));
  frontend.attach(m);
  explorer::resetmouse();
  explorer::setupmouse();
  gfx::screen(4);
  gfx::screen(0);
  explorer::xmin = -1.5, explorer::xmax = 1.5, explorer::ymin = -0.7, explorer::ymax = 0.7;
  const auto t0 = std::chrono::steady_clock::now();
  explorer::iterate(explorer::henonstrange);
  const auto t1 = std::chrono::steady_clock::now();
  m.set_frontend(nullptr);
  pcv::install(nullptr);
  return std::chrono::duration<double>(t1 - t0).count();
}

// The float view's arithmetic: scale, round half away from zero, saturate to 16 bits,
// add the origin as a 16-bit sum.
inline int16_t to_device(double v, double scale, int16_t org) {
  const double p = v * scale;
  const double r = std::trunc(p > 0 ? p + 0.5 : p - 0.5);
  const int16_t d = r > 32767.0 ? 32767 : !(r >= -32768.0) ? -32768 : static_cast<int16_t>(r);
  return static_cast<int16_t>(org + d);
}

std::array<std::array<uint8_t, 0x10000>, 4> g_planes;
std::array<uint8_t, 0x4000> g_cga;

// The same orbit and pixels, straight into memory; returns its seconds.
template <bool Planar>
double baseline_seconds(int width, int height) {
  const double xs = width / 3.0, ys = -(height / 1.4);
  const auto ox = static_cast<int16_t>(to_device(1.5, xs, 0));
  const auto oy = static_cast<int16_t>(to_device(0.7, ys, static_cast<int16_t>(height - 1)));
  const int colour = 3;
  const auto t0 = std::chrono::steady_clock::now();
  double x = 0.0, y = 0.0;
  for (int i = 0; i < kPoints; ++i) {
    const int16_t dx = to_device(x, xs, ox), dy = to_device(y, ys, oy);
    if (dx >= 0 && dx < width && dy >= 0 && dy < height) {
      const auto ux = static_cast<uint16_t>(dx), uy = static_cast<uint16_t>(dy);
      if constexpr (Planar) {
        const auto off = static_cast<uint16_t>(80 * uy + (ux >> 3));
        const auto mask = static_cast<uint8_t>(0x80 >> (ux & 7));
        for (int pl = 0; pl < 4; ++pl) {
          uint8_t& b = g_planes[pl][off];
          b = static_cast<uint8_t>((b & ~mask) | (((colour >> pl) & 1) ? mask : 0));
        }
      } else {
        const auto off = static_cast<uint16_t>(((uy & 1) << 13) + 80 * (uy >> 1) + (ux >> 2));
        const auto mask = static_cast<uint8_t>(0xC0 >> (2 * (ux & 3)));
        uint8_t& b = g_cga[off & 0x3FFF];
        b = static_cast<uint8_t>((b & ~mask) | (0xFF & mask));
      }
    }
    explorer::henonstrange(&x, &y);
  }
  benchmark::ClobberMemory();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

template <bool Planar>
void BM_iterate(benchmark::State& state, pcv::Adapter adapter, int width, int height) {
  double loop = 1e300, base = 1e300;
  for (auto _ : state) {
    loop = std::min(loop, loop_seconds(adapter));
    base = std::min(base, baseline_seconds<Planar>(width, height));
  }
  state.counters["loop_points_per_s"] = kPoints / loop;
  state.counters["base_points_per_s"] = kPoints / base;
  state.counters["ratio"] = loop / base;
}

void BM_iterate_henon_mode12h(benchmark::State& s) { BM_iterate<true>(s, pcv::Adapter::vga, 640, 480); }
void BM_iterate_henon_mode4(benchmark::State& s) { BM_iterate<false>(s, pcv::Adapter::cga, 320, 200); }
BENCHMARK(BM_iterate_henon_mode12h)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iterate_henon_mode4)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
