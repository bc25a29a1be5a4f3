// The plotting loop and the program's end seen at the PC interface: per plotted point one
// point through the EGA/VGA bracket, one key test and one mouse poll; at the end the text
// mode set and the mouse driver reset last.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../gfx/trace/trace_fixture.h"
#include "explorer/maps.h"
#include "explorer/menu.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "pc/virtual/machine/machine.h"
#include "support/machine_fixture.h"

namespace {

using tracetest::Seq;
using tracetest::Tokens;

constexpr pcv::Key kSpace{0x39, ' '}, kEsc{0x01, 27}, kEnter{0x1C, '\r'}, kThree{0x04, '3'};

class LoopTrace : public testsupport::MachineFixture {
 protected:
  void SetUp() override { gfx::_reset_library_state(); }
  void TearDown() override {
    pctrace::g_recorder.on = false;
    pctrace::g_recorder.events.clear();
    MachineFixture::TearDown();
    explorer::xmin = explorer::xmax = explorer::ymin = explorer::ymax = 0.0;
  }
};

// The world-to-device rounding of the float view: add +-0.5, truncate, 16 bits.
int16_t flt_to_int(double v) {
  const double t = std::trunc(v > 0 ? v + 0.5 : v - 0.5);
  return static_cast<int16_t>(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
}

// What the map saw at each call: the point just plotted and where the trace stood.
struct Call {
  double x, y;
  size_t events;
  uint64_t key_tests;
};
std::vector<Call> g_calls;
size_t g_stop_after = 0;

void recording_gingerbreadman(double* x, double* y) {
  g_calls.push_back({*x, *y, pctrace::g_recorder.events.size(), pcv::machine().key_tests()});
  if (g_calls.size() == g_stop_after) pcv::machine().keyboard.push(kEsc);
  explorer::gingerbreadman(x, y);
}

TEST_F(LoopTrace, OnePointOneKeyTestAndOneMousePollPerCycle) {
  pcv::Machine& m = boot(pcv::Adapter::vga);
  explorer::resetmouse();
  explorer::setupmouse();
  ASSERT_EQ(gfx::screen(4), 1);
  ASSERT_EQ(gfx::screen(0), 1);
  explorer::xmin = -6.0, explorer::xmax = 11.0, explorer::ymin = -7.0, explorer::ymax = 12.0;
  m.keyboard.push(kSpace);  // "Press any key to begin."
  g_calls.clear();
  g_stop_after = 40;
  pctrace::g_recorder.events.clear();
  pctrace::g_recorder.on = true;
  explorer::iterate(recording_gingerbreadman);
  pctrace::g_recorder.on = false;
  const std::vector<pctrace::Event> ev = pctrace::g_recorder.events;
  ASSERT_EQ(g_calls.size(), g_stop_after);

  // The float view on 640 x 480 for x -6..11, y -7..12 (y upward, from the bottom row).
  const double xs = 640.0 / 17.0, ys = -(480.0 / 19.0);
  const int16_t org_x = static_cast<int16_t>(0 + flt_to_int(6.0 * xs));
  const int16_t org_y = static_cast<int16_t>(479 + flt_to_int(7.0 * ys));
  auto pset_of = [&](Seq& s, double x, double y) {
    const int dx = static_cast<int16_t>(org_x + flt_to_int(x * xs));
    const int dy = static_cast<int16_t>(org_y + flt_to_int(y * ys));
    s.w2();
    if (dx >= 0 && dx < 640 && dy >= 0 && dy < 480)
      s.gc(8, 0x80u >> (dx % 8)).latched(80u * dy + dx / 8u, 3);
    s.clean_up();
  };
  auto tokens = [&](size_t from, size_t to) {
    Tokens t;
    for (size_t i = from; i < to; ++i) t.push_back(tracetest::token(ev[i]));
    return t;
  };
  // The first point, then per cycle: the map, a key test, a mouse poll, the next point.
  {
    Seq first;
    pset_of(first, 0.0, 0.0);
    const Tokens before = tokens(0, g_calls[0].events);
    ASSERT_GE(before.size(), first.t.size());
    tracetest::expect_trace(Tokens(before.end() - first.t.size(), before.end()), first.t);
    EXPECT_EQ(before[before.size() - first.t.size() - 1], "int33:0003");  // the position
  }
  for (size_t i = 0; i + 1 < g_calls.size(); ++i) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    const size_t from = g_calls[i].events, to = g_calls[i + 1].events;
    Seq want;
    want.t.push_back("int33:0003");
    pset_of(want, g_calls[i + 1].x, g_calls[i + 1].y);
    tracetest::expect_trace(tokens(from, to), want.t);
    ASSERT_LT(from, ev.size());
    EXPECT_EQ(ev[from].key_tests, g_calls[i].key_tests + 1);  // one key test before the poll
    EXPECT_EQ(g_calls[i + 1].key_tests, g_calls[i].key_tests + 1);
  }
  // ESC ends the loop after that cycle's mouse poll; the cursor was never shown.
  EXPECT_EQ(tokens(g_calls.back().events, ev.size()), Tokens{"int33:0003"});
}

// The interrupts of a whole run that ends in the menu: BIOS mode sets (INT 10h, AH = 0)
// and the last interrupt of all, the mouse driver's reset.
TEST_F(LoopTrace, ShutdownSetsTextModeAndResetsTheMouseLast) {
  struct Case {
    const char* name;
    pcv::Adapter adapter;
    std::vector<pcv::Key> keys;
    Tokens mode_sets;
    uint8_t bios_mode;
  } cases[] = {
      {"vga, esc in the menu", pcv::Adapter::vga, {kEsc}, {"int10:0012", "int10:0003"}, 3},
      {"vga, after plotting", pcv::Adapter::vga, {kThree, kEnter, kEnter, kSpace, kEsc, kEsc},
       {"int10:0012", "int10:0003", "int10:0012", "int10:0003"}, 3},
      {"cga, after plotting", pcv::Adapter::cga, {kThree, kEnter, kEnter, kSpace, kEsc, kEsc},
       {"int10:0004", "int10:0006", "int10:0003", "int10:0004", "int10:0006", "int10:0003"}, 3},
      // Graphics by the card's ports; text through BIOS mode 7.
      {"hercules, after plotting", pcv::Adapter::hercules,
       {kThree, kEnter, kEnter, kSpace, kEsc, kEsc}, {"int10:0007", "int10:0007"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::_reset_library_state();
    pcv::Machine& m = boot(c.adapter);
    for (const pcv::Key& k : c.keys) m.keyboard.push(k);
    const Tokens all = tracetest::record([] { EXPECT_EQ(explorer::main(), 0); });
    Tokens sets, interrupts;
    for (const std::string& t : all) {
      if (t.rfind("int", 0) == 0) interrupts.push_back(t);
      if (t.rfind("int10:00", 0) == 0) sets.push_back(t);
    }
    EXPECT_EQ(sets, c.mode_sets);
    ASSERT_FALSE(interrupts.empty());
    EXPECT_EQ(interrupts.back(), "int33:0000");
    EXPECT_EQ(m.bda(0x49), c.bios_mode);
    EXPECT_FALSE(m.mouse_driver.cursor_visible());
    EXPECT_TRUE(m.keyboard.empty());
  }
}

}  // namespace
