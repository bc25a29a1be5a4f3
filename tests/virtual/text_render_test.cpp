// The shared text renderer: glyph dots and the ninth column, blinking, the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "pc/virtual/render/text_render.h"

namespace pcv {
namespace {

// Loads the fonts once for the suite, while each test gets its own cell vector and frame. A test
// takes a one-row screen from screen(), overwrites cells_ and the fields it is about, renders into
// frame_ and compares pixels.
class TextRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    fonts_ = new RomFonts;
    fonts_->load("/usr/share/consolefonts");
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }

  // A row of cells of the given size; palette entry i is the colour 0xFF0000ii, so a
  // pixel tells the attribute colour it came from.
  TextScreen screen(int columns, int cell_width, int cell_height) {
    TextScreen t;
    t.columns = columns;
    t.rows = 1;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    // The context is the vector object itself, not its data, so the assign below and later writes
    // to cells_ reach the renderer. The returned screen must not outlive the fixture.
    t.ctx = &cells_;
    t.cell = [](const void* ctx, int i) {
      return (*static_cast<const std::vector<uint16_t>*>(ctx))[static_cast<size_t>(i)];
    };
    for (int i = 0; i < 16; ++i) t.palette[i] = 0xFF000000u | static_cast<uint32_t>(i);
    t.cursor_index = -1;
    cells_.assign(static_cast<size_t>(columns), 0x0720);
    return t;
  }
  static uint32_t colour(int index) { return 0xFF000000u | static_cast<uint32_t>(index); }

  static RomFonts* fonts_;
  std::vector<uint16_t> cells_;
  Frame frame_;
};

RomFonts* TextRender::fonts_ = nullptr;

TEST_F(TextRender, NinthColumnRepeatsLineDrawingCharacters) {
  struct Case {
    uint8_t ch;
    bool extends;
  } cases[] = {{0xC0, true},  {0xC4, true},  {0xDB, true},  {0xDF, true},
               {0xB1, false}, {0xB2, false}, {0xF4, false}, {'_', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.ch});
    const uint8_t* glyph = fonts_->glyph(14, c.ch);
    bool right_dot = false;
    // Bit 0 is the rightmost dot. Without one the ninth column would be background whether or not
    // it repeats, and the case would prove nothing.
    for (int y = 0; y < 14; ++y) right_dot |= (glyph[y] & 1) != 0;
    ASSERT_TRUE(right_dot) << "the case needs a glyph reaching its right edge";

    TextScreen t = screen(1, 9, 14);
    cells_[0] = static_cast<uint16_t>(0x0E00 | c.ch);
    render_text(t, *fonts_, frame_);
    ASSERT_EQ(frame_.width, 9);
    ASSERT_EQ(frame_.height, 14);
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(frame_.at(x, y), colour((glyph[y] & (0x80 >> x)) ? 14 : 0)) << x << "," << y;
      // x 8 is the ninth column. A line whose bit 0 is clear stays background there even for an
      // extending character.
      EXPECT_EQ(frame_.at(8, y), colour(c.extends && (glyph[y] & 1) ? 14 : 0)) << "line " << y;
    }
  }
}

TEST_F(TextRender, BlinkOrBrightBackground) {
  // With blinking on, bit 7 is the blink flag and the background keeps three bits: 0xCE gives 4.
  // With it off all four high bits count: 0xCE gives 12.
  struct Case {
    uint8_t attr;
    bool blink_enabled, phase_on;
    int fg, bg;
    bool shown;
  } cases[] = {
      {0x87, true, true, 7, 0, true},   {0x87, true, false, 7, 0, false},
      {0x1E, true, false, 14, 1, true},  // not blinking: phase does not matter
      {0x87, false, false, 7, 8, true},  // bit 7 brightens the background instead
      {0xCE, false, true, 14, 12, true}, {0xCE, true, true, 14, 4, true},
  };
  const uint8_t* glyph = fonts_->glyph(8, 'H');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attr} << " blink " << c.blink_enabled
                                    << " phase " << c.phase_on);
    TextScreen t = screen(1, 8, 8);
    t.blink_enabled = c.blink_enabled;
    t.blink_phase_on = c.phase_on;
    cells_[0] = static_cast<uint16_t>((c.attr << 8) | 'H');
    render_text(t, *fonts_, frame_);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // In the off phase a blinking cell shows background on every dot, so the glyph bits count
        // only when the case is shown.
        const bool on = c.shown && (glyph[y] & (0x80 >> x));
        ASSERT_EQ(frame_.at(x, y), colour(on ? c.fg : c.bg)) << x << "," << y;
      }
  }
}

TEST_F(TextRender, CursorLinesInTheCellForeground) {
  // Attribute 0x1E is foreground 14 on background 1 and the cell holds a space, so colour 14 can
  // only be the cursor. The 0x9E case expects background 1, not 9, so it relies on TextScreen
  // starting with blinking enabled.
  struct Case {
    int index, start, end;
    bool phase_on;
    uint8_t attr;
    bool blink_phase_on;
    std::vector<int> lines;  // lit lines of cell 1
  } cases[] = {
      {1, 14, 15, true, 0x1E, true, {14, 15}},
      {1, 14, 15, false, 0x1E, true, {}},
      {1, 0, 15, true, 0x1E, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {1, 14, 1, true, 0x1E, true, {0, 1, 14, 15}},  // start past end wraps
      {1, 20, 25, true, 0x1E, true, {}},             // below the cell
      {1, 13, 20, true, 0x1E, true, {13, 14, 15}},
      {-1, 0, 15, true, 0x1E, true, {}},
      {1, 6, 7, true, 0x9E, false, {6, 7}},  // shown while the character blinks off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.index << " lines " << c.start << "-" << c.end
                                    << " phase " << c.phase_on);
    TextScreen t = screen(2, 9, 16);
    cells_[1] = static_cast<uint16_t>((c.attr << 8) | ' ');
    t.cursor_index = c.index;
    t.cursor_start = c.start;
    t.cursor_end = c.end;
    t.cursor_phase_on = c.phase_on;
    t.blink_phase_on = c.blink_phase_on;
    render_text(t, *fonts_, frame_);
    std::vector<int> got;
    for (int y = 0; y < 16; ++y) {
      // Cell 1 starts at x 9. Its first pixel decides whether the line counts as lit, then all
      // nine columns must agree, so a cursor that missed the ninth column would fail.
      const bool line_on = frame_.at(9, y) == colour(14);
      if (line_on) got.push_back(y);
      for (int x = 9; x < 18; ++x) EXPECT_EQ(frame_.at(x, y), colour(line_on ? 14 : 1));
      for (int x = 0; x < 9; ++x) EXPECT_EQ(frame_.at(x, y), colour(0));  // cell 0 untouched
    }
    EXPECT_EQ(got, c.lines);
  }
}

}  // namespace
}  // namespace pcv
