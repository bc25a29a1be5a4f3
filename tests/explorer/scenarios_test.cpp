// The whole program on the virtual PC, driven by headless scripts: transcripts, exit
// statuses and the pixels in video memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "explorer/mouse.h"
#include "explorer/plot.h"
#include "explorer_fixture.h"
#include "gfx/gfx.h"
#include "zoom_model.h"

namespace {

using explorertest::ExplorerFixture;
using explorertest::GraphicsScreen;
using explorertest::Pixel;
using explorertest::PixelSet;

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Script lines that choose a map from the menu with empty answers and begin plotting.
const char* const kStartGingerbreadman = "key 1\nkey Space\n";
const char* const kStartKam = "key 2\ntype\nkey Space\n";
const char* const kStartHenon = "key 3\ntype\ntype\nkey Space\n";
const char* const kLeaveTwice = "key Esc\nkey Esc\n";
const explorertest::View kHenonView{-1.5, 1.5, -0.7, 0.7};

// ---------------------------------------------------------------------------------

struct StartUpCase {
  const char* name;
  pcv::Adapter adapter;
  bool mouse;
  const char* message;  // the transcript ends with it
  bool whole;           // ... and holds nothing else
  int status;
};
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ExplorerFixture, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUp, FailsWithItsMessageAndStatus) {
  const StartUpCase& c = GetParam();
  boot(c.adapter, c.mouse);
  EXPECT_EQ(run("", explorer::main), c.status);
  if (c.whole) EXPECT_EQ(transcript(), c.message);
  else EXPECT_TRUE(transcript().ends_with(c.message)) << transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Explorer, StartUp,
    ::testing::Values(
        StartUpCase{"no_mouse_driver", pcv::Adapter::vga, false, "Mouse driver not installed.", true, 0},
        StartUpCase{"no_adapter", pcv::Adapter::none, true, "I can't get a graphics mode -- sorry!", true, 0},
        StartUpCase{"ega_and_hercules", pcv::Adapter::ega_mono_hercules, true,
                    "I can't get a graphics mode -- sorry!", true, 0},
        StartUpCase{"mda", pcv::Adapter::mda, true, "Sorry, no graphics on a Monchrome Display Card\n", false, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------
// The main scenarios, on each adapter the explorer can draw on. The expected pixels
// were worked out by hand from the float view's rounding rule for each screen size.

struct AdapterCase;
void PrintTo(const AdapterCase& c, std::ostream* os);

struct AdapterCase {
  const char* name;
  pcv::Adapter adapter;
  int width, height;
  int char_height;  // of the BIOS font in the graphics mode; 0: no text drawn there
  int colour;       // of colour 3 in the mode's colour map
  std::vector<Pixel> gingerbreadman;  // the six points of the orbit of (0, 0)
  std::vector<Pixel> henon;           // the first four points from (0, 0)
  Pixel kam_origin;                   // the KAM torus' fixed point
  Pixel click;                        // a click to set a new starting point
  int hx, hy;                         // zoom box half sizes around the screen centre
};

void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

const AdapterCase kAdapters[] = {
    {"vga", pcv::Adapter::vga, 640, 480, 16, 3,
     {{226, 302}, {264, 302}, {301, 277}, {301, 251}, {264, 251}, {226, 277}},
     {{320, 239}, {533, 239}, {235, 136}, {550, 280}}, {320, 239}, {200, 100}, 160, 120},
    {"ega", pcv::Adapter::ega, 640, 350, 14, 3,
     {{226, 220}, {264, 220}, {301, 202}, {301, 183}, {264, 183}, {226, 202}},
     {{320, 174}, {533, 174}, {235, 99}, {550, 204}}, {320, 174}, {200, 100}, 160, 70},
    {"cga", pcv::Adapter::cga, 320, 200, 8, 3,
     {{113, 125}, {132, 125}, {151, 114}, {151, 104}, {132, 104}, {113, 114}},
     {{160, 99}, {267, 99}, {117, 56}, {275, 116}}, {160, 99}, {100, 50}, 80, 50},
    // The box of the Hercules row is a sixth of the screen: zooming out triples the view.
    {"hercules", pcv::Adapter::hercules, 720, 348, 0, 1,
     {{254, 219}, {296, 219}, {339, 201}, {339, 182}, {296, 182}, {254, 201}},
     {{360, 173}, {600, 173}, {264, 98}, {618, 203}}, {360, 173}, {200, 100}, 120, 58},
};

class OnAdapter : public ExplorerFixture, public ::testing::WithParamInterface<AdapterCase> {
 protected:
  void SetUp() override {
    ExplorerFixture::SetUp();
    boot(GetParam().adapter);
  }
  PixelSet expect(const std::vector<Pixel>& pixels) const { return {pixels.begin(), pixels.end()}; }
  // The screen's pixels in the given colour.
  void expect_colour(const GraphicsScreen& s, const PixelSet& pixels) const {
    for (const Pixel& p : pixels) EXPECT_EQ(s.pixel(p.first, p.second), GetParam().colour);
  }
  // The prompt's glyphs from the top left text cell on, each cell exactly its glyph;
  // a line longer than the screen is wide goes on in the next text row.
  void expect_prompt(const GraphicsScreen& s, const std::string& text) {
    const int h = GetParam().char_height, columns = GetParam().width / 8;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      const uint8_t* glyph = m().fonts.glyph(h, static_cast<uint8_t>(text[i]));
      const int x0 = 8 * (i % columns), y0 = h * (i / columns);
      for (int y = 0; y < h; ++y)
        for (int k = 0; k < 8; ++k)
          ASSERT_EQ(s.pixel(x0 + k, y0 + y) != 0, ((glyph[y] << k) & 0x80) != 0)
              << "'" << text[i] << "' at character " << i << ", dot " << k << " of row " << y;
    }
  }
  // The view rectangle, bit for bit.
  static void expect_view(const explorertest::View& v) {
    EXPECT_EQ(bits(explorer::xmin), bits(v.xmin)) << explorer::xmin << " " << v.xmin;
    EXPECT_EQ(bits(explorer::xmax), bits(v.xmax)) << explorer::xmax << " " << v.xmax;
    EXPECT_EQ(bits(explorer::ymin), bits(v.ymin)) << explorer::ymin << " " << v.ymin;
    EXPECT_EQ(bits(explorer::ymax), bits(v.ymax)) << explorer::ymax << " " << v.ymax;
  }
  // Height of the text rows a prompt of `n` characters takes.
  int prompt_height(size_t n) const {
    const int columns = GetParam().width / 8;
    return GetParam().char_height * ((static_cast<int>(n) + columns - 1) / columns);
  }
};

TEST_P(OnAdapter, MenuLayoutOnTheTextScreen) {
  EXPECT_EQ(run(kLeaveTwice + 8, explorer::main), 0);  // ESC alone
  const uint16_t seg = GetParam().adapter == pcv::Adapter::hercules ? 0xB000 : 0xB800;
  auto row_text = [&](int row) {
    std::string s;
    for (int col = 0; col < 40; ++col) s += static_cast<char>(m().read(seg, static_cast<uint16_t>(2 * (80 * row + col))));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  const std::vector<std::string> rows = {"", "", "MENU", "", " 1. Gingerbreadman", " 2. KAM torus",
                                         " 3. Henon's strange attractor", "", "",
                                         "Select 1,2,3 or ESC to exit.", "", ""};
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) EXPECT_EQ(row_text(r), rows[r]) << "row " << r + 1;
  // The cursor waits at the start of row 12 (BIOS rows count from 0).
  EXPECT_EQ(m().bda(0x50), 0);
  EXPECT_EQ(m().bda(0x51), 11);
}

TEST_P(OnAdapter, GingerbreadmanPlotsItsSixPoints) {
  const std::string dump = temp_file("plot.vram");
  EXPECT_EQ(run(std::string(kStartGingerbreadman) + "wait 2000\nvram " + dump + "\n" + kLeaveTwice,
                explorer::main),
            0);
  const GraphicsScreen s = screen_from(dump);
  EXPECT_EQ(s.lit(), expect(GetParam().gingerbreadman));
  expect_colour(s, s.lit());
}

TEST_P(OnAdapter, HenonFirstPointsLandWhereTheFloatViewPutsThem) {
  const std::string dump = temp_file("plot.vram");
  EXPECT_EQ(run(std::string(kStartHenon) + "wait 13\nvram " + dump + "\n" + kLeaveTwice, explorer::main), 0);
  const GraphicsScreen s = screen_from(dump);
  EXPECT_EQ(s.lit(), expect(GetParam().henon));
  expect_colour(s, s.lit());
}

TEST_P(OnAdapter, ClickStartsANewOrbitOneRowAboveThePixel) {
  const AdapterCase& c = GetParam();
  const std::string before = temp_file("before.vram"), after = temp_file("after.vram");
  const std::string script = std::string(kStartKam) + "wait 50\nvram " + before + "\nclick " +
                             std::to_string(c.click.first) + " " + std::to_string(c.click.second) +
                             "\nwait 3\nvram " + after + "\n" + kLeaveTwice;
  EXPECT_EQ(run(script, explorer::main), 0);
  EXPECT_EQ(screen_from(before).lit(), PixelSet{c.kam_origin});
  EXPECT_EQ(screen_from(after).lit(), (PixelSet{c.kam_origin, {c.click.first, c.click.second - 1}}));
}

// Zooming in around the screen centre: the box becomes the view, its prompts are drawn
// at the top left and cleared with the screen.
TEST_P(OnAdapter, ZoomInTakesTheBoxAsTheView) {
  const AdapterCase& c = GetParam();
  const int cx = c.width / 2, cy = c.height / 2;
  const std::string centre = std::to_string(cx) + " " + std::to_string(cy);
  const std::string corner = std::to_string(cx + c.hx) + " " + std::to_string(cy + c.hy);
  const std::string first = temp_file("first.vram"), second = temp_file("second.vram"),
                    done = temp_file("done.vram");
  const std::string script = std::string(kStartHenon) + "wait 200\nkey z\nwait 10\nvram " + first +
                             "\nclick " + centre + "\nwait 10\nvram " + second + "\nmouse " + corner +
                             "\nwait 10\nclick " + corner + "\nwait 1\nvram " + done + "\n" + kLeaveTwice;
  EXPECT_EQ(run(script, explorer::main), 0);

  // Bit for bit, the box's corners from the centre and the corner the mouse is at.
  const explorertest::Scale scale(kHenonView, c.width, c.height);
  expect_view(explorertest::Box(scale, cx, cy, cx + c.hx, cy + c.hy).zoom_in());

  const std::string prompt1 = "Click where you want the center of the zoom box.";
  const std::string prompt2 = "Now size the box and click the mouse when you are finished.";
  EXPECT_EQ(count_of(transcript(), prompt1), 1u);
  EXPECT_EQ(count_of(transcript(), prompt2), 1u);
  if (c.char_height != 0) {
    expect_prompt(screen_from(first), prompt1);
    expect_prompt(screen_from(second), prompt2);
  }
  // Cleared: at most the point plotted since, and nothing on the prompt's row.
  const PixelSet left = screen_from(done).lit();
  EXPECT_LE(left.size(), 2u);
  for (const Pixel& p : left) EXPECT_GE(p.second, prompt_height(prompt2.size()));
}

// Zooming out: the old view shrinks into the box, here a box around the centre.
TEST_P(OnAdapter, ZoomOutShrinksTheOldViewIntoTheBox) {
  const AdapterCase& c = GetParam();
  const int cx = c.width / 2, cy = c.height / 2;
  const std::string corner = std::to_string(cx - c.hx) + " " + std::to_string(cy - c.hy);
  const std::string script = std::string(kStartHenon) + "wait 200\nkey o\nwait 10\nclick " +
                             std::to_string(cx) + " " + std::to_string(cy) + "\nwait 10\nmouse " + corner +
                             "\nwait 10\nclick " + corner + "\nwait 100\n" + kLeaveTwice;
  EXPECT_EQ(run(script, explorer::main), 0);
  EXPECT_EQ(count_of(transcript(), "Click where you want the center of the unzoom box."), 1u);
  const explorertest::Scale scale(kHenonView, c.width, c.height);
  expect_view(explorertest::Box(scale, cx, cy, cx - c.hx, cy - c.hy).zoom_out(kHenonView));
  if (c.adapter == pcv::Adapter::hercules) {  // the box spans -0.5 to 0.5 exactly
    EXPECT_EQ(explorer::xmin, -4.5);
    EXPECT_EQ(explorer::xmax, 4.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Explorer, OnAdapter, ::testing::ValuesIn(kAdapters),
                         [](const auto& p) { return std::string(p.param.name); });


// ---------------------------------------------------------------------------------
// Menu, parameters and the plotting loop's keys and clicks, on the VGA.

class OnVga : public ExplorerFixture {
 protected:
  void SetUp() override {
    ExplorerFixture::SetUp();
    boot(pcv::Adapter::vga);
  }
};

// Other keys redraw the menu; an extended key is two keys judged one by one.
TEST_F(OnVga, MenuKeysRedrawsAndExtendedKeys) {
  const std::string script =
      "key x\n"
      "key F1\n"                        // 0, then 3Bh: two redraws
      "key Alt+N\nkey Space\nwait 20\nkey Esc\n"   // 0 redraws, 31h chooses map 1
      "key Alt+M\ntype\nkey Space\nwait 20\nkey Esc\n"  // 0 redraws, 32h chooses map 2
      "key Esc\n";
  // The first menu, x, F1 twice, Alt+N's 0, the return, Alt+M's 0, the return.
  EXPECT_EQ(run(script, explorer::main), 0);
  EXPECT_EQ(count_of(transcript(), "\nSelect "), 8u);  // the menu's key line, whatever its keys
  EXPECT_EQ(count_of(transcript(), "Press any key to begin."), 2u);
  EXPECT_EQ(count_of(transcript(), "Enter angle parameter for KAM torus (currently 1.3)\r\n"), 1u);
  EXPECT_EQ(bits(explorer::kamangle), 0x3FF4CCCCCCCCCCCCu);
  // Map 2 was the last: its default view.
  EXPECT_EQ(bits(explorer::xmin), 0xBFF4CCCCCCCCCCCCu);
  EXPECT_EQ(bits(explorer::ymax), 0x3FF4CCCCCCCCCCCCu);
}

struct AnswerCase {
  const char* name;
  std::string answer;  // script line answering the "a" prompt
  double a;            // henon_a afterwards
  const char* shown;   // the next "a" prompt's "%g" of it
  int bells;           // keys refused by the full line buffer
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ParameterEntry : public ExplorerFixture, public ::testing::WithParamInterface<AnswerCase> {};

// Each answer is judged on its own: the "b" answer that follows is never disturbed.
TEST_P(ParameterEntry, ZeroAndNonNumbersKeepTheValue) {
  const AnswerCase& c = GetParam();
  boot(pcv::Adapter::vga);
  const std::string script = "key 3\n" + c.answer + "\ntype 0.25\nkey Space\nwait 20\nkey Esc\n" +
                             "key 3\ntype\ntype\nkey Space\nwait 20\nkey Esc\nkey Esc\n";
  EXPECT_EQ(run(script, explorer::main), 0);
  EXPECT_EQ(bits(explorer::henon_a), bits(c.a));
  EXPECT_EQ(explorer::henon_b, 0.25);
  const std::string prompt_a = "Enter parameter \"a\" for Henon attractor (currently ";
  EXPECT_EQ(count_of(transcript(), prompt_a), 2u);
  EXPECT_EQ(count_of(transcript(), prompt_a + "1.4)\r\n"), c.a == 1.4 ? 2u : 1u);
  const std::string second = transcript().substr(transcript().rfind(prompt_a) + prompt_a.size());
  EXPECT_TRUE(second.starts_with(std::string(c.shown) + ")\r\n")) << second.substr(0, 20);
  EXPECT_EQ(count_of(transcript(), "\r\nEnter parameter \"b\" (currently 0.3)\r\n0.25\r\n"), 1u);
  EXPECT_EQ(count_of(transcript(), "Enter parameter \"b\" (currently 0.25)\r\n"), 1u);
  EXPECT_EQ(count_of(transcript(), "\a"), static_cast<size_t>(c.bells));
}

// 600 characters: the first 511 fill the line, the rest are refused with a bell.
const std::string kLongAnswer = "2.5" + std::string(597, '0');

INSTANTIATE_TEST_SUITE_P(
    Explorer, ParameterEntry,
    ::testing::Values(AnswerCase{"zero", "type 0", 1.4, "1.4", 0},
                      AnswerCase{"minus_zero", "type -0", 1.4, "1.4", 0},
                      AnswerCase{"zero_point_zero", "type 0.0", 1.4, "1.4", 0},
                      AnswerCase{"empty", "type", 1.4, "1.4", 0},
                      AnswerCase{"not_a_number", "type abc", 1.4, "1.4", 0},
                      AnswerCase{"infinity_is_no_number", "type inf", 1.4, "1.4", 0},
                      AnswerCase{"end_of_input", "key Ctrl+Z", 1.4, "1.4", 0},
                      AnswerCase{"trailing_text", "type 2.5abc", 2.5, "2.5", 0},
                      AnswerCase{"exponent", "type  -1.25e-1", -0.125, "-0.125", 0},
                      AnswerCase{"overlong_line", "type " + kLongAnswer, 2.5, "2.5", 89}),
    [](const auto& p) { return std::string(p.param.name); });

// Zooms do not outlive the plotting run; typed parameters do.
TEST_F(OnVga, ReturnToTheMenuRestoresTheViewAndKeepsTheParameters) {
  const std::string dump = temp_file("second.vram");
  const std::string script = "key 3\ntype 1.2\ntype 0.2\nkey Space\nwait 200\n"
                             "key z\nwait 10\nclick 320 240\nwait 10\nmouse 400 300\nwait 10\n"
                             "click 400 300\nwait 100\nkey Esc\n"
                             "key 3\ntype\ntype\nkey Space\nwait 13\nvram " + dump + "\n" + kLeaveTwice;
  EXPECT_EQ(run(script, explorer::main), 0);
  EXPECT_EQ(count_of(transcript(), "(currently 1.2)"), 1u);
  EXPECT_EQ(count_of(transcript(), "(currently 0.2)"), 1u);
  EXPECT_EQ(explorer::xmin, -1.5);
  EXPECT_EQ(explorer::xmax, 1.5);
  EXPECT_EQ(explorer::ymin, -0.7);
  EXPECT_EQ(explorer::ymax, 0.7);
  // The first points of the orbit for a = 1.2, b = 0.2 in the default view, the first
  // four at least.
  const std::vector<Pixel> orbit = {{320, 239}, {533, 239}, {277, 170}, {566, 253},
                                    {185, 160}, {480, 282}, {362, 188}, {555, 225}};
  const PixelSet lit = screen_from(dump).lit();
  ASSERT_GE(lit.size(), 4u);
  EXPECT_EQ(lit, PixelSet(orbit.begin(), orbit.begin() + static_cast<std::ptrdiff_t>(lit.size())));
}

// A zero-size box (the second click without moving) or one on the view's edge: the
// view's bounds become equal, infinite or NaN, and plotting and clicks go on.
struct DegenerateCase {
  const char* name;
  char key;
  int x, y;  // both clicks
  double xmin, xmax, ymin, ymax;  // NaN stands for NaN
};
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateZoom : public ExplorerFixture, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateZoom, GoesOnWithoutAStop) {
  const DegenerateCase& c = GetParam();
  boot(pcv::Adapter::vga);
  const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
  const std::string script = std::string(kStartHenon) + "wait 200\nkey " + c.key + "\nwait 10\nclick " + at +
                             "\nwait 10\nclick " + at + "\nwait 2000\nclick 100 100\nwait 2000\n" +
                             "key z\nwait 10\nclick 10 10\nwait 10\nclick 20 20\nwait 2000\n" + kLeaveTwice;
  // The second zoom starts from the degenerate view: whatever it gives, the run goes on.
  double seen[4] = {};
  int zooms = 0;
  EXPECT_EQ(run(script, explorer::main,
                [&](pcv::Machine& mach) {
                  if (zooms == 0 && count_of(mach.console.transcript(), "Now size the box") == 1 &&
                      mach.mouse_driver.buttons() == 0 && explorer::xmin != -1.5) {
                    seen[0] = explorer::xmin, seen[1] = explorer::xmax;
                    seen[2] = explorer::ymin, seen[3] = explorer::ymax;
                    zooms = 1;
                  }
                }),
            0);
  const double want[4] = {c.xmin, c.xmax, c.ymin, c.ymax};
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(seen[i])) << "bound " << i;
    else EXPECT_EQ(seen[i], want[i]) << "bound " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Explorer, DegenerateZoom,
    ::testing::Values(
        // Zoom in on the centre pixel: a view of no extent at (0, 0) on both axes.
        DegenerateCase{"zoom_in_to_a_point", 'z', 320, 240, 0.0, 0.0, 0.0, 0.0},
        // Zoom out: dividing by the zero width gives infinite bounds.
        DegenerateCase{"zoom_out_from_a_point", 'o', 320, 240, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL},
        // ... and infinity times zero on the edges the box touches.
        DegenerateCase{"zoom_out_from_the_corner", 'o', 0, 0, NAN, HUGE_VAL, -HUGE_VAL, NAN}),
    [](const auto& p) { return std::string(p.param.name); });


// The plotting loop alone on the Gingerbreadman's view, started as main and the menu
// start it; returns the left-button presses still pending afterwards.
int plot_gingerbreadman() {
  explorer::resetmouse();
  explorer::setupmouse();
  gfx::screen(4);
  gfx::screen(0);
  explorer::xmin = -6.0, explorer::xmax = 11.0, explorer::ymin = -7.0, explorer::ymax = 12.0;
  explorer::iterate(explorer::gingerbreadman);
  int16_t x = 0, y = 0;
  return explorer::mouse_activity(0, &x, &y);
}

const PixelSet kGingerbreadmanVga = {{226, 302}, {264, 302}, {301, 277}, {301, 251}, {264, 251}, {226, 277}};

// ESC and a click in the same cycle: the click is still taken (no press is left over)
// but its orbit is never plotted, and the cursor ends hidden.
TEST_F(OnVga, EscWhileAClickIsPending) {
  // An odd wait puts both on a key test, the first poll of a cycle.
  EXPECT_EQ(run("key Space\nwait 2001\nkey Esc\nclick 100 100\n", plot_gingerbreadman), 0);
  EXPECT_EQ(screen_now().lit(), kGingerbreadmanVga);
  EXPECT_FALSE(m().mouse_driver.cursor_visible());
}

// What the loop tells a frontend that says the screen in words: the map only while a
// run is under way, and every point plotted (two input polls each, the key test and
// the mouse poll), counted while the run goes on untouched.
TEST_F(OnVga, ThePlottedMapAndItsPointsAreTold) {
  struct Seen {
    explorer::MapFn map;
    uint64_t points, polls;
  };
  std::vector<Seen> seen;
  EXPECT_EQ(run("key Space\nwait 2000\nwait 3000\nkey Esc\n", plot_gingerbreadman,
                [&](pcv::Machine& m) {
                  seen.push_back({explorer::plotting_map(), explorer::points_plotted(), m.input_polls()});
                }),
            0);
  // Seen at the Space, after each wait, at the Esc, and at the end of the script.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].map, nullptr) << "at the instructions, before the run";
  const Seen& a = seen[1];
  const Seen& b = seen[2];
  EXPECT_EQ(a.map, explorer::gingerbreadman);
  EXPECT_EQ(b.map, explorer::gingerbreadman);
  EXPECT_GT(a.points, 0u);
  EXPECT_EQ(b.points - a.points, (b.polls - a.polls) / 2);
  EXPECT_EQ(seen.back().map, nullptr) << "after the run";
  EXPECT_EQ(explorer::plotting_map(), nullptr);

  // A zoom clears the screen: the count starts again.
  seen.clear();
  boot(pcv::Adapter::vga);
  EXPECT_EQ(run("key Space\nwait 2000\nkey z\nwait 20\nclick 300 200\nwait 20\nmouse 340 230\nwait 20\n"
                "click 340 230\nwait 2000\nkey Esc\n",
                plot_gingerbreadman,
                [&](pcv::Machine& m) {
                  seen.push_back({explorer::plotting_map(), explorer::points_plotted(), m.input_polls()});
                }),
            0);
  ASSERT_GE(seen.size(), 3u);
  const Seen& zoomed = seen[seen.size() - 3];  // after the last wait, before the Esc
  EXPECT_EQ(zoomed.map, explorer::gingerbreadman);
  EXPECT_GT(zoomed.points, 0u);
  EXPECT_LE(zoomed.points, 1000u) << "the points since the zoom, of 2000 polls";
}

// A held button is one press: the loop waits for the release, so moving meanwhile
// starts no orbit and plots nothing.
TEST_F(OnVga, AHeldButtonIsTakenOnceAndWaitsForTheRelease) {
  const std::string held = temp_file("held.vram"), moved = temp_file("moved.vram");
  const std::string script = "key Space\nwait 2000\nmouse 100 100\npress left\nwait 10\nvram " + held +
                             "\nmouse 300 200\nwait 10\nmouse 400 300\nwait 10\nvram " + moved +
                             "\nrelease left\nwait 10\nkey Esc\n";
  EXPECT_EQ(run(script, plot_gingerbreadman), 0);
  const PixelSet at_press = screen_from(held).lit();
  EXPECT_EQ(at_press, kGingerbreadmanVga);
  EXPECT_EQ(screen_from(moved).lit(), at_press);
  // After the release the new orbit, from one row above (100, 100), is drawn.
  EXPECT_EQ(screen_now().lit().count({100, 99}), 1u);
}

// Z with the cursor never shown shows it for the box's first click; End (0, then scan
// code 4Fh) acts as O. The zoom box leaves the cursor hidden.
TEST_F(OnVga, ZoomKeysShowTheCursorForTheFirstClick) {
  const std::string script =
      "key Space\nwait 200\nkey z\nwait 20\nclick 320 240\nwait 20\nclick 400 300\nwait 20\n"
      "key End\nwait 20\nclick 320 240\nwait 20\nclick 400 300\nwait 3\nkey Esc\n";
  int shown_while_asking = 0;
  int asking = 0;
  const std::string ask = "Click where you want the center of the ";
  const auto probe = [&](pcv::Machine& mach) {
    const std::string& t = mach.console.transcript();
    const size_t prompts = count_of(t, ask), sizing = count_of(t, "Now size the box");
    if (prompts > sizing && mach.mouse_driver.buttons() == 0) {
      ++asking;
      if (mach.mouse_driver.cursor_visible()) ++shown_while_asking;
    }
  };
  EXPECT_EQ(run(script, plot_gingerbreadman, probe), 0);
  EXPECT_GT(asking, 0);
  EXPECT_EQ(shown_while_asking, asking);
  EXPECT_EQ(count_of(transcript(), ask + "zoom box."), 1u);
  EXPECT_EQ(count_of(transcript(), ask + "unzoom box."), 1u);
  EXPECT_FALSE(m().mouse_driver.cursor_visible());
}

}  // namespace
