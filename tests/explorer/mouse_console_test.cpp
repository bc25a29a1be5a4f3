// The mouse and console wrappers against the virtual PC's driver and video BIOS.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "explorer/console.h"
#include "explorer/mouse.h"
#include "explorer_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"

namespace {

using explorertest::ExplorerFixture;

class MouseConsole : public ExplorerFixture {};

TEST_F(MouseConsole, ResetTellsWhetherADriverIsInstalled) {
  boot(pcv::Adapter::vga, /*mouse=*/false);
  EXPECT_EQ(explorer::resetmouse(), 0);
  boot(pcv::Adapter::vga, /*mouse=*/true);
  EXPECT_EQ(explorer::resetmouse(), 0xFFFF);
  EXPECT_FALSE(m().mouse_driver.cursor_visible());
}

TEST_F(MouseConsole, SetupGivesTheCrosshairHotSpotTextCursorAndRanges) {
  boot(pcv::Adapter::cga);
  explorer::resetmouse();
  explorer::setupmouse();
  const pcv::MouseDriver& d = m().mouse_driver;
  EXPECT_EQ(d.text_type(), 1);  // hardware cursor, scan lines 0 to 15
  EXPECT_EQ(d.text_a(), 0);
  EXPECT_EQ(d.text_b(), 15);
  EXPECT_EQ(d.hot_x(), 8);
  EXPECT_EQ(d.hot_y(), 8);
  std::array<uint16_t, 16> cursor{};
  for (int row : {2, 3, 4, 5, 6, 10, 11, 12, 13, 14}) cursor[row] = 0x0080;
  cursor[8] = 0x3E3E;
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(d.screen_mask()[row], 0xFFFF) << "row " << row;
    EXPECT_EQ(d.cursor_mask()[row], cursor[row]) << "row " << row;
  }

  // The ranges hold whatever the mode: on the 320 x 200 screen the mouse still reaches
  // 639 x 479, and no further.
  ASSERT_EQ(gfx::screen(4), 1);
  int16_t x = 0, y = 0;
  const std::array<std::array<int, 4>, 3> moves{{
      {600, 400, 600, 400}, {2000, 2000, 639, 479}, {-5, -5, 0, 0}}};
  for (const auto& mv : moves) {
    m().mouse_driver.host_move(mv[0], mv[1]);
    EXPECT_EQ(explorer::mouse_status(&x, &y), 0);
    EXPECT_EQ(x, mv[2]);
    EXPECT_EQ(y, mv[3]);
  }
}

TEST_F(MouseConsole, ShowAndHideArePaired) {
  boot(pcv::Adapter::vga);
  explorer::resetmouse();
  explorer::showmouse();
  EXPECT_TRUE(m().mouse_driver.cursor_visible());
  explorer::hidemouse();
  EXPECT_FALSE(m().mouse_driver.cursor_visible());
}

TEST_F(MouseConsole, StatusAndPressCounts) {
  boot(pcv::Adapter::vga);
  explorer::resetmouse();
  explorer::setupmouse();
  ASSERT_EQ(gfx::screen(4), 1);
  pcv::MouseDriver& d = m().mouse_driver;
  int16_t x = -1, y = -1;

  d.host_move(100, 50);
  d.host_buttons(pcv::kLeft);
  d.host_move(120, 60);
  // Held down: every status call reports it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(explorer::mouse_status(&x, &y), 1);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 60);
  d.host_buttons(0);
  EXPECT_EQ(explorer::mouse_status(&x, &y), 0);

  // One press, at (100, 50); the second query finds none and leaves x and y alone.
  x = y = -1;
  EXPECT_EQ(explorer::mouse_activity(0, &x, &y), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  x = y = -7;
  EXPECT_EQ(explorer::mouse_activity(0, &x, &y), 0);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);

  // Presses count per button.
  d.host_buttons(pcv::kRight);
  d.host_buttons(0);
  EXPECT_EQ(explorer::mouse_activity(0, &x, &y), 0);
  EXPECT_EQ(explorer::mouse_activity(1, &x, &y), 1);
}

TEST_F(MouseConsole, CursorPositionCountsFromOne) {
  boot(pcv::Adapter::vga);
  ASSERT_EQ(gfx::screen(0), 1);
  const struct {
    int column, row;
    uint8_t bios_column, bios_row;
  } cases[] = {{1, 1, 0, 0}, {1, 3, 0, 2}, {80, 25, 79, 24}, {5, 12, 4, 11}};
  for (const auto& c : cases) {
    explorer::curs_pos(c.column, c.row);
    EXPECT_EQ(m().bda(0x50), c.bios_column);  // page 0 cursor: column, then row
    EXPECT_EQ(m().bda(0x51), c.bios_row);
  }
}

TEST_F(MouseConsole, ClsClearsTheViewportReplacing) {
  boot(pcv::Adapter::vga);
  ASSERT_EQ(gfx::screen(4), 1);
  gfx::gfx_fillbox(0, 0, 639, 479, 5);
  gfx::_gfx.xor_mode = 1;  // as the zoom box's XOR outline leaves it
  explorer::cls();
  EXPECT_EQ(gfx::_gfx.xor_mode, 0);
  EXPECT_TRUE(screen_now().lit().empty());
}

TEST_F(MouseConsole, ClsBlanksTheTextScreen) {
  boot(pcv::Adapter::cga);
  ASSERT_EQ(gfx::screen(0), 1);
  for (uint16_t off = 0; off < 4000; off += 2) m().write(0xB800, off, 'X');
  explorer::cls();
  for (uint16_t off = 0; off < 4000; off += 2) {
    ASSERT_EQ(m().read(0xB800, off), ' ') << "cell " << off / 2;
    ASSERT_EQ(m().read(0xB800, static_cast<uint16_t>(off + 1)), 7) << "cell " << off / 2;
  }
}

}  // namespace
