// The INT 33h mouse driver and the cursor the frame shows.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

class Mouse : public testing::Test {
 protected:
  explicit Mouse(bool driver = true) : m_(config(driver)) { install(&m_); }
  ~Mouse() override { install(nullptr); }
  static Config config(bool driver) {
    Config c;
    c.mouse = driver;
    return c;
  }
  static pc::Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.si = 0x5151;
    r.di = 0xD1D1;
    pc::int86(0x33, r, r);
    return r;
  }
  static void set_mode(uint8_t mode) {
    pc::Regs r;
    r.ax = mode;
    pc::int86(0x10, r, r);
  }
  void move(int x, int y) { m_.mouse_driver.host_move(x, y); }
  void hold(uint8_t buttons) { m_.mouse_driver.host_buttons(buttons); }

  Machine m_;
};

class NoMouse : public Mouse {
 protected:
  NoMouse() : Mouse(false) {}
};

TEST_F(Mouse, ResetAnswersInstalledHidesAndCentres) {
  call(1);
  call(7, 0, 100, 200);
  move(150, 50);
  hold(kLeft);
  const pc::Regs r = call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  EXPECT_FALSE(m_.mouse_driver.cursor_visible());
  // The power-on text screen, 80 x 25 cells of 8 x 8 positions.
  const pc::Regs at = call(3);
  EXPECT_EQ(at.cx, 320);
  EXPECT_EQ(at.dx, 100);
  EXPECT_EQ(at.bx, kLeft) << "a button held stays held";
  EXPECT_EQ(call(5, 0).bx, 0) << "counters cleared";
  move(5000, -5);
  EXPECT_EQ(call(3).cx, 639);
  EXPECT_EQ(call(3).dx, 0);

  set_mode(0x12);
  call(0);
  EXPECT_EQ(call(3).cx, 320);
  EXPECT_EQ(call(3).dx, 240);
  move(5000, 5000);
  EXPECT_EQ(call(3).cx, 639);
  EXPECT_EQ(call(3).dx, 479);
}

TEST_F(NoMouse, EveryCallComesBackUnchanged) {
  for (uint16_t f : {0, 1, 3, 5, 7, 0x0A}) {
    SCOPED_TRACE(f);
    const pc::Regs r = call(f, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(r.ax, f);
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.cx, 0x2222);
    EXPECT_EQ(r.dx, 0x3333);
  }
  EXPECT_FALSE(m_.mouse_driver.cursor_visible());
}

TEST_F(Mouse, ShowAndHideCount) {
  struct Case {
    std::vector<int> calls;  // 1 show, 2 hide, after a reset
    bool visible;
  } cases[] = {
      {{}, false},           {{1}, true},          {{1, 1, 2}, false},
      {{2, 1}, false},       {{2, 1, 1}, true},    {{2, 2, 1, 1, 1}, true},
      {{1, 2, 1, 2}, false}, {{2, 2, 2, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.calls));
    call(0);
    for (int f : c.calls) call(static_cast<uint16_t>(f));
    EXPECT_EQ(m_.mouse_driver.cursor_visible(), c.visible);
  }
}

TEST_F(Mouse, PressAndReleaseCountersReadAndClearPerButton) {
  call(0);
  move(10, 20);
  hold(kLeft);
  hold(0);
  move(30, 40);
  hold(kLeft | kRight);
  move(50, 60);
  hold(kRight);

  struct Query {
    uint16_t function, button;
    uint16_t ax, bx, cx, dx;
  } queries[] = {
      {5, 0, kRight, 2, 30, 40},  // two left presses, the last at (30, 40)
      {5, 0, kRight, 0, 30, 40},  // read and cleared; the position stays
      {5, 1, kRight, 1, 30, 40},
      {6, 0, kRight, 2, 50, 60},  // left released at (10, 20), then at (50, 60)
      {6, 0, kRight, 0, 50, 60},
      {6, 1, kRight, 0, 0, 0},    // the right button has never been released
      {5, 7, kRight, 0, 0x3333, 0x4444},  // no such button
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(testing::Message() << q.function << "/" << q.button);
    const pc::Regs r = call(q.function, q.button, 0x3333, 0x4444);
    EXPECT_EQ(r.ax, q.ax);
    EXPECT_EQ(r.bx, q.bx);
    EXPECT_EQ(r.cx, q.cx);
    EXPECT_EQ(r.dx, q.dx);
  }
  const pc::Regs status = call(3);
  EXPECT_EQ(status.bx, kRight);
  EXPECT_EQ(status.cx, 50);
  EXPECT_EQ(status.dx, 60);
  EXPECT_EQ(status.si, 0x5151);
  EXPECT_EQ(status.di, 0xD1D1);
}

TEST_F(Mouse, RangesClampThePosition) {
  struct Case {
    uint16_t min_x, max_x, min_y, max_y;  // as given to functions 7 and 8
    int host_x, host_y;
    int16_t x, y;
  } cases[] = {
      {0, 639, 0, 479, 700, 500, 639, 479},  // the explorer's ranges
      {0, 639, 0, 479, 319, 199, 319, 199},
      {100, 50, 0, 479, 10, 10, 50, 10},     // given reversed
      {100, 50, 0, 479, 500, 10, 100, 10},
      {0, 639, 0xFFF6, 20, 5, -50, 5, -10},  // negative bounds
      {0, 639, 30, 40, 5, 5, 5, 30},
  };
  set_mode(0x04);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min_x << ".." << c.max_x << " " << c.host_x);
    call(0);
    call(7, 0, c.min_x, c.max_x);
    call(8, 0, c.min_y, c.max_y);
    move(c.host_x, c.host_y);
    const pc::Regs r = call(3);
    EXPECT_EQ(static_cast<int16_t>(r.cx), c.x);
    EXPECT_EQ(static_cast<int16_t>(r.dx), c.y);
  }
  // A new range pulls the position in at once; function 4 is clamped too.
  call(0);
  move(300, 150);
  call(7, 0, 0, 100);
  EXPECT_EQ(call(3).cx, 100);
  call(4, 0, 5000, 0xFFFF);
  EXPECT_EQ(call(3).cx, 100);
  EXPECT_EQ(call(3).dx, 0);
}

TEST_F(Mouse, ShapesComeFromTheProgramsTables) {
  std::array<uint8_t, 64> shape{};
  for (int i = 0; i < 16; ++i) {
    shape[2 * i] = static_cast<uint8_t>(i);  // screen mask row i = 0xA0ii
    shape[2 * i + 1] = 0xA0;
    shape[32 + 2 * i] = 0x5F;  // cursor mask row i = 0x0i5F
    shape[33 + 2 * i] = static_cast<uint8_t>(i);
  }
  pc::SegRegs s;
  const pc::FarPtr p = pc::far_ptr(shape.data(), 64);
  s.es = p.seg;
  pc::Regs r;
  r.ax = 9;
  r.bx = 8;
  r.cx = 0xFFFE;  // hot spot row -2
  r.dx = p.off;
  pc::int86x(0x33, r, r, s);
  const MouseDriver& d = m_.mouse_driver;
  EXPECT_EQ(d.hot_x(), 8);
  EXPECT_EQ(d.hot_y(), -2);
  EXPECT_EQ(d.screen_mask()[3], 0xA003);
  EXPECT_EQ(d.cursor_mask()[15], 0x0F5F);

  // A pointer that names no table, or too little of one, leaves shape and hot spot.
  for (uint16_t off : {uint16_t{1}, uint16_t{0x100}}) {
    r.ax = 9;
    r.bx = 1;
    r.cx = 1;
    r.dx = off;
    pc::int86x(0x33, r, r, s);
  }
  s.es = 0x9000;
  r.dx = 0;
  pc::int86x(0x33, r, r, s);
  EXPECT_EQ(d.hot_x(), 8);
  EXPECT_EQ(d.screen_mask()[3], 0xA003);

  call(0x0A, 1, 0, 15);
  EXPECT_EQ(d.text_type(), 1);
  EXPECT_EQ(d.text_a(), 0);
  EXPECT_EQ(d.text_b(), 15);
  call(0x0A, 2, 3, 4);  // no such type
  EXPECT_EQ(d.text_type(), 1);
  const pc::Regs unknown = call(0x55, 1, 2, 3);
  EXPECT_EQ(unknown.ax, 0x55);
  EXPECT_EQ(unknown.bx, 1);
}

// All of video memory as the adapter holds it: the four planes, and the latches.
std::vector<uint8_t> planes(const Machine& m) {
  std::vector<uint8_t> v;
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < EgaVga::kPlaneSize; ++o) v.push_back(m.ega.plane(p, o));
  for (int p = 0; p < 4; ++p) v.push_back(m.ega.latch(p));
  return v;
}

// The pixels where two frames of one size differ.
std::vector<std::pair<int, int>> differences(const Frame& a, const Frame& b) {
  std::vector<std::pair<int, int>> d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) d.emplace_back(x, y);
  return d;
}

TEST_F(Mouse, GraphicsCursorIsComposedIntoTheFrameOnly) {
  set_mode(0x12);
  // Colour 9 over the left half, by set/reset through the graphics controller.
  pc::outpw(0x3CE, 0x0900);
  pc::outpw(0x3CE, 0x0F01);
  for (uint16_t row = 0; row < 480; ++row)
    for (uint16_t b = 0; b < 40; ++b) pc::pokeb(0xA000, static_cast<uint16_t>(row * 80 + b), 0xFF);
  pc::outpw(0x3CE, 0x0001);
  call(0);
  call(1);
  move(318, 100);  // the arrow's tip two pixels left of the colour's edge
  const std::vector<uint8_t> before = planes(m_);
  Frame screen, frame;
  render_screen(m_, screen);
  render_frame(m_, frame);
  EXPECT_EQ(planes(m_), before);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);

  // The driver's arrow: row 3 is "XooX" from the tip: black, white, white, black, then
  // the screen shows through.
  const uint32_t blue = screen.at(317, 103), black = screen.at(320, 103);
  ASSERT_NE(blue, black);
  const uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  EXPECT_EQ(frame.at(318, 103), kBlack);
  EXPECT_EQ(frame.at(319, 103), kWhite);
  EXPECT_EQ(frame.at(320, 103), kWhite);
  EXPECT_EQ(frame.at(321, 103), kBlack);
  EXPECT_EQ(frame.at(322, 103), screen.at(322, 103));

  // A shape with every mask combination in its first row, hot spot (2, 1): AND 1 XOR 1
  // inverts, AND 1 XOR 0 keeps, AND 0 XOR 1 is white, AND 0 XOR 0 black.
  std::array<uint8_t, 64> shape{};
  for (int i = 0; i < 16; ++i) shape[2 * i] = shape[2 * i + 1] = 0xFF;
  shape[0] = 0xFF, shape[1] = 0xCF;    // screen mask row 0: 1100 1111 ...
  shape[32] = 0x00, shape[33] = 0xA0;  // cursor mask row 0: 1010 0000 ...
  shape[62] = 0x01;                    // cursor mask row 15: the last pixel inverts
  pc::SegRegs s;
  const pc::FarPtr p = pc::far_ptr(shape.data(), 64);
  s.es = p.seg;
  pc::Regs r;
  r.ax = 9;
  r.bx = 2;
  r.cx = 1;
  r.dx = p.off;
  pc::int86x(0x33, r, r, s);
  move(319, 101);
  render_frame(m_, frame);
  EXPECT_EQ(planes(m_), before);
  EXPECT_EQ(frame.at(317, 100), blue ^ 0x00FFFFFFu);
  EXPECT_EQ(frame.at(318, 100), blue);
  EXPECT_EQ(frame.at(319, 100), kWhite);
  EXPECT_EQ(frame.at(320, 100), kBlack);
  EXPECT_EQ(frame.at(332, 115), black ^ 0x00FFFFFFu);
  EXPECT_EQ(differences(screen, frame),
            (std::vector<std::pair<int, int>>{{317, 100}, {319, 100}, {332, 115}}));

  call(2);
  render_frame(m_, frame);
  EXPECT_EQ(frame.pixels, screen.pixels) << "a hidden cursor is not drawn";
}

TEST_F(Mouse, TextCursorChangesTheCellShownNotTheMemory) {
  pc::pokeb(0xB800, (2 * 80 + 5) * 2, 'A');
  pc::pokeb(0xB800, (2 * 80 + 5) * 2 + 1, 0x1E);
  call(0);
  Frame screen, frame;
  render_frame(m_, screen);  // the cursor hidden: the screen itself
  call(1);
  // Frame pixels of cell (5, 2): the driver counts 8 positions a cell.
  const int cw = screen.width / 80, ch = screen.height / 25;
  move(5 * cw + 1, 2 * ch + 1);
  EXPECT_EQ(m_.mouse_driver.x(), 40);
  EXPECT_EQ(m_.mouse_driver.y(), 16);

  struct Case {
    uint16_t type, a, b;
    uint16_t shown;  // the cell word drawn, for the software cursor
  } cases[] = {
      {0, 0xFFFF, 0x7700, 0x6941},  // 'A' (41h) kept, attribute 1Eh ^ 77h = 69h
      {0, 0x00FF, 0x4F00, 0x4F41},
      {1, 0, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    call(0x0A, c.type, c.a, c.b);
    const uint8_t char_before = pc::peekb(0xB800, (2 * 80 + 5) * 2);
    render_frame(m_, frame);
    EXPECT_EQ(pc::peekb(0xB800, (2 * 80 + 5) * 2), char_before);
    EXPECT_EQ(pc::peekb(0xB800, (2 * 80 + 5) * 2 + 1), 0x1E);
    const auto changed = differences(screen, frame);
    EXPECT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) EXPECT_TRUE(x / cw == 5 && y / ch == 2) << x << "," << y;
    if (c.type == 1) {
      for (int x = 0; x < cw; ++x)
        EXPECT_EQ(frame.at(5 * cw + x, 2 * ch), screen.at(5 * cw + x, 2 * ch) ^ 0x00FFFFFFu);
      continue;
    }
    // The software cursor draws the cell as the word would be drawn: compare with a
    // screen that holds that word.
    Machine other(Config{});
    install(&other);
    pc::pokeb(0xB800, (2 * 80 + 5) * 2, static_cast<uint8_t>(c.shown));
    pc::pokeb(0xB800, (2 * 80 + 5) * 2 + 1, static_cast<uint8_t>(c.shown >> 8));
    Frame expected;
    render_screen(other, expected);
    install(&m_);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        ASSERT_EQ(frame.at(5 * cw + x, 2 * ch + y), expected.at(5 * cw + x, 2 * ch + y))
            << x << "," << y;
  }
}

}  // namespace
}  // namespace pcv
