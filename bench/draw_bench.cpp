// Drawing-layer speed against a baseline that writes the same pixels straight into plain
// byte arrays with the same layout arithmetic, measured in the same run. Each benchmark
// reports lib_ns and base_ns (per point, per clear or per 1000 lines) and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/box.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/virtual/machine/machine.h"

namespace {

// A machine in one BIOS mode, installed for the PC interface.
class Rig {
 public:
  // The machine has to be installed before the library calls that follow, because they run against
  // the installed machine. Success is recorded in ok_ rather than thrown, so each benchmark must
  // test ok() before it draws.
  Rig(pcv::Adapter adapter, int screen_arg) {
    pcv::Config config;
    config.adapter = adapter;
    machine_ = std::make_unique<pcv::Machine>(config);
    pcv::install(machine_.get());
    gfx::_reset_library_state();
    gfx::$$xy_to_ram = gfx::$clip_xy_to_ram;
    ok_ = gfx::screen(screen_arg) == 1;
  }
  // This body runs before machine_ is destroyed, so the PC interface is detached while the machine
  // still exists.
  ~Rig() { pcv::install(nullptr); }
  bool ok() const { return ok_; }

 private:
  std::unique_ptr<pcv::Machine> machine_;
  bool ok_ = false;
};

// Best of a few timed runs of body, in nanoseconds.
template <class F>
double best_ns(F&& body, int runs = 7) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  return best;
}

// The ratio uses the undivided times, since per would cancel; above 1 the library is slower than
// the baseline.
void report(benchmark::State& state, double lib_ns, double base_ns, double per) {
  state.counters["lib_ns"] = lib_ns / per;
  state.counters["base_ns"] = base_ns / per;
  state.counters["ratio"] = lib_ns / base_ns;
}

// Advances the caller's state modulo 2^32 and returns its upper 24 bits. The low bits of such a
// generator repeat with short periods, so they are dropped.
uint32_t lcg(uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

// World points in [-2, 2) x [-1.5, 1.5), as an orbit would give them.
constexpr int kPoints = 4096;
std::vector<std::array<double, 2>> world_points() {
  std::vector<std::array<double, 2>> pts(kPoints);
  uint32_t s = 7;
  for (auto& p : pts) {
    // Twenty random bits over 2^20 give a fraction in [0, 1), so the upper bound is never reached.
    // The fixed seed yields the same points in every run.
    p[0] = -2.0 + 4.0 * (lcg(s) & 0xFFFFF) / 1048576.0;
    p[1] = -1.5 + 3.0 * (lcg(s) & 0xFFFFF) / 1048576.0;
  }
  return pts;
}

// The float view's arithmetic: scale, round half away from zero, saturate to 16 bits.
inline int16_t to_device(double v, double scale, int16_t org) {
  const double r = std::trunc(v * scale > 0 ? v * scale + 0.5 : v * scale - 0.5);
  // Saturation comes before the cast because converting an out-of-range double to int16_t is
  // undefined.
  const int16_t d = r > 32767.0 ? 32767 : r < -32768.0 ? -32768 : static_cast<int16_t>(r);
  // The sum wraps to 16 bits: org 320 plus a saturated 32767 is 33087, which becomes -32449.
  return static_cast<int16_t>(org + d);
}

// ---- pset of world points ----------------------------------------------------------

template <bool Planar>
void BM_pset(benchmark::State& state, pcv::Adapter adapter, int mode) {
  Rig rig(adapter, mode);
  if (!rig.ok()) {
    state.SkipWithError("mode set failed");
    return;
  }
  gfx::VIRTUAL_FLOAT_VIEW(-2.0, -1.5, 2.0, 1.5);
  const auto pts = world_points();
  // Copied after the float view is set, so the baseline uses the very scales, origin and limits
  // that the library was given.
  const gfx::ViewBlock v = gfx::_gfx.view;
  const int colour = 3;
  auto lib = [&] {
    for (const auto& p : pts) benchmark::DoNotOptimize(gfx::pset(p[0], p[1], colour));
  };

  // Static because 256 KB is a heavy load for the stack.
  static std::array<std::array<uint8_t, 0x10000>, 4> planes;  // baseline memory
  static std::array<uint8_t, 0x4000> cga;
  const uint16_t bpr = gfx::_gfx.bytes_per_row;
  auto base = [&] {
    for (const auto& p : pts) {
      const int16_t x = to_device(p[0], v.x_scale, v.org_x);
      const int16_t y = to_device(p[1], v.y_scale, v.org_y);
      // The limits are inclusive, and the test is made on signed values, before the unsigned casts
      // would turn a negative coordinate into a large one.
      if (x < v.view_x1 || x > v.view_x2 || y < v.view_y1 || y > v.view_y2) continue;
      const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
      if constexpr (Planar) {
        // With 80 bytes per row, x = 13, y = 2 gives offset 161 and mask 0x04.
        const uint16_t off = static_cast<uint16_t>(bpr * uy + (ux >> 3));
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (ux & 7));
        for (int pl = 0; pl < 4; ++pl) {
          uint8_t& b = planes[pl][off];
          b = static_cast<uint8_t>((b & ~mask) | (((colour >> pl) & 1) ? mask : 0));
        }
      } else {
        // Odd rows live 0x2000 bytes above even ones, four pixels to a byte: x = 5, y = 3 gives
        // 0x2000 + 80 + 1 and mask 0x30.
        const uint16_t off = static_cast<uint16_t>(((uy & 1) << 13) + 80 * (uy >> 1) + (ux >> 2));
        const uint8_t mask = static_cast<uint8_t>(0xC0 >> (2 * (ux & 3)));
        uint8_t& b = cga[off & 0x3FFF];
        // 0xFF is colour 3 repeated in all four pixels of the byte, so this branch depends on
        // colour staying 3.
        b = static_cast<uint8_t>((b & ~mask) | (0xFF & mask));
      }
    }
    benchmark::ClobberMemory();
  };
  for (auto _ : state) lib();
  // The reported times come from these separate timed runs, not from the framework's loop above.
  report(state, best_ns(lib), best_ns(base), kPoints);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_pset_mode12h(benchmark::State& s) { BM_pset<true>(s, pcv::Adapter::vga, 0x8012); }
void BM_pset_mode4(benchmark::State& s) { BM_pset<false>(s, pcv::Adapter::cga, 0x8004); }
BENCHMARK(BM_pset_mode12h);
BENCHMARK(BM_pset_mode4);

// ---- full-screen clear -------------------------------------------------------------

// Baseline: every row's bytes stored at the row's offset, through the bank arithmetic.
void BM_clear(benchmark::State& state, pcv::Adapter adapter, int mode, int banks, int planes_n) {
  Rig rig(adapter, mode);
  if (!rig.ok()) {
    state.SkipWithError("mode set failed");
    return;
  }
  const int rows = gfx::_gfx.view.pel_height;
  const uint16_t bpr = gfx::_gfx.bytes_per_row;
  auto lib = [&] { gfx::_gfx_cls(gfx::_gfx.view, 1); };
  static std::array<std::array<uint8_t, 0x10000>, 4> mem;
  auto base = [&] {
    for (int y = 0; y < rows; ++y) {
      // Consecutive rows go to successive 0x2000-byte banks. With four banks, row 5 is the second
      // row of bank 1, at 0x2000 + bpr.
      const uint32_t off = banks == 1 ? uint32_t{bpr} * y
                                      : 0x2000u * (y % banks) + uint32_t{bpr} * (y / banks);
      for (int p = 0; p < planes_n; ++p) {
        uint8_t* row = &mem[p][off];
        const uint8_t value = p == 0 ? 0xFF : 0x00;
        for (uint16_t i = 0; i < bpr; ++i) row[i] = value;
      }
    }
    benchmark::ClobberMemory();
  };
  for (auto _ : state) lib();
  report(state, best_ns(lib), best_ns(base), 1);
}

void BM_clear_mode12h(benchmark::State& s) { BM_clear(s, pcv::Adapter::vga, 0x8012, 1, 4); }
void BM_clear_mode4(benchmark::State& s) { BM_clear(s, pcv::Adapter::cga, 0x8004, 2, 1); }
void BM_clear_hercules(benchmark::State& s) { BM_clear(s, pcv::Adapter::hercules, 2, 4, 1); }
BENCHMARK(BM_clear_mode12h);
BENCHMARK(BM_clear_mode4);
BENCHMARK(BM_clear_hercules);

// ---- 1000 random clipped lines in mode 12h -----------------------------------------

struct Seg {
  int16_t x1, y1, x2, y2;
};

// The baseline line: the same clipping and rounding, the same midpoint stepping, pixels
// read-modify-written into four plane arrays.
struct PlaneLines {
  std::array<std::array<uint8_t, 0x10000>, 4> planes{};
  int16_t vx1 = 0, vy1 = 0, vx2 = 639, vy2 = 479;
  uint16_t bpr = 80;
  int colour = 14;

  // Rounds p / d to nearest with halves up, for p >= 0 and d > 0: r(5, 2) is 12 / 4 = 3. Callers
  // pass distances, never signed differences.
  static int32_t r(int64_t p, int64_t d) { return static_cast<int32_t>((2 * p + d) / (2 * d)); }

  void plot(int32_t x, int32_t y) {
    const uint32_t off =
        (bpr * static_cast<uint32_t>(y) + (static_cast<uint32_t>(x) >> 3)) & 0xFFFF;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
      uint8_t& b = planes[p][off];
      b = static_cast<uint8_t>((b & ~mask) | (((colour >> p) & 1) ? mask : 0));
    }
  }

  void draw(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    // Taken after the swap and before clipping, so the stepping direction stays that of the whole
    // line.
    const bool neg = by < ay;
    int32_t dx = bx - ax, ady = neg ? ay - by : by - ay;
    if (ax < vx1 || bx > vx2) {
      if (ax > vx2 || bx < vx1) return;
      // Both side clips work from the unclipped ends, so the rounding of one cannot shift the
      // other.
      const int32_t ax0 = ax, ay0 = ay, bx0 = bx, by0 = by;
      // The distance is always subtracted from the end with the larger y, so ties go to the
      // smaller y in either direction. For (600,100)-(680,140), by = 140 - r(40 * 41, 80) = 140 -
      // 21 = 119.
      if (bx0 > vx2) {
        by = ay0 < by0 ? by0 - r(int64_t{ady} * (bx0 - vx2), dx)
                       : ay0 - r(int64_t{ady} * (vx2 - ax0), dx);
        bx = vx2;
      }
      if (ax0 < vx1) {
        ay = ay0 < by0 ? by0 - r(int64_t{ady} * (bx0 - vx1), dx)
                       : ay0 - r(int64_t{ady} * (vx1 - ax0), dx);
        ax = vx1;
      }
      // A line that side clipping narrows to one column draws nothing; a vertical line within the
      // side limits never enters this block.
      if (ax == bx) return;
      dx = bx - ax;
      ady = std::abs(by - ay);
    }
    const int32_t top = std::min(ay, by), bottom = std::max(ay, by);
    if (top < vy1 || bottom > vy2) {
      if (top > vy2 || bottom < vy1) return;
      const int32_t ay0 = ay, by0 = by;
      // The slope is now that of the side-clipped segment. If both edges cut it, each moves a
      // different end, so dx and ady stay valid for the second.
      if (bottom > vy2) {
        if (ay0 > by0) { ax += r(int64_t{dx} * (ay0 - vy2), ady); ay = vy2; }
        else { bx -= r(int64_t{dx} * (by0 - vy2), ady); by = vy2; }
      }
      if (top < vy1) {
        if (ay0 < by0) { ax += r(int64_t{dx} * (vy1 - ay0), ady); ay = vy1; }
        else { bx -= r(int64_t{dx} * (vy1 - by0), ady); by = vy1; }
      }
      dx = bx - ax;
      ady = std::abs(by - ay);
    }
    const bool xmaj = dx >= ady;
    const int32_t major = xmaj ? dx : ady, minor = xmaj ? ady : dx;
    int32_t x = ax, y = ay;
    // A steep rising line starts from its other end so that y can always increase; step = -1 then
    // carries x leftwards.
    if (!xmaj && ay > by) { x = bx; y = by; }
    // The sign of d decides when the minor axis moves, with zero counting as a move. From (0,0) to
    // (4,1), d runs -2, 0, -6, -4, -2, so y steps after x = 1. The loop plots major + 1 pixels,
    // both ends included.
    int32_t d = 2 * minor - major;
    const int32_t step = neg ? -1 : 1;
    for (int32_t k = 0; k <= major; ++k) {
      plot(x, y);
      if (d < 0) {
        d += 2 * minor;
      } else {
        d += 2 * (minor - major);
        if (xmaj) y += step; else x += step;
      }
      if (xmaj) ++x; else ++y;
    }
  }
};

void BM_lines_mode12h(benchmark::State& state) {
  Rig rig(pcv::Adapter::vga, 0x8012);
  if (!rig.ok()) {
    state.SkipWithError("mode set failed");
    return;
  }
  std::vector<Seg> segs(1000);
  uint32_t s = 99;
  for (Seg& g : segs) {
    // x spans -200 to 839 and y -200 to 679, a margin of 200 around the screen, so that the
    // clipping paths are exercised too.
    g.x1 = static_cast<int16_t>(static_cast<int>(lcg(s) % 1040) - 200);
    g.y1 = static_cast<int16_t>(static_cast<int>(lcg(s) % 880) - 200);
    g.x2 = static_cast<int16_t>(static_cast<int>(lcg(s) % 1040) - 200);
    g.y2 = static_cast<int16_t>(static_cast<int>(lcg(s) % 880) - 200);
  }
  auto lib = [&] {
    // Colour 14 must match PlaneLines::colour, or the two sides would write different pixels.
    for (const Seg& g : segs) benchmark::DoNotOptimize(gfx::line(g.x1, g.y1, g.x2, g.y2, 14, 0));
  };
  static PlaneLines pl;
  auto base = [&] {
    for (const Seg& g : segs) pl.draw(g.x1, g.y1, g.x2, g.y2);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) lib();
  // One run draws all 1000 segments, so a divisor of 1 leaves the times per 1000 lines.
  report(state, best_ns(lib), best_ns(base), 1);
}
BENCHMARK(BM_lines_mode12h);

}  // namespace
