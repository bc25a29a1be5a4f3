// The line stepper on every layout: its pixel sets, the style word, the row stepping
// through the interleaved banks and exclusive-or drawing.
#include "draw_fixture.h"
#include "gfx/hw/stepper.h"

namespace gfxtest {
namespace {

using gfx::kAxisX;
using gfx::kAxisY;
using gfx::kMinorNegative;

struct StepRun {
  int16_t x, y, decision, straight, diagonal;
  uint16_t sign, count, axis, style;
};

class StepperTest : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    enter(GetParam());
  }
  void run(const StepRun& r, int colour) {
    gfx::detail::begin_draw_if_ega();
    gfx::_asm_line(r.x, r.y, colour, r.decision, r.straight, r.diagonal, r.sign, r.count, r.axis,
                   r.style);
    gfx::detail::end_draw_if_ega();
  }
  // The midpoint stepper's parameters for major and minor extents, as the line drawer
  // passes them.
  static StepRun midpoint(int16_t x, int16_t y, int16_t major, int16_t minor, bool negative,
                      uint16_t axis) {
    return {x,
            y,
            static_cast<int16_t>(2 * minor - major),
            static_cast<int16_t>(2 * minor),
            static_cast<int16_t>(2 * (minor - major)),
            negative ? kMinorNegative : uint16_t{0},
            static_cast<uint16_t>(major + 1),
            axis,
            0xFFFF};
  }
};

TEST_P(StepperTest, PixelSets) {
  struct Case {
    const char* what;
    StepRun params;
    Points pixels;
  };
  const Case kCases[] = {
      {"x major 4:2", {0, 0, 0, 4, -4, 0, 5, kAxisX, 0xFFFF},
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"diagonal", {0, 0, 3, 6, 0, 0, 4, kAxisX, 0xFFFF}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"style 0xAAAA", {2, 1, -7, 0, -14, 0, 8, kAxisX, 0xAAAA}, {{2, 1}, {4, 1}, {6, 1}, {8, 1}}},
      {"span form", {3, 2, -4, 0, -8, 0, 5, kAxisX, 0xFFFF},
       {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {"y major leftward", {9, 0, 0, 4, -4, kMinorNegative, 5, kAxisY, 0xFFFF},
       {{9, 0}, {8, 1}, {8, 2}, {7, 3}, {7, 4}}},
      {"x major upward", {6, 10, 0, 4, -4, kMinorNegative, 5, kAxisX, 0xFFFF},
       {{6, 10}, {7, 9}, {8, 9}, {9, 8}, {10, 8}}},
      {"column down", {5, 5, -3, 0, -6, 0, 4, kAxisY, 0xFFFF}, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
  };
  for (const Case& c : kCases) {
    restore(std::vector<uint8_t>(snapshot().size(), 0));
    run(c.params, ink());
    EXPECT_EQ(lit(0, 0, 20, 12), sorted(c.pixels)) << c.what;
    expect_ega_clean(c.what);
  }
}

// Pixel k lies k steps along the major axis and round(k * minor / major) (halves up)
// along the minor one, for both axes and both minor directions.
TEST_P(StepperTest, MidpointRuleOverManySlopes) {
  const int16_t kSlopes[][2] = {{1, 0}, {7, 3}, {10, 5}, {9, 9}, {13, 1}, {40, 17}, {25, 24}};
  for (const auto& s : kSlopes) {
    for (uint16_t axis : {kAxisX, kAxisY}) {
      for (bool negative : {false, true}) {
        const int16_t major = s[0], minor = s[1];
        const int16_t x0 = 60, y0 = 60;
        restore(std::vector<uint8_t>(snapshot().size(), 0));
        run(midpoint(x0, y0, major, minor, negative, axis), ink());
        Points want;
        for (int k = 0; k <= major; ++k) {
          const int m = (2 * k * minor + major) / (2 * major) * (negative ? -1 : 1);
          want.emplace_back(axis == kAxisX ? x0 + k : x0 + m, axis == kAxisX ? y0 + m : y0 + k);
        }
        EXPECT_EQ(lit(0, 0, 110, 110), sorted(want))
            << major << ":" << minor << " axis " << axis << (negative ? " negative" : "");
      }
    }
  }
}

TEST_P(StepperTest, XorTwiceRestores) {
  scribble();
  const auto before = snapshot();
  gfx::_gfx.xor_mode = 1;
  const StepRun r = midpoint(3, 4, 30, 11, true, kAxisX);
  run(r, ink());
  EXPECT_NE(snapshot(), before);
  run(r, ink());
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StepperTest, ::testing::ValuesIn(kModes), mode_name);

class StepperBankTest : public DrawFixture {};

// A column from an odd row walks bank 1 -> bank 0 -> bank 1 by the wrap rule, and the
// Hercules card's four banks likewise.
TEST_F(StepperBankTest, RowsStepThroughTheInterleavedBanks) {
  struct Case {
    int mode;
    int16_t y;
    uint16_t offsets[3];
  };
  static const Case kCases[] = {
      {0, 5, {0x20A0, 0x20A0 + 0x2000 - 0x3FB0, 0x20A0 + 0x2000 - 0x3FB0 + 0x2000}},
      {2, 3, {0x6000, 0x6000 + 0x2000 - 0x7FA6, 0x2000 + 90}},
  };
  for (const Case& c : kCases) {
    enter(kModes[c.mode]);
    gfx::_asm_line(0, c.y, 1, -2, 0, -4, 0, 3, kAxisY, 0xFFFF);
    const uint8_t top = kModes[c.mode].bits == 2 ? 0x40 : 0x80;
    for (uint16_t off : c.offsets) EXPECT_EQ(byte(off), top) << kModes[c.mode].name << " " << off;
  }
}

}  // namespace
}  // namespace gfxtest
