// The explorer end to end in DOSBox against the virtual PC: tests/dos/explorer_run.sh
// drives MAPEXP.COM in DOSBox and the host program through the same input, and leaves
// both machines' exit statuses and screenshots in MAPX_DOSBOX_EXPLORER. The screenshots
// must show the same colour, by palette index, in every pixel but those of the mouse
// cursor in the second one (see kCursorReason).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/png.h"

namespace {

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> index;  // palette index of each pixel, rows from the top
};

// The sixteen colours of the EGA/VGA default palette; a pixel takes the index of the
// nearest, which absorbs the two machines' different 6-to-8-bit DAC scalings.
constexpr uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

uint8_t nearest(const uint8_t* rgb) {
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += (rgb[c] - kPalette[i][c]) * (rgb[c] - kPalette[i][c]);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

bool load(const std::string& path, Picture* p) {
  const std::optional<testsupport::Png> png = testsupport::try_read_png(path);
  if (!png) return false;
  p->width = static_cast<uint32_t>(png->width);
  p->height = static_cast<uint32_t>(png->height);
  p->index.resize(size_t{p->width} * p->height);
  for (size_t i = 0; i < p->index.size(); ++i) p->index[i] = nearest(&png->rgb[3 * i]);
  return true;
}

// After the zoom the explorer shows the mouse cursor where the pointer ended. DOSBox's
// mouse driver puts its default arrow back at every video mode set, so the program's
// own shape (function 9, set once at start) is gone in graphics mode; the PC's drivers
// keep a shape until the program resets the driver. The square that either cursor can
// cover around the pointer is left out of the comparison.
constexpr const char* kCursorReason =
    "DOSBox's mouse driver resets the graphics cursor shape at a mode set";
bool in_cursor(uint32_t x, uint32_t y, int px, int py) {
  return static_cast<int>(x) >= px - 16 && static_cast<int>(x) < px + 16 &&
         static_cast<int>(y) >= py - 16 && static_cast<int>(y) < py + 16;
}

std::string read_status(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  in >> s;
  return s;
}

TEST(DosBoxExplorer, SameExitStatusAndScreensAsTheVirtualPc) {
  const char* dir_env = std::getenv("MAPX_DOSBOX_EXPLORER");
  if (dir_env == nullptr || *dir_env == '\0')
    GTEST_SKIP() << "no DOSBox run (scripts/test-dos.sh runs it and sets MAPX_DOSBOX_EXPLORER)";
  const std::string dir = dir_env;
  EXPECT_EQ(read_status(dir + "/dosbox.status"), "0") << "MAPEXP.COM's exit status in DOSBox";
  EXPECT_EQ(read_status(dir + "/virtual.rc"), "0") << "the virtual PC's run";

  int px = -100, py = -100;
  std::ifstream pointer(dir + "/pointer");
  ASSERT_TRUE(pointer >> px >> py) << "no pointer position";

  for (int shot = 1; shot <= 2; ++shot) {
    SCOPED_TRACE("screenshot " + std::to_string(shot));
    Picture dosbox, ours;
    const std::string theirs = dir + "/dosbox-" + std::to_string(shot) + ".png";
    const std::string mine = dir + "/virtual-" + std::to_string(shot) + ".png";
    ASSERT_TRUE(load(theirs, &dosbox)) << "no readable PNG file at " << theirs;
    ASSERT_TRUE(load(mine, &ours)) << "no readable PNG file at " << mine;
    ASSERT_EQ(dosbox.width, ours.width);
    ASSERT_EQ(dosbox.height, ours.height);
    size_t lit = 0, differ = 0, excused = 0;
    std::ostringstream first;
    for (size_t i = 0; i < ours.index.size(); ++i) {
      lit += ours.index[i] != 0;
      if (dosbox.index[i] == ours.index[i]) continue;
      if (shot == 2 && in_cursor(static_cast<uint32_t>(i % ours.width), static_cast<uint32_t>(i / ours.width), px, py)) {
        ++excused;
        continue;
      }
      if (differ++ < 8)
        first << "\n  (" << i % ours.width << ", " << i / ours.width << "): DOSBox "
              << int{dosbox.index[i]} << ", virtual PC " << int{ours.index[i]};
    }
    EXPECT_EQ(differ, 0u) << differ << " pixels differ" << first.str();
    if (excused != 0) std::cout << "[ excused  ] " << excused << " cursor pixels: " << kCursorReason << "\n";
    EXPECT_GT(lit, 20u) << "the orbit is missing from the picture";
  }
}

}  // namespace
