// Filled boxes and clearing: the span-based fill against a pixel-by-pixel reference
// through the emulated hardware, over one table of layout x rectangle x viewport.
#include "draw_fixture.h"
#include "gfx/box.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

struct BoxCase {
  const char* what;
  int16_t x1, y1, x2, y2;  // corners as given; negative extents count from the far edge
};

class BoxTest : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    enter(GetParam());
  }
  int colour() const { return planar() ? 9 : colours() == 4 ? 2 : 1; }
};

TEST_P(BoxTest, FillMatchesThePerPixelReference) {
  const int16_t w = static_cast<int16_t>(GetParam().width);
  const int16_t h = static_cast<int16_t>(GetParam().height);
  const BoxCase kBoxes[] = {
      {"corners reversed", 10, 20, 5, 3},
      {"one pixel", 7, 7, 7, 7},
      {"7 wide", 3, 1, 9, 4},
      {"8 wide", 3, 1, 10, 4},
      {"wide from an odd row", 1, 1, 53, 6},
      {"past top-left", -5, -5, 50, 13},
      {"past bottom-right", static_cast<int16_t>(w - 20), static_cast<int16_t>(h - 9),
       static_cast<int16_t>(w + 30), static_cast<int16_t>(h + 40)},
      {"across the inner viewport", 0, 100, static_cast<int16_t>(w - 1), 120},
  };
  struct View {
    int16_t x1, y1, x2, y2;
  };
  const View kViews[] = {{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)},
                         {17, 11, 200, 150}};
  for (const View& v : kViews) {
    for (const BoxCase& b : kBoxes) {
      for (const uint16_t xor_mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << b.what << ", viewport " << v.x1 << ".." << v.x2
                                        << ", xor " << xor_mode);
        _gfx.view.view_x1 = v.x1;
        _gfx.view.view_y1 = v.y1;
        _gfx.view.view_x2 = v.x2;
        _gfx.view.view_y2 = v.y2;
        _gfx.xor_mode = xor_mode;
        scribble(static_cast<uint32_t>(b.x1 * 31 + b.y2));
        const auto background = snapshot();
        gfx::gfx_fillbox(b.x1, b.y1, b.x2, b.y2, colour());
        expect_ega_clean("gfx_fillbox");
        const auto fast = snapshot();
        restore(background);
        reference_box(std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2),
                      std::max(b.y1, b.y2), colour());
        EXPECT_TRUE(fast == snapshot());
      }
    }
  }
}

// A box wholly outside the viewport draws nothing and leaves the controller alone.
TEST_P(BoxTest, OutsideTheViewportTouchesNothing) {
  scribble();
  const auto before = snapshot();
  if (planar()) dirty_ega();
  gfx::gfx_fillbox(-40, 10, -2, 30, colour());
  gfx::gfx_fillbox(10, static_cast<int16_t>(GetParam().height), 30, 3000, colour());
  EXPECT_EQ(snapshot(), before);
  if (planar()) {
    EXPECT_TRUE(ega_untouched());
  }
}

TEST_P(BoxTest, XorFillTwiceRestores) {
  scribble();
  const auto before = snapshot();
  _gfx.xor_mode = 1;
  gfx::gfx_fillbox(5, 3, 77, 41, colour());
  EXPECT_NE(snapshot(), before);
  gfx::gfx_fillbox(77, 41, 5, 3, colour());
  EXPECT_EQ(snapshot(), before);
}

// A clear fills exactly the viewport and centres the view's caller cursor.
TEST_P(BoxTest, ClearFillsTheViewportAndCentresTheCursor) {
  scribble();
  _gfx.view.crsr.crsr_x = 3;
  _gfx.view.crsr.crsr_y = 4;
  gfx::_gfx_cls(_gfx.view, colour());
  expect_ega_clean("_gfx_cls");
  EXPECT_EQ(_gfx.view.crsr.crsr_vx, (GetParam().width - 1) / 2);
  EXPECT_EQ(_gfx.view.crsr.crsr_vy, (GetParam().height - 1) / 2);
  EXPECT_EQ(_gfx.view.crsr.crsr_x, 3);
  EXPECT_EQ(_gfx.view.crsr.crsr_y, 4);
  int wrong = 0;
  for (int y = 0; y < GetParam().height; ++y)
    for (int x = 0; x < GetParam().width; ++x) wrong += pixel(x, y) != colour();
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BoxTest, ::testing::ValuesIn(kModes), mode_name);

class ClearTest : public DrawFixture {};

// A 64 KB user-resolution plane has rows at and past offset 0xFF00: a fill over them
// stays on its rows (the planar row step takes no bank wrap).
TEST_F(ClearTest, FillOverTheTopOfAFullPlane) {
  enter({"user1024", pcv::Adapter::vga, 0x8032, Mem::planar, 1024, 512, 4});
  scribble();
  const auto background = snapshot();
  gfx::gfx_fillbox(3, 505, 1020, 511, 9);
  const auto fast = snapshot();
  restore(background);
  reference_box(3, 505, 1020, 511, 9);
  EXPECT_TRUE(fast == snapshot());
  EXPECT_EQ(pixel(3, 511), 9);
}

TEST_F(ClearTest, EnhancedEgaCursorCentre) {
  enter(kModes[4]);
  gfx::_gfx_cls(_gfx.view, 0);
  EXPECT_EQ(_gfx.view.crsr.crsr_vx, 319);
  EXPECT_EQ(_gfx.view.crsr.crsr_vy, 174);
}

// In text mode the whole 80 x 25 screen is blanked with `text_attr`, whatever colour.
TEST_F(ClearTest, TextModeBlanksTheScreenWithTheTextAttribute) {
  boot(pcv::Adapter::cga);
  ASSERT_EQ(gfx::screen(0), 1);
  for (uint32_t i = 0; i < 4000; ++i) m().cga.vram[i] = static_cast<uint8_t>(i * 7 + 1);
  _gfx.text_attr = 0x1E;
  gfx::_gfx_cls(_gfx.view, 5);
  int wrong = 0;
  for (uint32_t i = 0; i < 4000; i += 2)
    wrong += m().cga.vram[i] != ' ' || m().cga.vram[i + 1] != 0x1E;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace gfxtest
