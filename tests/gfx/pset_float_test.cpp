// pset with two doubles and a colour takes its own inline path when the float reader
// is installed; it must leave everything as the argument words through _pset_words do:
// video memory, the latches and registers, the cursor, the XOR flag and the result.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "gfx/float_view.h"
#include "gfx/gfx.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

// What one pset leaves behind.
struct Outcome {
  int result;
  std::vector<uint8_t> memory;
  uint32_t latches;
  std::vector<uint8_t> registers;  // graphics controller, sequencer and their indices
  int16_t crsr_x, crsr_y;
  uint64_t crsr_fx, crsr_fy;  // bit patterns: a NaN is compared as stored
  uint16_t xor_mode;
  bool operator==(const Outcome&) const = default;
};

struct Point {
  const char* name;
  double x, y;
  int colour;
};

// A double whose low word is w (and the rest a NaN's pattern): after FLT_CUR_PT the
// colour word is the low word of y.
double with_low_word(uint16_t w) {
  return __builtin_bit_cast(double, 0x7FF8'0000'0000'0000ull | w);
}

const Point kPoints[] = {
    {"inside", 0.3, 0.2, 3},
    {"corner", -1.5, 0.7, 3},
    {"right of the view", 1.6, 0.0, 3},
    {"xor colour", 0.1, -0.3, 0x2003},
    {"current colour", -0.4, 0.5, 0xC868},
    {"colour beyond the map", 0.0, 0.0, 0x1F},
    {"x NaN", std::numeric_limits<double>::quiet_NaN(), 0.1, 3},
    {"y infinite", 0.2, std::numeric_limits<double>::infinity(), 3},
    {"x huge", 1e300, 0.1, 3},
    {"below the marker bound", -3.0e5, 0.1, 3},
    {"between the markers", -5.0e5, 0.1, 3},
    {"current point", gfx::FLT_CUR_PT, with_low_word(3), 0},
    {"relative point", gfx::FLT_REL_PT, 0.01, 3},
};

class PsetFloat : public DrawFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // A fresh program in the mode, the explorer's view installed (or not), a first point
  // plotted so that the cursor is somewhere; then the point, by pset or by its words.
  Outcome plot(const Point& p, bool float_view, bool by_words) {
    enter(GetParam());
    if (float_view) gfx::scale_float_view(3.0, 1.4, 1.5, 0.7, 1, -1);
    gfx::pset(-0.5, -0.25, 2);
    Outcome o{};
    o.result = by_words ? gfx::_pset_words(gfx::detail::pack_words<gfx::detail::kPsetWords>(
                                               p.x, p.y, p.colour)
                                               .data())
                        : gfx::pset(p.x, p.y, p.colour);
    o.memory = snapshot();
    const pcv::EgaVga& e = m().ega;
    o.latches = e.latches();
    for (int i = 0; i < 9; ++i) o.registers.push_back(e.gc(static_cast<pcv::GcIndex>(i)));
    for (int i = 0; i < 5; ++i) o.registers.push_back(e.seq(static_cast<pcv::SeqIndex>(i)));
    o.registers.push_back(e.gc_index());
    o.registers.push_back(e.seq_index());
    const gfx::CursorBlock& c = _gfx.view.crsr;
    o.crsr_x = c.crsr_x;
    o.crsr_y = c.crsr_y;
    o.crsr_fx = __builtin_bit_cast(uint64_t, c.crsr_fx);
    o.crsr_fy = __builtin_bit_cast(uint64_t, c.crsr_fy);
    o.xor_mode = _gfx.xor_mode;
    return o;
  }
};

TEST_P(PsetFloat, SameAsTheArgumentWords) {
  for (const bool float_view : {true, false}) {
    for (const Point& p : kPoints) {
      SCOPED_TRACE(testing::Message() << p.name << (float_view ? ", float view" : ", no view"));
      const Outcome inline_path = plot(p, float_view, false);
      const Outcome words = plot(p, float_view, true);
      EXPECT_EQ(inline_path.result, words.result);
      EXPECT_TRUE(inline_path.memory == words.memory);
      EXPECT_EQ(inline_path.latches, words.latches);
      EXPECT_EQ(inline_path.registers, words.registers);
      EXPECT_EQ(inline_path.crsr_x, words.crsr_x);
      EXPECT_EQ(inline_path.crsr_y, words.crsr_y);
      EXPECT_EQ(inline_path.crsr_fx, words.crsr_fx);
      EXPECT_EQ(inline_path.crsr_fy, words.crsr_fy);
      EXPECT_EQ(inline_path.xor_mode, words.xor_mode);
    }
  }
}

// The points do land: an ordinary one is written where the view puts it, so the
// comparison above is not one of two paths that both do nothing.
TEST_P(PsetFloat, AnOrdinaryPointIsPlotted) {
  const Outcome before = plot({"none", -0.5, -0.25, 2}, true, false);
  const Outcome o = plot(kPoints[0], true, false);
  EXPECT_EQ(o.result, 1);
  EXPECT_FALSE(o.memory == before.memory);
  const int colour = GetParam().mem == Mem::planar ? 3 : 3 & ((1 << GetParam().bits) - 1);
  EXPECT_EQ(pixel(o.crsr_x, o.crsr_y), colour);
}

INSTANTIATE_TEST_SUITE_P(Modes, PsetFloat, ::testing::ValuesIn(kModes), mode_name);

}  // namespace
}  // namespace gfxtest
