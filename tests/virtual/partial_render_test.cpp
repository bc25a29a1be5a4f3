// Rendering some rows of a picture: the rows drawn are the rows a whole render gives,
// the others keep what the frame held, and between blink phases a picture changes only
// in the rows it says follow the blink clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

void PrintTo(const RowSpan& r, std::ostream* os) { *os << "rows " << r.top << ".." << r.bottom; }

namespace {

struct Layout {
  Adapter adapter;
  uint8_t mode;
  const char* name;
};

// Text modes 3 and 7, and 40 columns where the card has them.
constexpr Layout kLayouts[] = {
    {Adapter::vga, 0x03, "vga_80"},           {Adapter::vga, 0x01, "vga_40"},
    {Adapter::vga_mono, 0x07, "vga_mono_80"}, {Adapter::ega, 0x03, "ega_80"},
    {Adapter::ega, 0x01, "ega_40"},           {Adapter::ega_mono, 0x07, "ega_mono_80"},
    {Adapter::cga, 0x03, "cga_80"},           {Adapter::cga, 0x01, "cga_40"},
    {Adapter::mda, 0x07, "mda_80"},           {Adapter::hercules, 0x07, "hercules_80"},
};

struct Pc {
  explicit Pc(Adapter a) : m(make(a)) { install(&m); }
  ~Pc() { install(nullptr); }
  static Config make(Adapter a) {
    Config c;
    c.adapter = a;
    return c;
  }
  pc::Regs call(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    pc::SegRegs s;
    s.ds = s.es = Machine::kDataSegment;
    m.interrupt(n, r, s);
    return r;
  }
  void cursor(int row, int col) { call(0x10, 0x0200, 0, 0, static_cast<uint16_t>((row << 8) | col)); }
  // `text` at (row, col) in attribute `attr`, through the BIOS.
  void put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      cursor(row, col + static_cast<int>(i));
      call(0x10, static_cast<uint16_t>(0x0900 | static_cast<uint8_t>(text[i])), attr, 1);
    }
  }
  Machine m;
};

int columns_of(uint8_t mode) { return mode <= 1 ? 40 : 80; }

// A screen with plain, bright, underlined, reverse, line-drawing and (on some rows)
// blinking characters.
void fill_screen(Pc& pc, uint8_t mode, bool blinking_rows) {
  pc.call(0x10, mode);
  const int cols = columns_of(mode);
  const uint8_t attrs[] = {0x07, 0x0F, 0x01, 0x70, 0x1E, 0x4A};
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int c = 0; c < cols; ++c) line += static_cast<char>(c % 3 == 0 ? 0xC4 : 'A' + (row + c) % 26);
    pc.put(row, 0, line.substr(0, static_cast<size_t>(cols / 4)), attrs[row % 6]);
  }
  if (blinking_rows) {
    pc.put(3, 2, "Blink", 0x87);
    pc.put(17, cols - 8, "\xDB\xDB blink", 0xF1);
  }
}

Frame full(const Machine& m) {
  Frame f;
  render_frame(m, f);
  return f;
}

// The rows (top..bottom) where two frames of one size differ.
std::pair<int, int> differing_rows(const Frame& a, const Frame& b) {
  int top = a.height, bottom = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
        break;
      }
  return {top, bottom};
}

class PartialRender : public testing::TestWithParam<Layout> {};

// Over cursor positions, cursor shapes, mouse cursors and every blink phase, drawing
// only the blinking rows of the previous picture gives the whole new picture.
TEST_P(PartialRender, BlinkingRowsCarryEveryBlinkChange) {
  const Layout l = GetParam();
  const int cols = columns_of(l.mode);
  struct Case {
    int row, col;
    uint16_t shape;  // cursor start and end lines
    bool blinking_rows;
    int mouse;  // 0 none, 1 the software text cursor, 2 the hardware one
  } cases[] = {
      {0, 0, 0x0607, false, 0},         {12, cols / 2, 0x0007, true, 0},
      {24, cols - 1, 0x0D0E, true, 1}, {17, cols - 5, 0x0B0C, true, 2},
      {3, 3, 0x0700, false, 1},         {9, 1, 0x2607, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << l.name << " cursor " << c.row << "," << c.col << " shape "
                                    << std::hex << c.shape << " mouse " << c.mouse);
    Pc pc(l.adapter);
    fill_screen(pc, l.mode, c.blinking_rows);
    pc.call(0x10, 0x0100, 0, c.shape);
    pc.cursor(c.row, c.col);
    if (c.mouse != 0) {
      pc.call(0x33, 0x0000);
      if (c.mouse == 2) pc.call(0x33, 0x000A, 1, 5, 7);
      pc.call(0x33, 0x0001);
      // Onto the cursor's cell, in the picture's pixels.
      const Frame f = full(pc.m);
      pc.m.mouse_driver.host_move(c.col * f.width / cols + 1, c.row * f.height / 25 + 1);
      ASSERT_EQ(pc.m.mouse_driver.x() / 8, c.col);
      ASSERT_EQ(pc.m.mouse_driver.y() / 8, c.row);
    }
    Frame shown = full(pc.m);
    int changes = 0;
    // Two periods of blinking text: four of the cursor.
    for (int frame = 0; frame < 33; ++frame) {
      pc.m.advance_frame();
      const Frame expected = full(pc.m);
      ASSERT_TRUE(expected.fits(shown.width, shown.height));
      const auto [top, bottom] = differing_rows(shown, expected);
      if (top < bottom) {
        ++changes;
        EXPECT_LE(shown.blinking.top, top) << "frame " << frame;
        EXPECT_GE(shown.blinking.bottom, bottom) << "frame " << frame;
      }
      const RowSpan drawn = render_frame(pc.m, shown, shown.blinking);
      EXPECT_EQ(drawn, (shown.blinking.empty() ? RowSpan{0, 0} : shown.blinking));
      ASSERT_EQ(shown.pixels, expected.pixels) << "frame " << frame;
      EXPECT_EQ(shown.blinking, expected.blinking);
      EXPECT_EQ(shown.pixel_aspect, expected.pixel_aspect);
    }
    // The cursor blinks at every 8th frame unless it is under the software mouse
    // cursor (or switched off, as the cards may take start line bit 5); blinking text
    // at every 16th.
    const bool cursor_blinks = (c.shape & 0x2000) == 0 && c.mouse != 1;
    EXPECT_GE(changes, cursor_blinks ? 4 : c.blinking_rows ? 2 : 0);
    EXPECT_LE(changes, 4);
  }
}

// Any span: its rows come out as a whole render draws them, mouse cursor included,
// the rest stays as it was; a frame of another size is drawn whole.
TEST_P(PartialRender, DrawsItsRowsAndKeepsTheRest) {
  const Layout l = GetParam();
  Pc pc(l.adapter);
  fill_screen(pc, l.mode, true);
  pc.cursor(17, 4);
  pc.call(0x33, 0x0000);
  pc.call(0x33, 0x0001);  // the mouse cursor on the top row, which the spans cut
  pc.m.mouse_driver.host_move(20, 1);
  const Frame expected = full(pc.m);
  const int h = expected.height;
  constexpr uint32_t kPaint = 0xFF123456u;
  const RowSpan spans[] = {{0, 1}, {5, 23}, {h - 3, h}, {-4, 7}, {h - 1, h + 9}, {0, h}, {9, 9}, {12, 3}};
  for (const RowSpan& span : spans) {
    SCOPED_TRACE(testing::Message() << l.name << " rows " << span.top << ".." << span.bottom);
    Frame f;
    f.resize(expected.width, h);
    std::fill(f.pixels.begin(), f.pixels.end(), kPaint);
    const RowSpan drawn = render_frame(pc.m, f, span);
    const int top = std::max(span.top, 0), bottom = std::min(span.bottom, h);
    EXPECT_EQ(drawn, (top < bottom ? RowSpan{top, bottom} : RowSpan{0, 0}));
    for (int y = 0; y < h; ++y) {
      const bool inside = y >= top && y < bottom;
      for (int x = 0; x < f.width; ++x) {
        ASSERT_EQ(f.at(x, y), inside ? expected.at(x, y) : kPaint) << x << "," << y;
      }
    }
    EXPECT_EQ(f.blinking, expected.blinking);
  }
  Frame other;
  other.resize(16, 16);
  EXPECT_EQ(render_frame(pc.m, other, {2, 3}), (RowSpan{0, h}));
  EXPECT_EQ(other.pixels, expected.pixels);
  EXPECT_EQ(other.pixel_aspect, expected.pixel_aspect);
}

INSTANTIATE_TEST_SUITE_P(TextModes, PartialRender, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// Graphics have nothing that blinks, and are drawn whole.
TEST(PartialRenderGraphics, DrawnWholeWithNothingBlinking) {
  for (const Adapter a : {Adapter::vga, Adapter::ega, Adapter::cga}) {
    SCOPED_TRACE(static_cast<int>(a));
    Pc pc(a);
    pc.call(0x10, a == Adapter::cga ? 0x04 : 0x10);
    pc.call(0x33, 0x0000);
    pc.call(0x33, 0x0001);  // the mouse cursor, drawn whole too
    const Frame expected = full(pc.m);
    EXPECT_TRUE(expected.blinking.empty());
    Frame f = expected;
    std::fill(f.pixels.begin(), f.pixels.end(), 0xFF123456u);
    EXPECT_EQ(render_frame(pc.m, f, {3, 4}), (RowSpan{0, expected.height}));
    EXPECT_EQ(f.pixels, expected.pixels);
  }
}

}  // namespace
}  // namespace pcv
