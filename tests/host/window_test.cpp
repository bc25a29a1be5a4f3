// The window frontend: its key and geometry mapping, and the real window under a
// virtual X server, driven by xdotool (x_harness.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/window_display.h"
#include "host/window_input.h"
#include "host_test_util.h"
#include "x_harness.h"

namespace {

using host_test::read_file;
using host_test::read_png;
using host_test::TempDir;
using host_test::write_file;

TEST(Window, KeysMapToPcKeys) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mods;
    const char* key;  // nullptr: not the machine's (or text input brings it)
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, "esc"},        {SDLK_RETURN, KMOD_LSHIFT, "enter"},
      {SDLK_KP_ENTER, 0, "enter"},    {SDLK_F1, 0, "f1"},
      {SDLK_F10, KMOD_LSHIFT, "f10"}, {SDLK_PAGEDOWN, 0, "pgdn"},
      {SDLK_KP_8, 0, "up"},            // keypad without Num Lock
      {SDLK_KP_8, KMOD_NUM, nullptr},  // with it the digit comes as text
      {SDLK_a, KMOD_LALT, "alt+a"},   {SDLK_z, KMOD_RCTRL, "ctrl+z"},
      {SDLK_a, 0, nullptr},           {SDLK_a, KMOD_LSHIFT, nullptr},
      {SDLK_1, KMOD_LALT, nullptr},   {SDLK_F13, 0, nullptr},
      {SDLK_LSHIFT, 0, nullptr},
  };
  for (const Case& c : cases) {
    pcv::Key k;
    const bool mapped = host::map_key(c.sym, c.mods, k);
    EXPECT_EQ(mapped, c.key != nullptr) << SDL_GetKeyName(c.sym) << " " << c.mods;
    if (mapped && c.key != nullptr) {
      EXPECT_EQ(k, *pcv::key_by_name(c.key)) << c.key;
    }
  }
}

TEST(Window, ScreenFitsWithItsShapeKept) {
  struct Case {
    int w, h;
    double aspect;
    int out_w, out_h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {640, 480, 1.0, 640, 480, {0, 0, 640, 480}},
      {640, 480, 1.0, 1000, 600, {100, 0, 800, 600}},            // pillar-boxed
      {320, 200, 0.833333333333, 640, 800, {0, 160, 640, 480}},  // letter-boxed
      {640, 200, 0.416666666667, 720, 540, {0, 0, 720, 540}},    // stretched down
      {720, 350, 0.648148148148, 1440, 1080, {0, 0, 1440, 1080}},
      {640, 480, 1.0, 1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = host::fit_screen(c.w, c.h, c.aspect, c.out_w, c.out_h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << " in " << c.out_w << "x" << c.out_h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

// Sharp pixels: a whole factor of the screen's own pixels, square, centred with bars;
// shrunk (square still) only where not even its own size fits.
TEST(Window, SharpPixelsAtTheLargestWholeFactor) {
  struct Case {
    int w, h, out_w, out_h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {720, 400, 720, 540, {0, 70, 720, 400}},      // the text window at 4:3: bars above and below
      {720, 400, 1920, 1080, {240, 140, 1440, 800}},  // full screen: factor 2
      {720, 400, 1440, 800, {0, 0, 1440, 800}},       // its own window at scale 2: no bars
      {640, 200, 1024, 768, {192, 284, 640, 200}},    // 1600 across would not fit
      {320, 200, 1024, 768, {32, 84, 960, 600}},      // factor 3
      {720, 400, 1439, 799, {359, 199, 720, 400}},   // just under 2: factor 1 (bars) ...
      {720, 400, 360, 400, {0, 100, 360, 200}},       // ... and below 1: shrunk, square
  };
  for (const Case& c : cases) {
    const SDL_Rect r = host::sharp_screen(c.w, c.h, c.out_w, c.out_h);
    const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                              std::to_string(c.out_w) + "x" + std::to_string(c.out_h);
    EXPECT_EQ(r.x, c.want.x) << where;
    EXPECT_EQ(r.y, c.want.y) << where;
    EXPECT_EQ(r.w, c.want.w) << where;
    EXPECT_EQ(r.h, c.want.h) << where;
  }
}

TEST(Window, WholeScalesAndSharpFactors) {
  // The window's whole multiple of a 4:3 picture: asked for when it fits, else the
  // largest that does, never below 1.
  EXPECT_EQ(host::window_scale(640, 480, 1152, 921, 0), 1);
  EXPECT_EQ(host::window_scale(320, 240, 1152, 921, 0), 3);
  EXPECT_EQ(host::window_scale(720, 540, 1280, 1024, 16), 1);
  EXPECT_EQ(host::window_scale(320, 240, 1280, 1024, 2), 2);
  EXPECT_EQ(host::window_scale(720, 540, 100, 100, 0), 1);
  struct Case {
    int w, h, out_w, out_h, fx, fy;
  };
  const Case cases[] = {
      {320, 200, 640, 480, 2, 2},  // then 400 -> 480 smoothly
      {640, 200, 640, 480, 1, 2},
      {720, 400, 720, 540, 1, 1},
      {640, 480, 1280, 960, 2, 2},
      {640, 480, 600, 450, 1, 1},  // smaller than the picture: only the smooth step
  };
  for (const Case& c : cases) {
    int fx = 0, fy = 0;
    host::sharp_factors(c.w, c.h, c.out_w, c.out_h, fx, fy);
    EXPECT_EQ(fx, c.fx) << c.w << "x" << c.h << " in " << c.out_w << "x" << c.out_h;
    EXPECT_EQ(fy, c.fy) << c.w << "x" << c.h << " in " << c.out_w << "x" << c.out_h;
  }
}

TEST(Window, SharpScaleIsWholeThenSmooth) {
  pcv::Frame in;
  in.resize(4, 2);
  for (int x = 0; x < 4; ++x) {
    in.at(x, 0) = x % 2 ? pcv::rgb(255, 255, 255) : pcv::rgb(0, 0, 0);
    in.at(x, 1) = pcv::rgb(0, 0, 255);
  }
  // A whole multiple is the nearest pixel, block for block.
  const pcv::Frame whole = host::sharp_scale(in, 8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(whole.at(x, y), in.at(x / 2, y / 3)) << x << "," << y;
  // 2 rows to 5: whole twice (4 rows), then smoothly; across, twice exactly.
  const pcv::Frame part = host::sharp_scale(in, 8, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; x += 2) EXPECT_EQ(part.at(x, y), part.at(x + 1, y)) << x << "," << y;
  EXPECT_EQ(part.at(0, 0), in.at(0, 0));
  EXPECT_EQ(part.at(2, 4), in.at(1, 1));
  const uint32_t middle = part.at(2, 2);  // between white and blue: a blend
  EXPECT_NE(middle, in.at(1, 0));
  EXPECT_NE(middle, in.at(1, 1));
}

TEST(Window, TitleNamesTheAdapter) {
  EXPECT_EQ(host::window_title(pcv::Adapter::vga), "map-explorer - VGA");
  EXPECT_EQ(host::window_title(pcv::Adapter::hercules), "map-explorer - Hercules");
}

// Types, clicks and takes a screenshot in the real window, then replays the record
// headless: the same console text, and a screenshot at the same place with the same
// pixels as the window's own.
TEST(Window, RealWindowUnderXvfb) {
  XHARNESS_NEEDS(xharness::can_run_windows(), "needs Xvfb and xdotool");
  TempDir dir;
  const std::string exe = MAPX_DEMO_EXE;
  xharness::SessionOptions options;
  options.exe = exe;
  options.title = "^map-explorer - VGA$";
  options.screen = "1280x1024x24";
  xharness::WindowSession s(dir.path().string(), {"--scale", "1", "--record", "rec.txt", "--transcript", "win.txt"},
                            options);
  ASSERT_FALSE(s.id().empty());
  // The window opens at 720 x 540 (80 x 25 text at 4:3) and takes 640 x 480 when the
  // demo sets mode 12h: one window pixel a screen pixel. The demo resets its mouse and
  // then writes its title in the top line: from then on the pointer counts.
  ASSERT_TRUE(s.wait_size(640, 480));
  ASSERT_TRUE(s.wait_picture("the demo's title", [](const xharness::Capture& c) {
    return c.count_in(0, 0, 640, 16, [](uint32_t p) { return p != 0; }) > 50;
  }));
  s.focus();
  s.move(225, 135);
  s.type("ab");
  s.key("F1");
  s.click();
  s.key("F12");
  ASSERT_TRUE(s.wait_err("map-explorer-0001.png"));
  s.key("Escape");
  ASSERT_EQ(s.wait(30), 0) << s.err();

  const std::string win = read_file(dir.file("win.txt"));
  for (const char* echo : {"Key: 'a' (97)", "Key: 'b' (98)", "Key: 0 + 59 (3Bh)", "Dot at 225,135"})
    EXPECT_NE(win.find(echo), std::string::npos) << echo << " in " << win;
  const host_test::Png shot = read_png(dir.file("map-explorer-0001.png"));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);

  // The record, with a shot where the window took its own.
  std::string script = read_file(dir.file("rec.txt"));
  const size_t at = script.find("# screenshot map-explorer-0001.png");
  ASSERT_NE(at, std::string::npos) << script;
  script.replace(at, 34, "shot " + dir.file("replay.png"));
  write_file(dir.file("replay.txt"), script);
  const std::string replay_cmd = exe + " --headless " + dir.file("replay.txt") + " --transcript " +
                                 dir.file("replay-transcript.txt");
  EXPECT_EQ(std::system(replay_cmd.c_str()), 0);
  EXPECT_EQ(read_file(dir.file("replay-transcript.txt")), win);
  EXPECT_TRUE(read_png(dir.file("replay.png")) == shot);
}

// A session that continues a script: --replay gives the window the script's input at
// full speed, then the user's; --record holds both, and its headless replay writes the
// same console text.
TEST(Window, ReplayThenLiveAndTheRecordHoldsBoth) {
  if (!xharness::can_run_windows()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempDir dir;
  const std::string exe = MAPX_DEMO_EXE;
  write_file(dir.file("start.txt"), "key a\nwait 500\nkey b\nwait 500\nkey f1\n");
  xharness::SessionOptions options;
  options.exe = exe;
  options.title = "^map-explorer - VGA$";
  options.screen = "1280x1024x24";
  xharness::WindowSession s(dir.path().string(),
                            {"--scale", "1", "--replay", "start.txt", "--record", "rec.txt",
                             "--transcript", "win.txt"},
                            options);
  ASSERT_FALSE(s.id().empty());
  // The record goes out a line at a time: the replay's last key is in it, and the
  // window is live from the program's next key test on.
  const auto recorded = [&](const char* line) {
    return xharness::poll_until(
        [&] { return read_file(dir.file("rec.txt")).find(line) != std::string::npos; });
  };
  ASSERT_TRUE(recorded("\nkey f1\n")) << read_file(dir.file("rec.txt"));
  s.focus();
  s.type("c");
  ASSERT_TRUE(recorded("\nkey c\n")) << read_file(dir.file("rec.txt"));
  s.key("Escape");
  ASSERT_EQ(s.wait(30), 0) << s.err();

  const std::string win = read_file(dir.file("win.txt"));
  const size_t a = win.find("Key: 'a' (97)"), b = win.find("Key: 'b' (98)"),
               f1 = win.find("Key: 0 + 59 (3Bh)"), c = win.find("Key: 'c' (99)");
  ASSERT_NE(a, std::string::npos) << win;
  EXPECT_LT(a, b);
  EXPECT_LT(b, f1);
  EXPECT_LT(f1, c);
  const std::string replay_cmd = exe + " --headless " + dir.file("rec.txt") + " --transcript " +
                                 dir.file("replay-transcript.txt");
  EXPECT_EQ(std::system(replay_cmd.c_str()), 0) << read_file(dir.file("rec.txt"));
  EXPECT_EQ(read_file(dir.file("replay-transcript.txt")), win) << read_file(dir.file("rec.txt"));
}

}  // namespace
