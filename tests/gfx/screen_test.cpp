// `screen` on the virtual adapters: detection, the BIOS mode put in force for every
// argument form, the record after each layout's mode set, the same-mode rule, Hercules
// programming, the ANSI probe and the program-ending paths.
#include <string>

#include "gfx/gfx.h"
#include "gfx/hw/hercules.h"
#include "gfx_fixture.h"
#include "pc/pc.h"

namespace {

using gfx::_gfx;
using gfxtest::GfxFixture;
using pcv::Adapter;

// The mode is told twice: bios_mode reads the BIOS data area's current-mode byte, while
// _gfx.video_mode is what the library recorded. The tests check both because they may differ, as
// on a Hercules card, where the record says 9 and the BIOS byte 6.
class Screen : public GfxFixture {
 protected:
  uint8_t bios_mode() const { return machine_->bda(0x49); }
};

// The high byte of card_type names the adapters and the low byte the display. An EGA (0x04) beside
// a Hercules (0x10) gives 0x14, and with a monochrome display (0x01) the whole is 0x1401.
TEST_F(Screen, DetectionAnswers) {
  struct Case {
    Adapter adapter;
    uint16_t card_type;
  } cases[] = {
      {Adapter::vga, 0x0808},      {Adapter::vga_mono, 0x0801},
      {Adapter::ega, 0x0402},      {Adapter::ega_enhanced, 0x0404},
      {Adapter::ega_mono, 0x0401}, {Adapter::ega_mono_hercules, 0x1401},
      {Adapter::cga, 0x0202},      {Adapter::hercules, 0x1001},
      {Adapter::mda, 0x0101},      {Adapter::none, 0},
  };
  for (const Case& c : cases) {
    reset();
    boot(c.adapter);
    gfx::_gfx_get_card_type();
    EXPECT_EQ(_gfx.card_type, c.card_type) << pcv::adapter_name(c.adapter);
  }
}

// 0x0F selects the low byte of the cursor address, so 0x33 stands for a cursor position the
// program already had. The probe has to find the controller at 0x3D4 and still leave that value as
// it was. A CGA has nothing at the monochrome port 0x3B4, so the second probe and the Hercules
// check both answer 0.
TEST_F(Screen, CursorRegisterProbeLeavesTheRegister) {
  boot(Adapter::cga);
  pc::outp(0x3D4, 0x0F);
  pc::outp(0x3D5, 0x33);
  EXPECT_EQ(gfx::_check_crsr_reg(0x3D4), 1);
  EXPECT_EQ(gfx::_check_crsr_reg(0x3B4), 0);
  EXPECT_EQ(m().cga.crtc.reg(pcv::CrtcIndex::cursor_address_low), 0x33);
  EXPECT_EQ(gfx::_check_hercules_card(), 0);
}

// The BIOS mode put in force for each plain argument; -1 is error 0x0101.
TEST_F(Screen, BiosModeOfEachPlainArgument) {
  const Adapter adapters[] = {Adapter::cga,      Adapter::hercules, Adapter::ega,
                              Adapter::ega_enhanced, Adapter::ega_mono, Adapter::vga,
                              Adapter::vga_mono};
  // Columns in the order of `adapters`.
  const int expected[18][7] = {
      {3, 7, 3, 3, 7, 3, 7},                 // 0
      {4, 9, 4, 4, 4, 4, 4},                 // 1
      {6, 9, 6, 6, 6, 6, 6},                 // 2
      {4, 9, 0x10, 0x10, 0x0F, 0x10, 0x0F},  // 3
      {4, 9, 0x10, 0x10, 0x0F, 0x12, 0x11},  // 4
      {4, 9, 0x32, 0x32, 0x31, 0x32, 0x31},  // 5
      {4, 9, -1, -1, -1, -1, -1},            // 6
      {4, 9, -1, -1, -1, -1, -1},            // 7
      {4, 9, -1, -1, -1, -1, -1},            // 8
      {4, 9, -1, -1, -1, -1, -1},            // 9
      {4, 9, -1, -1, -1, -1, -1},            // 10
      {4, 9, -1, -1, -1, -1, -1},            // 11
      {4, 9, -1, -1, -1, -1, -1},            // 12
      {4, 9, -1, -1, -1, -1, -1},            // 13
      {4, 9, -1, -1, -1, -1, -1},            // 14
      {6, 9, -1, -1, -1, -1, -1},            // 15
      {4, 9, -1, -1, -1, -1, -1},            // 16
      {4, 9, -1, -1, -1, -1, -1},            // 17
  };
  for (int a = 0; a < 7; ++a) {
    for (int arg = 0; arg < 18; ++arg) {
      // screen skips detection when card_type is already set, so the record must be fresh for each
      // pair; otherwise the first adapter found would answer for the ones after it.
      reset();
      boot(adapters[a]);
      // Read before the call, so that a refused argument can be shown to leave the BIOS in this
      // mode. The record must hold it too, since a first call notes the mode it found even when it
      // then fails.
      const uint8_t start_mode = bios_mode();
      const int want = expected[arg][a];
      SCOPED_TRACE(testing::Message() << pcv::adapter_name(adapters[a]) << " argument " << arg);
      if (want < 0) {
        EXPECT_EQ(gfx::screen(arg), 0);
        EXPECT_EQ(_gfx.err_number, 1);
        EXPECT_EQ(_gfx.video_mode, start_mode);
        EXPECT_EQ(bios_mode(), start_mode);
        continue;
      }
      EXPECT_EQ(gfx::screen(arg), 1);
      EXPECT_EQ(_gfx.video_mode, want);
      // The Hercules set-up records 6. A monochrome display's BIOS takes no CGA mode and
      // stays in 7; the library records what it asked for all the same.
      const bool mono = adapters[a] == Adapter::ega_mono || adapters[a] == Adapter::vga_mono;
      // For example, screen(2) on the monochrome VGA records 6 while the BIOS byte stays 7. The 9
      // of the Hercules column is the library's own number, for which the BIOS byte must read 6.
      const bool refused = mono && (want == 4 || want == 6);
      EXPECT_EQ(bios_mode(), refused ? 7 : want == 9 ? 6 : want);
      EXPECT_EQ(_gfx.err_number, 0);
    }
  }
}

// A BIOS mode can be named in two ways: in the low byte with bit 15 set, as 0x800D, or in the high
// byte, as 0x0D00; both give 0x0D. screen_mode is the group the library files it under: 0x0D,
// 0x0E, 0x0F and 0x10 go under 3, 0x11 and 0x12 under 4.
TEST_F(Screen, ArgumentForms) {
  struct Case {
    Adapter adapter;
    int arg;
    int video_mode;  // -1: error 0x0101
    uint16_t screen_mode;
  } cases[] = {
      {Adapter::cga, 0x8006, 6, 2},       // the CGA rule is skipped
      {Adapter::cga, 0x800D, 0x0D, 3},
      {Adapter::cga, 0x8005, 4, 1},       // screen modes 0-2 take their own BIOS mode
      {Adapter::hercules, 0x8004, 9, 2},
      {Adapter::ega, 0x0D00, 0x0D, 3},
      {Adapter::ega, 0x1200, 0x12, 4},
      {Adapter::ega, 0x0012, 0x10, 3},    // high byte 0: the default of screen mode 3
      {Adapter::vga_mono, 0x0012, 0x0F, 3},
      {Adapter::vga, 0x8000, 3, 0},
      {Adapter::vga, 0x8007, 3, 0},
      {Adapter::vga_mono, 0x8003, 7, 0},
      {Adapter::vga, 0x800E, 0x0E, 3},
      {Adapter::vga, 0x8011, 0x11, 4},
      {Adapter::vga, 0x8033, 0x33, 5},
      {Adapter::vga, 0xF300, 0x7300, 5},  // record only
      {Adapter::vga, 0x800B, -1, 0},      // BIOS modes without a memory layout
      {Adapter::vga, 0x800C, -1, 0},
      {Adapter::vga, 0x0011, -1, 0},
  };
  for (const Case& c : cases) {
    reset();
    boot(c.adapter);
    SCOPED_TRACE(testing::Message() << pcv::adapter_name(c.adapter) << " 0x" << std::hex << c.arg);
    const int ok = gfx::screen(c.arg);
    // In the rows marked -1 the screen_mode column is only a filler and is not compared.
    if (c.video_mode < 0) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(_gfx.err_number, 1);
      continue;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(_gfx.video_mode, c.video_mode);
    EXPECT_EQ(gfx::last_screen_mode, c.screen_mode);
  }
}

// 0xF300 without bit 15 is 0x7300, which goes into the record while the BIOS stays in text mode 3.
// The size can then come only from set_video_resolution, which therefore has to be called first.
TEST_F(Screen, RecordOnlyModeLeavesTheHardware) {
  boot(Adapter::vga);
  gfx::set_video_resolution(640, 400);
  ASSERT_EQ(gfx::screen(0xF300), 1);
  EXPECT_EQ(bios_mode(), 3);
  EXPECT_EQ(_gfx.ram_type, 0x0004);
  EXPECT_EQ(_gfx.view.pel_width, 640);
  EXPECT_EQ(_gfx.view.pel_height, 400);
}

// 0xC868 has bit 15 set like the arguments that name a BIOS mode, but it is a value of its own
// that asks for the last mode again. Before any other call that is the mode the BIOS was found in:
// 3 here, 7 on the monochrome VGA below.
TEST_F(Screen, LastModeArgument) {
  boot(Adapter::vga);
  ASSERT_EQ(gfx::screen(0xC868), 1);  // at start: the BIOS mode found, text
  EXPECT_EQ(_gfx.video_mode, 3);
  EXPECT_EQ(_gfx.ram_type, 0);
  ASSERT_EQ(gfx::screen(1), 1);
  ASSERT_EQ(gfx::screen(0xC868), 1);
  EXPECT_EQ(_gfx.video_mode, 4);
  EXPECT_EQ(gfx::last_screen_mode, 1);

  reset();
  boot(Adapter::vga_mono);
  ASSERT_EQ(gfx::screen(0xC868), 1);
  EXPECT_EQ(_gfx.video_mode, 7);
}

// An EGA beside a Hercules card is detected as 0x1401 but refused with the same error 2 as no
// adapter at all.
TEST_F(Screen, NoUsableAdapter) {
  for (Adapter a : {Adapter::none, Adapter::ega_mono_hercules}) {
    reset();
    boot(a);
    // A marker: a first call that succeeds uses up the requested view_type and leaves 1 there, so
    // a 2 that survives shows that the call gave up before that step.
    _gfx.view.view_type = 2;
    EXPECT_EQ(gfx::screen(4), 0) << pcv::adapter_name(a);
    EXPECT_EQ(_gfx.err_number, 2);
    EXPECT_EQ(gfx::last_screen_mode, 0xFF);
    EXPECT_EQ(_gfx.ansi_flag, 0x00FF);  // nothing else of the first call happened
    EXPECT_EQ(_gfx.view.view_type, 2);
    EXPECT_EQ(_gfx.ram_type, 0xFF08);
  }
  // The next call starts over: a preset adapter skips detection.
  _gfx.card_type = 0x0202;
  // The machine is still the EGA and Hercules pair of the last turn. The record alone, now saying
  // CGA with a colour display, turns the refusal into mode 4.
  EXPECT_EQ(gfx::screen(4), 1);
  EXPECT_EQ(_gfx.video_mode, 4);
}

// Detection would find the VGA, where screen(4) means mode 0x12. With the CGA's 0x0202 preset the
// CGA rule applies and gives 4, and the preset value must still be there afterwards.
TEST_F(Screen, PresetCardTypeSkipsDetection) {
  boot(Adapter::vga);
  _gfx.card_type = 0x0202;
  ASSERT_EQ(gfx::screen(4), 1);
  EXPECT_EQ(_gfx.video_mode, 4);
  EXPECT_EQ(bios_mode(), 4);
  EXPECT_EQ(_gfx.card_type, 0x0202);
}

// The virtual resolution is independent of the real one: request 3 picks the 640 by 350 layout
// although screen(4) sets a 640 by 480 mode. The direction set beforehand is not kept but returns
// to 0.
TEST_F(Screen, FirstCallReadsStartState) {
  boot(Adapter::vga);
  _gfx.view.view_type = 3;  // virtual resolution request 3 before the first call
  _gfx.view.dir_x = -1;
  ASSERT_EQ(gfx::screen(4), 1);
  EXPECT_EQ(_gfx.view.dir_x, 0);
  EXPECT_EQ(_gfx.view.dir_y, 0);
  EXPECT_EQ(gfx::virt_layout, &gfx::mode_layouts[5]);
  EXPECT_EQ(_gfx.view.xlat_virt_x, 640);
  EXPECT_EQ(_gfx.view.xlat_virt_y, 350);
  EXPECT_EQ(_gfx.view.view_type, 1);
}

// Several columns follow from the layout. A row of 320 two-bit pixels takes 320 * 2 / 8 = 80
// bytes, and one of 720 one-bit pixels 90. In the banked layouts bank_wrap is the size of the
// banked memory less one row: 0x4000 - 80 = 0x3FB0 on the CGA, 0x8000 - 90 = 0x7FA6 on the
// Hercules. The planar rows all have 0xFF00.
TEST_F(Screen, RecordAfterEachLayoutsModeSet) {
  struct Case {
    Adapter adapter;
    int arg;
    uint16_t width, height, bytes_per_row, bank_wrap, ram_type, seg;
  } cases[] = {
      {Adapter::cga, 1, 320, 200, 80, 0x3FB0, 0x0100, 0xB800},
      {Adapter::cga, 2, 640, 200, 80, 0x3FB0, 0x0002, 0xB800},
      {Adapter::hercules, 2, 720, 348, 90, 0x7FA6, 0x0006, 0xB000},
      {Adapter::vga, 0x800D, 320, 200, 40, 0xFF00, 0x0204, 0xA000},
      {Adapter::vga, 0x800E, 640, 200, 80, 0xFF00, 0x0204, 0xA000},
      {Adapter::ega_mono, 3, 640, 350, 80, 0xFF00, 0x0004, 0xA000},
      {Adapter::ega, 3, 640, 350, 80, 0xFF00, 0x0204, 0xA000},
      {Adapter::vga_mono, 4, 640, 480, 80, 0xFF00, 0x0004, 0xA000},
      {Adapter::vga, 4, 640, 480, 80, 0xFF00, 0x0204, 0xA000},
      {Adapter::vga, 5, 800, 600, 100, 0xFF00, 0x0004, 0xA000},       // 32h: even row
      {Adapter::vga_mono, 5, 800, 600, 100, 0xFF00, 0x0204, 0xA000},  // 31h: odd row
  };
  for (const Case& c : cases) {
    reset();
    boot(c.adapter);
    // Set for all cases, but only the two rows with argument 5 show 800 by 600; the other modes
    // must keep their own size in spite of it.
    gfx::set_video_resolution(800, 600);
    SCOPED_TRACE(testing::Message() << pcv::adapter_name(c.adapter) << " " << c.arg);
    ASSERT_EQ(gfx::screen(c.arg), 1);
    const gfx::ViewBlock& v = _gfx.view;
    EXPECT_EQ(v.pel_width, c.width);
    EXPECT_EQ(v.pel_height, c.height);
    EXPECT_EQ(v.view_x1, 0);
    EXPECT_EQ(v.view_y1, 0);
    // The viewport's edges are inclusive, so the last column is the width less one, 319 for 320
    // pixels.
    EXPECT_EQ(v.view_x2, c.width - 1);
    EXPECT_EQ(v.view_y2, c.height - 1);
    EXPECT_EQ(_gfx.bytes_per_row, c.bytes_per_row);
    EXPECT_EQ(_gfx.text_columns, c.bytes_per_row);
    EXPECT_EQ(_gfx.bank_wrap, c.bank_wrap);
    EXPECT_EQ(_gfx.ram_type, c.ram_type);
    EXPECT_EQ(_gfx.video_seg, c.seg);
    EXPECT_EQ(v.fg_color, 7);
    EXPECT_EQ(v.bg_color, 0);
    EXPECT_EQ(_gfx.text_attr, 7);
  }
}

// Going to text resets the address method, the segment and the viewport's corner, which becomes
// (1, 1), but the pixel size and the colour map remain those of the 640 by 200 mode. Drawing after
// text mode goes on with that map.
TEST_F(Screen, TextModeKeepsTheGraphicsFields) {
  boot(Adapter::cga);
  ASSERT_EQ(gfx::screen(2), 1);
  ASSERT_EQ(gfx::screen(0), 1);
  EXPECT_EQ(bios_mode(), 3);
  EXPECT_EQ(_gfx.ram_type, 0);
  EXPECT_EQ(_gfx.video_seg, 0xB800);
  EXPECT_EQ(_gfx.view.view_x1, 1);
  EXPECT_EQ(_gfx.view.view_y1, 1);
  EXPECT_EQ(_gfx.view.pel_width, 640);
  EXPECT_EQ(gfx::_gfx_color_table, gfx::two_color_map);
}

// Each value is changed to something a full mode set would overwrite. The byte in video memory
// shows whether the screen was cleared, the colours whether the defaults came back, and the zeroed
// pel_width that the record is filled in again even though the hardware is left alone.
TEST_F(Screen, SameModeTwiceDoesNotTouchTheHardware) {
  boot(Adapter::cga);
  ASSERT_EQ(gfx::screen(1), 1);
  pc::pokeb(0xB800, 0x0000, 0x55);
  _gfx.view.fg_color = 3;
  _gfx.view.bg_color = 2;
  _gfx.text_attr = 0x1F;
  _gfx.view.pel_width = 0;
  ASSERT_EQ(gfx::screen(1), 1);
  EXPECT_EQ(pc::peekb(0xB800, 0x0000), 0x55);  // not cleared
  EXPECT_EQ(_gfx.view.fg_color, 3);
  EXPECT_EQ(_gfx.view.bg_color, 2);
  EXPECT_EQ(_gfx.text_attr, 0x1F);
  EXPECT_EQ(_gfx.view.pel_width, 320);  // the record is refilled
  // The counterpart: a different mode does clear the memory and restore the colours, which shows
  // that the markers above could have been lost.
  ASSERT_EQ(gfx::screen(2), 1);
  EXPECT_EQ(pc::peekb(0xB800, 0x0000), 0x00);
  EXPECT_EQ(_gfx.view.fg_color, 7);
  EXPECT_EQ(_gfx.view.bg_color, 0);
  EXPECT_EQ(_gfx.text_attr, 7);
}

// The drawing code reaches its view block through _view_cb. When that points elsewhere, screen
// must bring the other block up to date as well, including the function that reads points.
TEST_F(Screen, OtherViewBlockGetsACopy) {
  boot(Adapter::vga);
  gfx::ViewBlock other;
  gfx::_view_cb = &other;
  ASSERT_EQ(gfx::screen(4), 1);
  EXPECT_EQ(other.pel_width, 640);
  EXPECT_EQ(other.view_y2, 479);
  EXPECT_EQ(other.get_pt_fcn, &gfx::_get_pt);
  // other lives only as long as this test, so the global pointer has to return to the record's own
  // block.
  gfx::_view_cb = &_gfx.view;
}

// Compares registers 0 to 11, the timing and cursor shape. The start and cursor addresses follow
// from register 12 on and are left out, since they change with use. The table must hold at least
// 12 bytes.
bool crtc_holds(const pcv::Crtc6845& crtc, const uint8_t* table) {
  for (int r = 0; r < 12; ++r)
    if (crtc.reg(static_cast<pcv::CrtcIndex>(r)) != table[r]) return false;
  return true;
}

// The bytes at 0x0100 and 0x7FFF lie in the first 32 KB page, the second of them at its very end,
// and 0x8000 is the first byte beyond it. Together they catch a clear that stops short or runs
// over.
TEST_F(Screen, HerculesProgrammedByPorts) {
  boot(Adapter::hercules);
  m().mono.vram[0x0100] = 0xAA;
  m().mono.vram[0x7FFF] = 0xAA;
  m().mono.vram[0x8000] = 0x77;  // second page: not part of the clear
  ASSERT_EQ(gfx::screen(2), 1);
  EXPECT_TRUE(crtc_holds(m().mono.crtc, gfx::herc_gfx_crtc));
  EXPECT_EQ(m().mono.configuration(), 0x03);
  EXPECT_EQ(m().mono.mode_control(), 0x0B);
  EXPECT_EQ(m().mono.vram[0x0100], 0x00);
  EXPECT_EQ(m().mono.vram[0x7FFF], 0x00);
  EXPECT_EQ(m().mono.vram[0x8000], 0x77);
  EXPECT_EQ(bios_mode(), 6);
  EXPECT_EQ(_gfx.video_mode, 9);

  gfx::_set_herc_text_mode();
  EXPECT_TRUE(crtc_holds(m().mono.crtc, gfx::herc_text_crtc));
  EXPECT_EQ(m().mono.configuration(), 0x00);
  EXPECT_EQ(m().mono.mode_control(), 0x29);
  EXPECT_EQ(bios_mode(), 7);
  // The first two cells and the last one: 80 * 25 cells of two bytes end at 4000, so the last
  // begins at 3998. Each must hold a blank with attribute 7.
  for (uint32_t off : {0u, 2u, 3998u}) {
    EXPECT_EQ(m().mono.vram[off], 0x20) << off;
    EXPECT_EQ(m().mono.vram[off + 1], 0x07) << off;
  }
}

// Leaving graphics must replace the library's mode 9 by 7, the monochrome text mode, and not by
// the 3 that argument 0 gives on colour displays.
TEST_F(Screen, HerculesTextThroughTheBios) {
  boot(Adapter::hercules);
  ASSERT_EQ(gfx::screen(2), 1);
  ASSERT_EQ(gfx::screen(0), 1);
  EXPECT_EQ(bios_mode(), 7);
  EXPECT_EQ(_gfx.video_mode, 7);
  EXPECT_EQ(_gfx.ram_type, 0);
}

// The probe writes the cursor-right sequence, ESC [ 1 C. A driver obeys it and the cells stay as
// they were. Without one the four characters land in columns 1 to 4, and the probe backs up and
// writes four blanks over them, so the Qs there vanish. Column 5 is out of reach either way.
TEST_F(Screen, AnsiProbe) {
  for (bool driver : {false, true}) {
    reset();
    boot(Adapter::vga, driver);
    // Row 1, columns 1 to 5 hold 'Q'; the cursor is at row 5, column 7.
    for (uint16_t col = 1; col <= 5; ++col)
      pc::pokeb(0xB800, static_cast<uint16_t>((80 + col) * 2), 'Q');
    pc::Regs r;
    r.ah() = 0x02;
    r.dh() = 5;
    r.dl() = 7;
    pc::int86(0x10, r, r);
    ASSERT_EQ(gfx::screen(0), 1);
    SCOPED_TRACE(driver ? "with driver" : "without driver");
    EXPECT_EQ(_gfx.ansi_flag, driver ? 1 : 0);
    for (uint16_t col = 1; col <= 4; ++col)
      EXPECT_EQ(pc::peekb(0xB800, static_cast<uint16_t>((80 + col) * 2)), driver ? 'Q' : ' ')
          << col;
    EXPECT_EQ(pc::peekb(0xB800, (80 + 5) * 2), 'Q');
    // Cleared first, so that the 5 and 7 left from setting the cursor cannot pass for the answer.
    // Function 3 returns the row in DH and the column in DL, which shows that the probe put the
    // cursor back.
    r = pc::Regs{};
    r.ah() = 0x03;
    pc::int86(0x10, r, r);
    EXPECT_EQ(r.dh(), 5);
    EXPECT_EQ(r.dl(), 7);
  }
}

// A fresh record has 0x00FF in ansi_flag, meaning not yet probed. With 0 there the answer counts
// as known, so even a first call to screen must write nothing to the console.
TEST_F(Screen, AnsiProbeRunsOnce) {
  boot(Adapter::vga);
  _gfx.ansi_flag = 0;
  const size_t from = m().console.transcript().size();
  ASSERT_EQ(gfx::screen(4), 1);
  EXPECT_EQ(console_since(from), "");
}

// The text argument 0 ends the program just as 4 does. The call does not return, so it runs in a
// child process whose exit status and console output are compared.
TEST_F(Screen, MonochromeAdapterEndsTheProgram) {
  for (int arg : {0, 4}) {
    reset();
    boot(Adapter::mda);
    const auto out = run_in_child([arg] { gfx::screen(arg); });
    EXPECT_EQ(out.status, 1) << arg;
    // The first call's ANSI probe (no driver) comes first.
    EXPECT_EQ(out.console, "\x1b[1C\b\b\b\b    Sorry, no graphics on a Monchrome Display Card\n")
        << arg;
  }
}

// no_init is the common end for drawing without a mode; pset at the origin before any mode gives
// the same message and status.
TEST_F(Screen, DrawingBeforeAnyModeEndsTheProgram) {
  boot(Adapter::vga);
  const auto out = run_in_child([] { gfx::no_init(); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.console, "Sorry, you must set graphics mode with SCREEN()\n");
}

TEST_F(Screen, EgaPaletteFromATable) {
  boot(Adapter::ega_enhanced);
  ASSERT_EQ(gfx::screen(3), 1);
  uint8_t table[17];
  // The values run from 0x3F down to 0x2F: all different, so that a swapped or shifted entry
  // shows, and all within the six bits of a palette register. Entry 16 is the border colour.
  for (int i = 0; i < 17; ++i) table[i] = static_cast<uint8_t>(0x3F - i);
  gfx::_set_ega_palette(table);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m().ega.palette(i), table[i]) << i;
  EXPECT_EQ(m().ega.attr(pcv::AttrIndex::overscan), table[16]);
}

TEST_F(Screen, CallBiosAndDataSegment) {
  boot(Adapter::ega_enhanced);
  gfx::BiosRegs r;
  r.ah() = 0x0F;
  // Only the low byte is the interrupt number, so 0x0110 calls 0x10. Function 0x0F then answers
  // with the mode in AL and the number of columns in AH.
  const uint16_t flags = gfx::call_bios(0x0110, &r, &r);  // low byte 10h: the video BIOS
  EXPECT_EQ(flags & pc::kCarryFlag, 0);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
  // The offset comes first and the segment second, the reverse of pc::peekb and pc::pokeb.
  EXPECT_EQ(gfx::_gfx_lpeek(0x49, 0x40), 3);

  // gfx_ds serves one call as its data and extra segment: a table at gfx_ds:DX.
  uint8_t table[17];
  for (int i = 0; i < 17; ++i) table[i] = static_cast<uint8_t>(0x3F - i);
  const pc::FarPtr p = pc::far_ptr(table, sizeof table);
  gfx::gfx_ds = p.seg;
  r = gfx::BiosRegs{};
  // Function 0x10, subfunction 2 loads the 16 palette registers and the border from 17 bytes at
  // ES:DX, so the call works only if gfx_ds reaches the extra segment.
  r.ax = 0x1002;
  r.dx = p.off;
  gfx::call_bios(0x10, &r, &r);
  // The call must clear gfx_ds, or the next one would run with the segment of a table that may be
  // gone.
  EXPECT_EQ(gfx::gfx_ds, 0);
  EXPECT_EQ(m().ega.palette(5), table[5]);
}

}  // namespace
