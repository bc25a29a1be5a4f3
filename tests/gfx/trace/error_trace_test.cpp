// The error report's '*': the text mode the library asks the BIOS for before it ends the
// program, mode 3 on every display but the Hercules card's (which it programs itself),
// monochrome ones included.
#include <string>

#include "../gfx_fixture.h"
#include "gfx/gfx.h"
#include "trace_fixture.h"

namespace {

using gfx::_gfx;

class ErrorTrace : public gfxtest::GfxFixture {};

TEST_F(ErrorTrace, StarAsksForTextMode3OnEveryBiosDisplay) {
  struct Case {
    pcv::Adapter adapter;
    int mode;          // graphics mode set before the report
    std::string sets;  // INT 10h AH = 0 calls after the key, space-separated
  } cases[] = {
      {pcv::Adapter::cga, 1, "0003"},
      {pcv::Adapter::ega, 3, "0003"},
      {pcv::Adapter::ega_mono, 3, "0003"},  // where screen(0) would choose 7
      {pcv::Adapter::vga, 4, "0003"},
      {pcv::Adapter::vga_mono, 4, "0003"},
      {pcv::Adapter::hercules, 2, "0007"},  // the card's text restore: BIOS mode 7, then ports
  };
  constexpr pcv::Key kStar{0x37, '*'};
  for (const Case& c : cases) {
    SCOPED_TRACE(pcv::adapter_name(c.adapter));
    reset();
    boot(c.adapter);
    ASSERT_EQ(gfx::screen(c.mode), 1);
    _gfx.err_report = 1;
    m().keyboard.push(kStar);
    const auto out = run_in_child(
        [&] {
          pctrace::g_recorder.events.clear();
          pctrace::g_recorder.on = true;
          gfx::_set_gfx_err_number(0x0301);
        },
        [&] {
          pctrace::g_recorder.on = false;
          std::string s;
          for (const pctrace::Event& e : pctrace::g_recorder.events)
            if (e.kind == pctrace::Kind::interrupt && e.a == 0x10 && (e.b >> 8) == 0)
              s += (s.empty() ? "" : " ") + tracetest::hex(e.b, 4);
          return s;
        });
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.probe, c.sets);
  }
}

}  // namespace
