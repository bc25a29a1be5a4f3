// Scripted headless runs of whole programs on a fresh machine each: the built-in demo
// on every adapter, exit statuses, keys and lines, the mouse driver, the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/demo_program.h"
#include "host/headless_frontend.h"
#include "host/vram_dump.h"
#include "host_test_util.h"
#include "pc/pc.h"
#include "support/bios.h"

namespace {

using host_test::read_file;
using host_test::read_png;
using host_test::run_script;
using host_test::TempDir;

using testsupport::int33;

void set_mode(uint8_t mode) { testsupport::int10(mode); }

TEST(Headless, DemoOnEveryAdapter) {
  struct Case {
    pcv::Adapter adapter;
    const char* title;
    int width, height;  // of the screenshot
    size_t vram;
  };
  const Case cases[] = {
      {pcv::Adapter::vga, "(VGA 640x480)", 640, 480, 4 * 65536},
      {pcv::Adapter::ega, "(EGA 640x200)", 640, 200, 4 * 65536},
      {pcv::Adapter::ega_enhanced, "(EGA 640x350)", 640, 350, 4 * 65536},
      {pcv::Adapter::ega_mono, "(EGA 640x350 mono)", 640, 350, 4 * 65536},
      {pcv::Adapter::ega_mono_hercules, "(EGA 640x350 mono)", 640, 350, 4 * 65536 + 65536},
      {pcv::Adapter::cga, "(CGA 320x200)", 320, 200, 16384},
      {pcv::Adapter::hercules, "(text)", 720, 350, 65536},
      {pcv::Adapter::mda, "(text)", 720, 350, 4096},
      {pcv::Adapter::none, "(no display)", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pcv::adapter_name(c.adapter));
    TempDir dir;
    const auto r = run_script(dir,
                              "wait 10\nkey a\nkey f1\nkey ctrl+c\nclick 100 60\nwait 20\n"
                              "shot @/s.png\nvram @/v.bin\nkey esc\n",
                              host::demo, c.adapter);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.transcript.find(std::string("map-explorer demo ") + c.title + "\r\n"),
              std::string::npos)
        << r.transcript;
    for (const char* echo : {"Key: 'a' (97)", "Key: 0 + 59 (3Bh)", "Key: 3 (03h)", "Dot at 100,60"})
      EXPECT_NE(r.transcript.find(echo), std::string::npos) << echo;
    EXPECT_EQ(read_file(dir.file("v.bin")).size(), c.vram);
    if (c.width == 0) continue;
    const host_test::Png png = read_png(dir.file("s.png"));
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    // pHYs: the pixel's width : height on a 4:3 screen is y : x pixels per unit.
    const double aspect = (4.0 / 3.0) / (static_cast<double>(c.width) / c.height);
    EXPECT_EQ(png.unit, 0);
    EXPECT_EQ(png.ppu_y, 10000u);
    EXPECT_EQ(png.ppu_x, static_cast<uint32_t>(std::lround(10000 / aspect)));
  }
}

TEST(Headless, ExitStatus) {
  struct Case {
    const char* name;
    const char* script;
    host::Program program;
    int status;
  };
  const Case cases[] = {
      {"program's own status", "", [] { return 7; }, 7},
      {"exit_process", "", []() -> int { pc::exit_process(5); }, 5},
      {"blocking read, script used up", "key a\n",
       [] {
         pc::con_getch();
         pc::con_getch();
         return 0;
       },
       host::kExitNoInput},
      {"key tests, script used up", "key a\nwait 100\n", host::demo, host::kExitNoInput},
      {"mouse polls only, script used up", "click 5 5\n",
       []() -> int {
         pc::Regs r;
         for (;;) {  // a zoom box waiting for a click that never comes
           r.ax = 3;
           pc::int86(0x33, r, r);
         }
       },
       host::kExitNoInput},
      {"shot that cannot be written", "shot /nonexistent-dir/a.png\n", host::demo,
       host::kExitUsage},
      {"malformed script", "key a\nwait x\n", host::demo, host::kExitUsage},
  };
  for (const Case& c : cases) {
    TempDir dir;
    EXPECT_EQ(run_script(dir, c.script, c.program).status, c.status) << c.name;
  }
}

// A script that cannot be read is a bad command line: status 2 with the reason, and
// the program never starts (a directory opens as a file on Linux; only its reads fail).
TEST(Headless, UnreadableScriptEndsWithStatus2AndTheReason) {
  TempDir dir;
  const std::pair<std::string, const char*> cases[] = {
      {dir.path().string(), "cannot read the script: Is a directory"},
      {dir.file("missing.txt"), "cannot read the script: No such file or directory"},
  };
  for (const auto& [path, why] : cases) {
    bool ran = false;
    testing::internal::CaptureStderr();
    const int status = host::run_command_line({"--headless", path}, [&] {
      ran = true;
      return 0;
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, host::kExitUsage) << path;
    EXPECT_FALSE(ran) << path;
    EXPECT_NE(err.find(path + ": " + why), std::string::npos) << err;
  }
}

TEST(Headless, TranscriptWrittenWhenTheScriptRunsOut) {
  TempDir dir;
  const auto r = run_script(dir, "type x\n", [] {
    pc::con_puts("before\n");
    char line[16];
    pc::con_getline(line, sizeof line);
    pc::con_getch();
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitNoInput);
  EXPECT_EQ(r.transcript, "before\r\nx\r\n");
}

// Keys as the program reads them: an extended key is 0, then its scan code, also when
// it is the last key of the script and the program tests for keys between the halves.
TEST(Headless, ExtendedKeysReadAsZeroThenScan) {
  TempDir dir;
  std::vector<int> codes;
  const auto r =
      run_script(dir, "key f1\nkey alt+x\nkey A\nkey enter\nkey esc\nkey pgdn\n", [&]() -> int {
        for (;;)
          if (pc::con_kbhit()) codes.push_back(pc::con_getch());
      });
  EXPECT_EQ(r.status, host::kExitNoInput);
  EXPECT_EQ(codes, (std::vector<int>{0, 0x3B, 0, 0x2D, 'A', 13, 27, 0, 0x51}));
}

TEST(Headless, LineInput) {
  struct Case {
    const char* script;
    int size;
    int result;
    const char* line;
  };
  const Case cases[] = {
      {"type 2.5abc\n", 512, 6, "2.5abc"},
      {"key 1\nkey 2\nkey backspace\nkey 3\nkey enter\n", 512, 2, "13"},
      {"key backspace\nkey x\nkey enter\n", 512, 1, "x"},
      {"type abcdefgh\n", 4, 3, "abc"},  // the characters past the buffer are refused
      {"type\n", 512, 0, ""},
      {"", 512, -1, ""},  // end of input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    int result = -2;
    std::string line;
    const auto r = run_script(dir, c.script, [&] {
      std::vector<char> buf(static_cast<size_t>(c.size), '?');
      result = pc::con_getline(buf.data(), c.size);
      line = result >= 0 ? buf.data() : "";
      return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(line, c.line);
  }
}

// A program sees the driver's answers while the script moves and clicks. A long wait
// ends when the program blocks on a key: each step comes when the program is ready.
TEST(Headless, MouseDriverFunctions) {
  TempDir dir;
  std::vector<uint16_t> seen;
  std::vector<bool> visible;
  const auto r = run_script(dir,
                            "wait 1000000\nmouse 5000 5000\nkey 1\n"
                            "wait 1000000\nmouse -7 0\nkey 2\n"
                            "wait 1000000\nclick 150 55\nclick 160 58\nkey 3\n",
                            [&] {
                              set_mode(0x12);
                              seen.push_back(int33(0).ax);
                              int33(7, 0, 100, 200);
                              int33(8, 0, 50, 60);
                              for (int i = 0; i < 2; ++i) {
                                pc::con_getch();
                                const pc::Regs p = int33(3);
                                seen.insert(seen.end(), {p.cx, p.dx});
                              }
                              pc::con_getch();
                              for (int i = 0; i < 2; ++i) {
                                const pc::Regs p = int33(5, 0);  // left presses; the count restarts
                                seen.insert(seen.end(), {p.bx, p.cx, p.dx});
                              }
                              // Hides count down below the shown state, shows count back
                              // up to it and no further.
                              for (uint16_t f : {1, 2, 2, 1, 1, 1, 2}) {
                                int33(f);
                                visible.push_back(pcv::machine().mouse_driver.cursor_visible());
                              }
                              return 0;
                            });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0xFFFF, 200, 60, 100, 50, 2, 160, 58, 0, 160, 58}));
  EXPECT_EQ(visible, (std::vector<bool>{true, false, false, false, true, true, false}));
}

// The cursor is composited when a frame is rendered: video memory stays as drawn.
TEST(Headless, CursorLeavesVideoMemoryUntouched) {
  TempDir dir;
  const auto r = run_script(dir,
                            "wait 1000000\nmouse 100 100\nvram @/a.bin\nshot @/a.png\n"
                            "mouse 300 200\nvram @/b.bin\nshot @/b.png\nkey x\nwait 1000000\n"
                            "vram @/c.bin\nshot @/c.png\nkey esc\n",
                            [] {
                              set_mode(0x12);
                              int33(0);
                              int33(1);
                              pc::con_getch();
                              int33(2);
                              pc::con_getch();
                              return 0;
                            });
  ASSERT_EQ(r.status, 0);
  const std::string a = read_file(dir.file("a.bin"));
  ASSERT_EQ(a.size(), 4u * 65536);
  EXPECT_TRUE(a == read_file(dir.file("b.bin")));
  EXPECT_TRUE(a == read_file(dir.file("c.bin")));
  EXPECT_TRUE(a == std::string(a.size(), '\0'));  // a fresh mode 12h screen, nothing drawn
  const host_test::Png pa = read_png(dir.file("a.png")), pb = read_png(dir.file("b.png")),
                       pc_ = read_png(dir.file("c.png"));
  auto lit = [](const host_test::Png& p, int x, int y) {
    const size_t i = 3 * (static_cast<size_t>(y) * p.width + x);
    return p.rgb[i] | p.rgb[i + 1] | p.rgb[i + 2];
  };
  // The arrow's outline at its tip, in the picture only, and gone once hidden.
  EXPECT_NE(lit(pa, 101, 102), 0);
  EXPECT_EQ(lit(pb, 101, 102), 0);
  EXPECT_NE(lit(pb, 301, 202), 0);
  EXPECT_TRUE(pc_.rgb == std::vector<uint8_t>(pc_.rgb.size(), 0));
}

// Counts the keys it reads up to the second Enter, and says how many and what the
// first and last were: a long type line reaches the program whole and in order.
int count_keys() {
  int enters = 0;
  long n = 0;
  int first = -1, last = -1;
  while (enters < 2) {
    const int c = pc::con_getch();
    if (c == '\r') {
      ++enters;
      continue;
    }
    if (first < 0) first = c;
    last = c;
    ++n;
  }
  pc::con_printf("%ld keys, %c to %c\n", n, first, last);
  return 0;
}

// A script line longer than a script holds at once is typed whole, as it runs, with
// the commands around it at their places.
TEST(Headless, ALongTypeLineIsTypedWhole) {
  TempDir dir;
  const std::string text = "a" + std::string(150000, 'x') + "\r" + std::string(20000, 'y') + "z";
  const host_test::RunResult r = run_script(dir, "type " + text + "\r\nvram @/after.vram\n", count_keys);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.transcript, "170002 keys, a to z\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("after.vram")));
}

}  // namespace
