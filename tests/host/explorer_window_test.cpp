// The explorer in the real SDL window on an X server of its own (Xvfb), driven by
// xdotool as a user would drive it: menu key, a parameter, a click, a zoom, ESC, ESC;
// the notes and keys of the host; its sizes, full screen, pause and close.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/png.h"
#include "x_harness.h"

namespace {

using testsupport::kBlack;
using testsupport::kCyan;
using testsupport::read_file;
using testsupport::read_png;
using testsupport::TempDir;
using xharness::Capture;
using xharness::WindowSession;

// The host's notes are drawn in this colour, which no adapter's default palette has.
constexpr uint32_t kNoteInk = 0xFFFF55;

bool other_than_orbit(uint32_t p) { return p != kBlack && p != kCyan; }

// Whether the menu is up (its lines are lit).
bool menu_shown(const Capture& c) { return c.lit() > 1000; }

#define SKIP_WITHOUT_X() XHARNESS_NEEDS(xharness::can_run_windows(), "needs Xvfb and xdotool")

TEST(Window, MenuParameterClickZoomAndEscInTheSdlWindow) {
  SKIP_WITHOUT_X();
  TempDir dir;
  // One window pixel a screen pixel: 640 x 480 once the graphics mode is set.
  WindowSession s(dir.path().string(), {"--adapter", "vga", "--scale", "1"});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  s.move(5, 5);
  // Keys only have to come in order: the machine's key queue keeps them for the menu,
  // the prompts and "Press any key".
  s.key("3");
  s.type("1.39");
  s.key("Return");
  s.key("Return");
  s.key("space");
  ASSERT_TRUE(s.wait_size(640, 480));
  ASSERT_TRUE(s.wait_picture("the attractor plotting", [](const Capture& c) { return c.count(kCyan) > 50; }));

  // A new starting point: the click is taken once the cursor that the pointer's move
  // showed (around the pointer) is hidden again.
  auto cursor_at = [](int x, int y) {
    return [x, y](const Capture& c) { return c.count_in(x - 8, y - 8, 16, 16, other_than_orbit) > 5; };
  };
  auto no_cursor_at = [](int x, int y) {
    return [x, y](const Capture& c) { return c.count_in(x - 8, y - 8, 16, 16, other_than_orbit) == 0; };
  };
  s.move(200, 100);
  ASSERT_TRUE(s.wait_picture("the mouse cursor at 200,100", cursor_at(200, 100)));
  s.click();
  ASSERT_TRUE(s.wait_picture("the click taken", no_cursor_at(200, 100)));

  // Zoom: the prompt in the top line, the box's centre, then its corner a quarter of
  // the screen each way (the box drawn in colour 7 by exclusive or): the view becomes
  // -0.75..0.75.
  s.key("z");
  ASSERT_TRUE(s.wait_picture("the zoom prompt", [](const Capture& c) {
    return c.width == 640 && c.count_in(0, 0, 640, 16, other_than_orbit) > 100;
  }));
  s.move(320, 240);
  ASSERT_TRUE(s.wait_picture("the mouse cursor at the centre", cursor_at(320, 240)));
  s.click();
  // "Now size the box ..." is longer than the first prompt.
  ASSERT_TRUE(s.wait_picture("the second prompt", [](const Capture& c) {
    return c.count_in(400, 0, 240, 16, other_than_orbit) > 20;
  }));
  // The box is drawn once and then only the mouse is read: the window must show it all
  // the same.
  s.move(480, 360);
  ASSERT_TRUE(s.wait_picture("the zoom box drawn", [](const Capture& c) {
    return c.count_in(0, 20, 640, 460, other_than_orbit) > 300;
  }));
  s.click();
  // Zoomed: the box and prompts gone, the attractor filling in (a sanitizer build on a
  // busy machine plots slowly, hence a condition and not a time).
  ASSERT_TRUE(s.wait_picture("the zoomed attractor", [](const Capture& c) {
    return c.count(kCyan) > 300 && c.count_in(0, 0, 640, 480, other_than_orbit) < 200;
  }));
  s.key("F12");
  ASSERT_TRUE(s.wait_err("map-explorer-0001.png"));
  s.key("Escape");
  s.key("Escape");
  EXPECT_EQ(s.wait(30), 0) << "the program did not end after ESC, ESC: " << s.err();

  // The screenshot shows the zoomed attractor: colour 3 (cyan) on black, 640 x 480.
  const testsupport::Png shot = read_png(dir.file("map-explorer-0001.png"));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  EXPECT_GT(shot.count(kCyan), 300);
  EXPECT_LT(shot.width * shot.height - shot.count(kCyan) - shot.count(kBlack), 200);  // the mouse cursor at most
}

// The bands of rows with the host's note ink, one a line of the notes.
int note_lines(const Capture& c) {
  int bands = 0;
  bool in_band = false;
  for (int y = 0; y < c.height; ++y) {
    const bool inked = c.count_in(0, y, c.width, 1, [](uint32_t p) { return p == kNoteInk; }) > 0;
    bands += inked && !in_band;
    in_band = inked;
  }
  return bands;
}

// A program that stops by itself leaves its last screen up with the host's note over
// it, and says on standard error what it last wrote and its status; a key closes it.
// Without a display adapter its last lines are in the window too, above the note.
TEST(Window, StartUpFailureStaysReadable) {
  SKIP_WITHOUT_X();
  struct Case {
    std::vector<std::string> args;
    const char* message;
    int status;
    int notes;  // lines over the picture
  };
  const Case cases[] = {
      {{"--no-mouse"}, "Mouse driver not installed.", 0, 1},
      {{"--adapter", "none"}, "I can't get a graphics mode -- sorry!", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    WindowSession s(dir.path().string(), c.args);
    ASSERT_FALSE(s.id().empty());
    ASSERT_TRUE(s.wait_err("the program ended with status " + std::to_string(c.status)));
    ASSERT_TRUE(s.wait_picture("the note over the picture", [](const Capture& p) { return p.count(kNoteInk) > 200; }));
    EXPECT_TRUE(s.running()) << "the window closed before it could be read";
    EXPECT_NE(s.err().find(c.message), std::string::npos) << s.err();
    EXPECT_EQ(note_lines(s.capture()), c.notes);
    // What the screen showed, not the console's raw bytes (the start-up probe's).
    EXPECT_EQ(s.err().find_first_of("\x1b\b"), std::string::npos) << s.err();
    s.focus();
    s.key("space");
    EXPECT_EQ(s.wait(30), c.status);
  }
}

// ESC in the menu ends the program at once, without a note.
TEST(Window, EscInTheMenuClosesAtOnce) {
  SKIP_WITHOUT_X();
  TempDir dir;
  WindowSession s(dir.path().string(), {});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
  s.key("Escape");
  EXPECT_EQ(s.wait(10), 0);
  EXPECT_EQ(s.err(), "");
}

// A window destroyed from outside ends the run as a close does: status 0, the record
// and the transcript written whole.
TEST(Window, WindowDestroyedFromOutsideEndsAsAClose) {
  SKIP_WITHOUT_X();
  TempDir dir;
  WindowSession s(dir.path().string(), {"--record", "rec.txt", "--transcript", "out.txt"});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
  const Capture menu = s.capture();
  s.key("3");
  ASSERT_TRUE(s.wait_change("the prompt for a", menu));
  s.xdotool("windowclose " + s.id());
  EXPECT_EQ(s.wait(30), 0) << s.err();
  const std::string record = read_file(dir.file("rec.txt"));
  EXPECT_NE(record.find("machine --adapter vga"), std::string::npos) << record;
  EXPECT_NE(record.find("key 3"), std::string::npos) << record;
  EXPECT_NE(read_file(dir.file("out.txt")).find("Enter"), std::string::npos);
}

// The window takes a whole multiple of each mode's picture at 4:3 (CGA text: 640 x 480;
// 320 x 200 graphics is 320 x 240 at 4:3, twice that on a 1024 x 768 screen) and
// scales sharply; a scale that does not fit is clamped with a warning.
TEST(Window, WholeMultiplesPerMode) {
  SKIP_WITHOUT_X();
  {
    TempDir dir;
    WindowSession s(dir.path().string(), {"--adapter", "cga"});
    ASSERT_FALSE(s.id().empty());
    EXPECT_TRUE(s.wait_size(640, 480));  // 640 x 200 text at 4:3
    s.focus();
    s.key("1");
    s.key("space");
    // Across, each screen pixel is two window pixels exactly; down, 200 rows go to 400
    // whole and then smoothly to 480, so a white dot shows as a 2-pixel-wide column
    // with soft ends, never as rows doubled here and single there. (The text before it
    // has single pixels across.)
    struct Counts {
      int uneven = 0, lit = 0, soft = 0;
    };
    auto counts = [](const Capture& c) {
      Counts n;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x + 1 < c.width; x += 2) {
          const uint32_t p = c.at(x, y);
          n.lit += p != 0;
          n.uneven += p != c.at(x + 1, y);
          n.soft += p != 0 && p != 0xFFFFFF && p != 0xAAAAAA && p != 0x55FFFF && p != 0xFF55FF;
        }
      return n;
    };
    ASSERT_TRUE(s.wait_picture("the map plotting in 320 x 200", [&](const Capture& c) {
      const Counts n = counts(c);
      return c.width == 640 && n.lit > 10 && n.uneven == 0;
    }));
    const auto g = s.geometry();
    EXPECT_EQ(g[2], 640);
    EXPECT_EQ(g[3], 480);
    EXPECT_GT(counts(s.capture()).soft, 0);
    s.key("Escape");
    s.key("Escape");
    EXPECT_EQ(s.wait(30), 0);
  }
  {
    TempDir dir;
    WindowSession s(dir.path().string(), {"--scale", "4"});
    ASSERT_FALSE(s.id().empty());
    const auto g = s.geometry();
    EXPECT_EQ(g[2], 720);  // 720 x 540 is all that fits 1024 x 768
    EXPECT_GE(g[0], 0);
    EXPECT_GE(g[1], 0);
    EXPECT_TRUE(s.wait_err("--scale 4 does not fit the desktop"));
    s.focus();
    s.key("Escape");
    EXPECT_EQ(s.wait(30), 0);
  }
}

// F11 fills the display with the picture in its shape and F11 again puts the window
// back exactly, with a window manager and without one.
TEST(Window, FullScreenAndBack) {
  SKIP_WITHOUT_X();
  for (const bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "with a window manager" : "without a window manager");
    TempDir dir;
    xharness::SessionOptions options;
    options.window_manager = wm;
    WindowSession s(dir.path().string(), {}, options);
    if (wm && !xharness::installed("openbox")) {
      if (xharness::tools_required()) ADD_FAILURE() << "no window manager (openbox) to test with (required here)";
      else std::printf("no window manager (openbox) to test with\n");
      continue;
    }
    ASSERT_EQ(s.has_wm(), wm);
    ASSERT_FALSE(s.id().empty());
    s.focus();
    ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
    const auto before = s.geometry();
    s.key("F11");
    EXPECT_TRUE(s.wait_for("the window over the whole display",
                           [&] { return s.geometry() == std::array<int, 4>{0, 0, 1024, 768}; }));
    // The 720 x 400 menu at 4:3 fills 1024 x 768 whole, its first lines at the top.
    EXPECT_TRUE(s.wait_picture("the menu's first lines at the top", [](const Capture& c) {
      return c.width == 1024 && c.count_in(0, 0, 1024, 200, [](uint32_t p) { return p != 0; }) > 100;
    }));
    s.key("F11");
    EXPECT_TRUE(s.wait_for("the window back where it was", [&] { return s.geometry() == before; }));
    // The mode changes in full screen: back from it, the window has the size the
    // plotting mode (640 x 480) asks for, not the menu's from before.
    s.key("F11");
    EXPECT_TRUE(s.wait_for("the window over the whole display again",
                           [&] { return s.geometry() == std::array<int, 4>{0, 0, 1024, 768}; }));
    ASSERT_TRUE(s.wait_picture("the menu in full screen", [](const Capture& c) { return c.width == 1024; }));
    const Capture menu = s.capture();
    s.key("1");
    s.key("space");
    EXPECT_TRUE(s.wait_change("the plot in full screen", menu));
    s.key("F11");
    EXPECT_TRUE(s.wait_size(640, 480));
    s.key("Escape");
    EXPECT_TRUE(s.wait_size(720, 540));
    s.key("Escape");
    EXPECT_EQ(s.wait(30), 0);
  }
}

// Sharp pixels (--sharp): the window is a whole multiple of the screen's own pixels,
// which it shows unblended, each window pixel the screen pixel it enlarges; in full
// screen the picture keeps its whole factor between black bars. Ctrl+F11 switches to
// the picture at 4:3 and back, the window taking each one's size.
TEST(Window, SharpPixelsAndThePictureAt43) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string path = dir.path().string();
  WindowSession s(path, {"--sharp"});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  ASSERT_TRUE(s.wait_size(720, 400));  // 1440 x 800 is more than nine tenths of 1024 x 768
  ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
  s.key("F12");
  ASSERT_TRUE(s.wait_err("map-explorer: saved " + path + "/map-explorer-0001.png"));
  const testsupport::Png own = read_png(path + "/map-explorer-0001.png");
  ASSERT_EQ(own.width, 720);
  ASSERT_EQ(own.height, 400);
  // Pixels unlike the screen's own at (x0, y0) onwards (the text cursor's blink aside,
  // the screenshot being at the blink's first phase).
  const auto unlike_own = [&](const Capture& c, int x0, int y0) {
    int n = 0;
    for (int y = 0; y < own.height; ++y)
      for (int x = 0; x < own.width; ++x) n += c.at(x0 + x, y0 + y) != own.at(x, y);
    return n;
  };
  const auto note_gone = [](const Capture& c) { return c.count(kNoteInk) == 0; };
  ASSERT_TRUE(s.wait_picture("the screen's own pixels", [&](const Capture& c) {
    return c.width == 720 && c.height == 400 && note_gone(c) && unlike_own(c, 0, 0) < 200;
  }));

  s.key("ctrl+F11");
  EXPECT_TRUE(s.wait_size(720, 540));  // the picture at 4:3
  EXPECT_TRUE(s.wait_picture("the note that says so", [](const Capture& c) { return c.count(kNoteInk) > 100; }));
  ASSERT_TRUE(s.wait_picture("the note gone", note_gone));
  s.key("ctrl+F11");
  EXPECT_TRUE(s.wait_size(720, 400));

  s.key("F11");
  EXPECT_TRUE(s.wait_for("the window over the whole display",
                         [&] { return s.geometry() == std::array<int, 4>{0, 0, 1024, 768}; }));
  // 720 x 400 once (twice would not fit), centred: bars of 152 and 184 pixels.
  EXPECT_TRUE(s.wait_picture("the screen's own pixels between bars", [&](const Capture& c) {
    const auto lit = [](uint32_t p) { return p != 0; };
    return c.width == 1024 && c.height == 768 && note_gone(c) && c.count_in(0, 0, 1024, 184, lit) == 0 &&
           c.count_in(0, 584, 1024, 184, lit) == 0 && c.count_in(0, 0, 152, 768, lit) == 0 &&
           c.count_in(872, 0, 152, 768, lit) == 0 && unlike_own(c, 152, 184) < 200;
  }));
  s.key("F11");
  EXPECT_TRUE(s.wait_size(720, 400));
  s.key("Escape");
  EXPECT_EQ(s.wait(30), 0);
}

// The host keys in the window: Ctrl+F10 grabs the mouse (said in the title), Pause
// shows a note over the picture, F12 and Shift+F12 save pictures with a note and the
// full path on standard error. The host pointer shows wherever the program draws no
// cursor of its own (over the menu), hides over the picture where it does (plotting, once
// the mouse moves) and while the mouse is grabbed.
TEST(Window, HostKeysNotesAndPointer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string path = dir.path().string();
  WindowSession s(path, {});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
  EXPECT_EQ(s.title(), "map-explorer - VGA");

  auto pointer = [&](bool visible, const char* where) {
    EXPECT_TRUE(s.wait_for(std::string(visible ? "the host pointer shown " : "the host pointer hidden ") + where,
                           [&] { return xharness::pointer_visible(s.display()) == visible; }));
  };
  s.move(300, 200);
  pointer(true, "over the menu, which has no cursor of its own");
  // Wider than 4:3: borders left and right, where the host pointer shows.
  s.xdotool("windowsize " + s.id() + " 1000 540");
  ASSERT_TRUE(s.wait_size(1000, 540));
  s.move(20, 270);
  pointer(true, "over the border");
  s.move(500, 270);
  pointer(true, "over the menu again");
  s.xdotool("windowsize " + s.id() + " 720 540");
  ASSERT_TRUE(s.wait_size(720, 540));

  s.key("ctrl+F10");
  EXPECT_TRUE(s.wait_title("map-explorer - VGA - mouse grabbed, Ctrl+F10 releases"));
  pointer(false, "while the mouse is grabbed");
  s.key("ctrl+F10");
  EXPECT_TRUE(s.wait_title("map-explorer - VGA"));
  pointer(true, "once the grab is released");

  auto note = [](bool shown, int ink) {
    return [shown, ink](const Capture& c) { return shown ? c.count(kNoteInk) > ink : c.count(kNoteInk) == 0; };
  };
  EXPECT_EQ(s.capture().count(kNoteInk), 0);
  s.key("Pause");
  EXPECT_TRUE(s.wait_title("map-explorer - VGA (paused)"));
  EXPECT_TRUE(s.wait_picture("the pause note", note(true, 200)));
  s.key("Pause");
  EXPECT_TRUE(s.wait_title("map-explorer - VGA"));
  EXPECT_TRUE(s.wait_picture("the pause note gone", note(false, 0)));

  s.key("F12");
  EXPECT_TRUE(s.wait_picture("the note that names the file", note(true, 100)));
  s.key("shift+F12");
  // Saved once standard error says so (the smooth step is slow in a sanitizer build).
  EXPECT_TRUE(s.wait_err("map-explorer: saved " + path + "/map-explorer-0002.png"));
  const testsupport::Png own = read_png(path + "/map-explorer-0001.png");
  EXPECT_EQ(own.width, 720);  // the text mode's own pixels
  EXPECT_EQ(own.height, 400);
  const testsupport::Png shown = read_png(path + "/map-explorer-0002.png");
  EXPECT_EQ(shown.width, 720);  // as the window shows it: 4:3, square pixels
  EXPECT_EQ(shown.height, 540);
  const std::string err = s.err();
  EXPECT_NE(err.find("map-explorer: saved " + path + "/map-explorer-0001.png"), std::string::npos) << err;

  // Plotting: the program shows its cursor once the mouse moves.
  const Capture menu = s.capture();
  s.key("1");
  s.key("space");
  ASSERT_TRUE(s.wait_change("the plot", menu));
  s.move(300, 200);
  s.move(320, 240);
  pointer(false, "over the plot, where the program draws its own cursor");
  const Capture plot = s.capture();
  s.key("Escape");
  ASSERT_TRUE(s.wait_change("the menu again", plot));
  s.move(300, 200);
  pointer(true, "over the menu once more");
  s.key("Escape");
  EXPECT_EQ(s.wait(30), 0);
}

// During a pause keys, clicks and moves are dropped; on resuming the program finds the
// pointer where it is now (the record shows what the machine received). The X server
// and SDL keep the events in order, so what comes between the two Pause keys reaches
// the host while it is paused.
TEST(Window, PauseDropsInputAndResumesAtThePointer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  WindowSession s(dir.path().string(), {"--scale", "1", "--record", "rec.txt"});
  ASSERT_FALSE(s.id().empty());
  s.focus();
  ASSERT_TRUE(s.wait_picture("the menu", menu_shown));
  s.move(100, 100);
  s.key("Pause");
  ASSERT_TRUE(s.wait_title("map-explorer - VGA (paused)"));
  s.move(600, 400);
  s.key("a");
  s.click();
  s.key("Pause");
  ASSERT_TRUE(s.wait_title("map-explorer - VGA"));
  s.key("Escape");
  EXPECT_EQ(s.wait(30), 0);
  const std::string record = read_file(dir.file("rec.txt"));
  // 720 x 540 window pixels over the 720 x 400 text screen.
  const size_t resumed = record.rfind("mouse 600 296");
  EXPECT_NE(resumed, std::string::npos) << record;
  EXPECT_EQ(record.find("key a"), std::string::npos) << record;
  EXPECT_EQ(record.find("press"), std::string::npos) << record;
  EXPECT_LT(resumed, record.find("key esc")) << record;
}

}  // namespace
