// pset with two doubles and a colour takes its own inline path when the float reader
// is installed, and a plotting loop's plotter one compiled for the screen; both must
// leave everything as the argument words through _pset_words do: video memory, the
// latches and registers, the cursor, the XOR flag and the result.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "gfx/float_view.h"
#include "gfx/gfx.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

// What one pset, or a run of them, leaves behind.
struct Outcome {
  std::vector<int> results;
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
    return outcome({by_words ? by_words_of(p.x, p.y, p.colour) : gfx::pset(p.x, p.y, p.colour)});
  }
  static int by_words_of(double x, double y, int colour) {
    return gfx::_pset_words(
        gfx::detail::pack_words<gfx::detail::kPsetWords>(x, y, colour).data());
  }
  Outcome outcome(std::vector<int> results) {
    Outcome o{};
    o.results = std::move(results);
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
      EXPECT_EQ(inline_path.results, words.results);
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
  EXPECT_EQ(o.results, std::vector<int>{1});
  EXPECT_FALSE(o.memory == before.memory);
  const int colour = GetParam().mem == Mem::planar ? 3 : 3 & ((1 << GetParam().bits) - 1);
  EXPECT_EQ(pixel(o.crsr_x, o.crsr_y), colour);
}

// A plotting loop's run: one plotter made for the run, every point through the callable
// it visits with (compiled for the screen's address method, or pset's own path), leaves
// what the same points' words through _pset_words leave one after the other, point by
// point: for the loop's colour and the others, in a viewport smaller than the screen,
// an empty one and one of all 16-bit values, with clipping off, and without a float view.
TEST_P(PsetFloat, ARunThroughAPlotterAsTheWords) {
  struct Setting {
    const char* name;
    int colour;
    int16_t x1, y1, x2, y2;  // the viewport, or all 0 for the screen's
    bool clipping, float_view;
  };
  const Setting settings[] = {
      {"colour 3", 3, 0, 0, 0, 0, true, true},
      {"xor colour", 0x2003, 0, 0, 0, 0, true, true},
      {"current colour", 0xC868, 0, 0, 0, 0, true, true},
      {"small viewport", 3, 40, 30, 120, 90, true, true},
      {"empty viewport", 3, 50, 30, 40, 90, true, true},
      {"viewport of all values", 3, -32768, 0, 32767, 100, true, true},
      {"clipping off", 3, 0, 0, 0, 0, false, true},
      {"no float view", 3, 0, 0, 0, 0, true, false},
  };
  // What a point leaves beside the memory, which is compared at the end of the run.
  struct After {
    int result;
    uint32_t latches;
    std::vector<uint8_t> registers;
    int16_t crsr_x, crsr_y;
    uint16_t xor_mode;
    bool operator==(const After&) const = default;
  };
  for (const Setting& c : settings) {
    SCOPED_TRACE(c.name);
    std::vector<After> after[2];
    std::vector<uint8_t> memory[2];
    for (const bool by_words : {false, true}) {
      enter(GetParam());
      if (c.float_view) gfx::scale_float_view(3.0, 1.4, 1.5, 0.7, 1, -1);
      if (c.x1 != 0 || c.x2 != 0) {
        gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_x1, c.x1);
        gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_y1, c.y1);
        gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_x2, c.x2);
        gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_y2, c.y2);
      }
      if (!c.clipping) gfx::clip_gfx(0);
      gfx::pset(-0.5, -0.25, 0x2002);  // the XOR flag set, the cursor somewhere
      // Points across the screen and beyond it, the world points of the device pixels on
      // both sides of each viewport edge, and the odd ones the reader takes apart.
      std::vector<std::pair<double, double>> run;
      for (int i = 0; i < 40; ++i) run.emplace_back(-1.6 + 0.08 * i, 0.75 - 0.037 * i);
      const gfx::ViewBlock& v = _gfx.view;
      if (c.float_view) {
        const auto wx = [&](int dev) { return (dev - v.org_x) / v.x_scale; };
        const auto wy = [&](int dev) { return (dev - v.org_y) / v.y_scale; };
        const double mid_x = wx((v.view_x1 + v.view_x2) / 2), mid_y = wy((v.view_y1 + v.view_y2) / 2);
        for (const int d : {-1, 0}) {
          run.emplace_back(wx(v.view_x1 + d), mid_y);
          run.emplace_back(wx(v.view_x2 - d), mid_y);
          run.emplace_back(mid_x, wy(v.view_y1 + d));
          run.emplace_back(mid_x, wy(v.view_y2 - d));
        }
      }
      for (const Point& p : kPoints) run.emplace_back(p.x, p.y);
      const auto note = [&](int result) {
        const Outcome o = outcome({result});
        after[by_words].push_back({result, o.latches, o.registers, o.crsr_x, o.crsr_y, o.xor_mode});
      };
      if (by_words) {
        for (const auto& [x, y] : run) note(by_words_of(x, y, c.colour));
      } else {
        gfx::FloatPlotter(static_cast<uint16_t>(c.colour)).visit([&](auto plot) {
          for (const auto& [x, y] : run) note(plot(x, y));
        });
      }
      memory[by_words] = snapshot();
    }
    ASSERT_EQ(after[0].size(), after[1].size());
    for (size_t i = 0; i < after[0].size(); ++i) EXPECT_TRUE(after[0][i] == after[1][i]) << "point " << i;
    EXPECT_TRUE(memory[0] == memory[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PsetFloat, ::testing::ValuesIn(kModes), mode_name);

}  // namespace
}  // namespace gfxtest
