// The settings' generation: a plotter reads the library's settings once, so every setter
// must move the generation (or a plotter would go on with a stale view, address method
// or mode unnoticed), and nothing that only draws may move it (or a checked build would
// stop a plotting loop that is right). The named status numbers reach their fields.
#include <cstdint>
#include <functional>

#include "draw_fixture.h"
#include "gfx/float_view.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel.h"

namespace gfxtest {
namespace {

using gfx::_gfx;

// One row of a test's table. The callable is a std::function because some rows capture a local of
// the test by reference, so those locals are declared before the table and must outlive every run.
struct Call {
  const char* name;
  std::function<void()> run;
};

// Gives each test a graphics mode and a float view, so a plotter made in it has settings to read.
class PlotterSettings : public DrawFixture {
 protected:
  // The explorer's situation: the VGA mode and a float view.
  void SetUp() override {
    DrawFixture::SetUp();
    start();
  }
  // Kept apart from SetUp so that a test can return to the same mode and view in mid-test, after a
  // call has changed them.
  void start() {
    enter(kModes[5]);
    gfx::scale_float_view(3.0, 1.4, 1.5, 0.7, 1, -1);
  }
};

TEST_F(PlotterSettings, EverySetterMovesTheGeneration) {
  double scale = 250.0;
  // A call counts as a setter even when it is refused or asks for the mode set last: the test
  // wants a move from these rows too. Turning clipping on when it is already on is the opposite
  // case, listed with the calls of the next test.
  const Call setters[] = {
      {"screen, the mode set last", [] { gfx::screen(gfx::kLastScreenMode); }},
      {"screen, refused", [] { gfx::screen(6); }},
      {"set_video_resolution", [] { gfx::set_video_resolution(800, 600); }},
      {"scale_float_view", [] { gfx::scale_float_view(2.0, 2.0, 1.0, 1.0, 1, 1); }},
      {"VIRTUAL_FLOAT_VIEW", [] { gfx::VIRTUAL_FLOAT_VIEW(-1.0, -1.0, 1.0, 1.0); }},
      {"clip_gfx off", [] { gfx::clip_gfx(0); }},
      {"status word write",
       [] { gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::view_x2, 100); }},
      {"status double write",
       [&] { gfx::set_get_gfx_status_val(gfx::kStatusWrite, gfx::status::x_scale, &scale); }},
      {"init_gfx_struct", [] { gfx::init_gfx_struct(0x12); }},
      {"adapter detection", [] { gfx::_gfx_get_card_type(); }},
      {"library reset", [] { gfx::_reset_library_state(); }},
  };
  for (const Call& c : setters) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous row changed. It must come before the plotter and the saved
    // generation, because it calls scale_float_view, itself a setter; run after them it would make
    // the plotter stale before the row's own call.
    start();
    const gfx::FloatPlotter plotter(3);
    const uint32_t before = gfx::detail::settings_generation;
    ASSERT_TRUE(plotter.current());
    c.run();
    // Any change of the number will do; neither its direction nor its size is checked.
    EXPECT_NE(gfx::detail::settings_generation, before);
    EXPECT_FALSE(plotter.current());
  }
}

TEST_F(PlotterSettings, DrawingAndReadingLeaveItAlone) {
  uint16_t word = 0;
  double dbl = 0.0;
  // No fresh start is needed between these rows, as none may change a setting. Drawing state such
  // as the cursor does carry over from row to row.
  const Call calls[] = {
      {"pset with doubles", [] { gfx::pset(0.2, 0.1, 3); }},
      {"pset with an XOR colour", [] { gfx::pset(0.2, 0.1, 0x2003); }},
      {"pset of the current point", [] { gfx::pset(gfx::FLT_CUR_PT, 0.0, 3); }},
      {"pset's words", [] {
         gfx::_pset_words(gfx::detail::pack_words<gfx::detail::kPsetWords>(0.3, 0.2, 5).data());
       }},
      {"_put_pel", [] { gfx::_put_pel(10, 10, 2); }},
      {"line", [] { gfx::line(-1.0, -0.5, 1.0, 0.5, 0x2007, 2); }},
      {"gfx_fillbox", [] { gfx::gfx_fillbox(5, 5, 40, 30, 4); }},
      {"gfx_get_color", [] { gfx::gfx_get_color(0x2003); }},
      {"clip_gfx already on", [] { gfx::clip_gfx(1); }},
      {"status word read",
       [&] { gfx::set_get_gfx_status_val(gfx::kStatusRead, gfx::status::pel_width, &word); }},
      {"status double read",
       [&] { gfx::set_get_gfx_status_val(gfx::kStatusRead, gfx::status::y_scale, &dbl); }},
      {"a run through a plotter", [] {
         gfx::FloatPlotter(3).visit([](auto plot) {
           // x runs from -1.5 to 1.35 and y from 0.6 to -0.54 over the 20 points.
           for (int i = 0; i < 20; ++i) plot(-1.5 + 0.15 * i, 0.6 - 0.06 * i);
           plot(gfx::FLT_REL_PT, 0.01);  // through pset's words
         });
       }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    const gfx::FloatPlotter plotter(3);
    const uint32_t before = gfx::detail::settings_generation;
    c.run();
    EXPECT_EQ(gfx::detail::settings_generation, before);
    EXPECT_TRUE(plotter.current());
  }
}

// A checked build stops at the first point a stale plotter plots, through pset's path
// and through the callable compiled for the screen alike.
TEST_F(PlotterSettings, APointAfterASetterStopsACheckedBuild) {
  if (!gfx::kCheckedBuild) GTEST_SKIP() << "only a checked build checks";
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "no death tests here";
#else
  // In this style the child process runs the test again from its beginning, fixture included,
  // before it reaches the dying statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child, so clipping stays on in the parent. The pattern must match the
  // child's error output, so a death for some other reason does not pass.
  EXPECT_DEATH(
      {
        const gfx::FloatPlotter plotter(0x2003);  // XOR: pset's path
        gfx::clip_gfx(0);
        plotter.plot(0.1, 0.1);
      },
      "setter");
  EXPECT_DEATH(
      {
        gfx::FloatPlotter(3).visit([](auto plot) {
          // Plotted while the settings are still current; the view then changes inside the visit,
          // so the callable already in use has to notice it at its next point.
          plot(0.1, 0.1);
          gfx::VIRTUAL_FLOAT_VIEW(-1.0, -1.0, 1.0, 1.0);
          plot(0.1, 0.1);
        });
      },
      "setter");
#endif
}

TEST(StatusNumbers, NameTheirFields) {
  gfx::ViewBlock& v = _gfx.view;
  // Exactly one of the two pointers is set in a row. The null one is compared as well, so a number
  // that gave both a word and a double would fail.
  struct Case {
    const char* name;
    int16_t number;
    uint16_t* word;
    double* dbl;
  };
  // The viewport edges are signed while the status field's pointer is to unsigned words. The cast
  // pointer is only compared, never read through.
  const auto w = [](auto& field) { return reinterpret_cast<uint16_t*>(&field); };
  const Case cases[] = {
      {"err_report", gfx::status::err_report, &_gfx.err_report, nullptr},
      {"pel_height", gfx::status::pel_height, &v.pel_height, nullptr},
      {"pel_width", gfx::status::pel_width, &v.pel_width, nullptr},
      {"view_x1", gfx::status::view_x1, w(v.view_x1), nullptr},
      {"view_y1", gfx::status::view_y1, w(v.view_y1), nullptr},
      {"view_x2", gfx::status::view_x2, w(v.view_x2), nullptr},
      {"view_y2", gfx::status::view_y2, w(v.view_y2), nullptr},
      {"crsr_fx", gfx::status::crsr_fx, nullptr, &v.crsr.crsr_fx},
      {"crsr_fy", gfx::status::crsr_fy, nullptr, &v.crsr.crsr_fy},
      {"x_scale", gfx::status::x_scale, nullptr, &v.x_scale},
      {"y_scale", gfx::status::y_scale, nullptr, &v.y_scale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gfx::StatusField f = gfx::_gfx_status_field(c.number);
    EXPECT_EQ(f.word, c.word);
    EXPECT_EQ(f.dbl, c.dbl);
  }
}

}  // namespace
}  // namespace gfxtest
