// Error recording, the warning report and its two key outcomes, and the library's raw
// console output.
#include <cstdio>
#include <string>

#include "gfx/gfx.h"
#include "gfx/hw/hercules.h"
#include "gfx_fixture.h"

namespace {

using gfx::_gfx;
using gfxtest::GfxFixture;

// Runs the library's error recorder on a virtual PC and checks what a call can change: err_number,
// the console transcript and the waiting key. The report flag, the earlier number and the key have
// to be in place before the call, since a report reads a key; the transcript size is taken first
// so that just the new output is compared. The case that ends the program runs in a forked child.
constexpr const char* kPrompt = "\n\rPRESS ANY KEY TO CONTINUE -- or -- '*' TO EXIT\n\r";
constexpr pcv::Key kKeyX{0x2D, 'x'};
constexpr pcv::Key kKeyStar{0x37, '*'};

class Errors : public GfxFixture {};

TEST_F(Errors, SilentByDefault) {
  boot(pcv::Adapter::vga);
  m().keyboard.push(kKeyX);
  const size_t from = m().console.transcript().size();
  EXPECT_EQ(gfx::_set_gfx_err_number(0x0102), 0);
  EXPECT_EQ(_gfx.err_number, 2);
  EXPECT_EQ(console_since(from), "");
  EXPECT_EQ(m().keyboard.size(), 1);  // no key read
}

// The high byte of a code picks the routine name and the low byte the message: 0x280E is routine
// 40 with message 14. A caller's name counts only with routine 0, so "IGNORED" stays out of the
// text for 0x2901.
TEST_F(Errors, ReportTextAndContinue) {
  struct Case {
    uint16_t before;  // err_number before the call
    int code;
    const char* name;
    const char* text;  // between "WARNING: " and the prompt
    uint16_t after;
  } cases[] = {
      {0, 0x0301, nullptr, "LINE -- BAD ARG", 1},
      {0, 0x0102, nullptr, "SCREEN -- BAD VIDEO", 2},
      {2, 0x0300, nullptr, "LINE -- BAD VIDEO", 2},  // number 0: the previous message
      {0, 0x0311, nullptr, "LINE -- ", 17},          // no message above 14
      {0, 0x280E, nullptr, "FONT_SPACING -- BAD FONT HANDLE", 14},
      {0, 0x0005, "MY_ROUTINE", "MY_ROUTINE -- BAD RADIUS", 5},
      {0, 0x0005, nullptr, " -- BAD RADIUS", 5},
      {0, 0x2901, "IGNORED", " -- BAD ARG", 1},  // routine ids above 40 have no name
      {0, 0xFF01, nullptr, " -- BAD ARG", 1},
  };
  for (const Case& c : cases) {
    reset();
    boot(pcv::Adapter::vga);
    _gfx.err_report = 1;
    _gfx.err_number = c.before;
    m().keyboard.push(kKeyX);
    const size_t from = m().console.transcript().size();
    EXPECT_EQ(gfx::_set_gfx_error(c.code, c.name), 0) << c.text;
    // The key is echoed by the DOS input function.
    EXPECT_EQ(console_since(from), std::string("WARNING: ") + c.text + kPrompt + "x");
    EXPECT_EQ(_gfx.err_number, c.after) << c.text;
    EXPECT_TRUE(m().keyboard.empty());
  }
}

TEST_F(Errors, StarRestoresTextModeAndEnds) {
  struct Case {
    pcv::Adapter adapter;
    int mode;                // graphics mode set before the report
    std::string text_state;  // what the probe finds afterwards
  } cases[] = {
      {pcv::Adapter::cga, 1, "bios mode 3"},
      {pcv::Adapter::vga, 4, "bios mode 3"},
      {pcv::Adapter::hercules, 2, "herc text"},
  };
  for (const Case& c : cases) {
    reset();
    boot(c.adapter);
    ASSERT_EQ(gfx::screen(c.mode), 1);
    _gfx.err_report = 1;
    m().keyboard.push(kKeyStar);
    // The '*' key ends the program, so the call runs in a fork. The probe has to run there too,
    // because the child's mode change does not reach the parent's copy of the machine.
    const auto out = run_in_child(
        [] { gfx::_set_gfx_err_number(0x0301); },
        [this] {
          if (m().mono.hercules()) {
            // The Hercules is judged by its first twelve CRTC registers instead of the BIOS mode
            // byte; the first one that differs is named in the result.
            for (int r = 0; r < 12; ++r)
              if (m().mono.crtc.reg(static_cast<pcv::CrtcIndex>(r)) != gfx::herc_text_crtc[r])
                return std::string("herc register ") + std::to_string(r);
            return std::string("herc text");
          }
          return "bios mode " + std::to_string(m().bda(0x49));
        });
    SCOPED_TRACE(pcv::adapter_name(c.adapter));
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.console, std::string("WARNING: LINE -- BAD ARG") + kPrompt + "*");
    EXPECT_EQ(out.probe, c.text_state);
  }
}

TEST_F(Errors, PutsWritesBytesAsTheyAre) {
  boot(pcv::Adapter::vga);
  const size_t from = m().console.transcript().size();
  gfx::_gfx_puts("a\nb\tc\r");
  EXPECT_EQ(console_since(from), "a\nb\tc\r");
}

}  // namespace
