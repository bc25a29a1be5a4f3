// The built-in tour that the run command falls back to without a display.
#include <gtest/gtest.h>

#include <string>

#include "explorer/menu.h"
#include "explorer_fixture.h"
#include "host/tour.h"

namespace {

using explorertest::ExplorerFixture;

class Tour : public ExplorerFixture {};

TEST_F(Tour, RendersTheThreeMapsAndAZoom) {
  const std::string dir = temp_folder("tour");
  boot(pcv::Adapter::vga);
  EXPECT_EQ(run(host::tour_script(dir), explorer::main), 0);
  const auto pictures = host::tour_pictures(dir);
  ASSERT_EQ(pictures.size(), 4u);
  for (const std::string& path : pictures) {
    SCOPED_TRACE(path);
    const testsupport::Png img = explorertest::read_png(path);
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    // An orbit in colour 3 and nothing else: no prompt, box or mouse cursor left.
    EXPECT_GT(img.count(explorertest::kCyan), 2000);
    EXPECT_EQ(img.count(explorertest::kCyan) + img.count(explorertest::kBlack), 640 * 480);
    EXPECT_NE(host::tour_report(dir).find(path), std::string::npos);
  }
}

}  // namespace
