// The executable under faults, headless: a script that floods the keyboard queue, the
// signals that end a session, standard output that cannot be written, files that
// cannot be made, a display that names no server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "fault_process.h"
#include "host_test_util.h"

namespace {

using fault_test::Process;
using fault_test::Spawn;
using fault_test::wait_until;
using host_test::read_file;
using host_test::TempDir;
using host_test::write_file;

const std::string kExe = std::string(MAPX_BINARY_DIR) + "/map-explorer";

Spawn explorer(const TempDir& dir, std::vector<std::string> args) {
  Spawn s;
  s.args = {kExe};
  s.args.insert(s.args.end(), args.begin(), args.end());
  s.dir = dir.path().string();
  s.err = dir.file("err.txt");
  s.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  return s;
}

// The zoom box polls only the mouse: keys typed meanwhile fill the BIOS queue. The
// 16th is dropped after a bounded wait, and the clicks and ESC behind it go on.
TEST(FaultsHeadless, AFullKeyQueueNeverStopsTheScript) {
  for (const int keys : {15, 16, 30}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    std::string script = "key 1\nwait 1000000\nkey space\nkey z\n";
    for (int i = 0; i < keys; ++i) script += "key a\n";
    script += "wait 20\nclick 200 150\nwait 20\nclick 400 300\nwait 20\nclick 300 200\nwait 1000\nkey esc\nkey esc\n";
    write_file(dir.file("flood.txt"), script);
    Process p(explorer(dir, {"--headless", "flood.txt"}));
    const int status = p.wait(120);
    ASSERT_NE(status, -1) << "the script hung";
    const std::string err = read_file(dir.file("err.txt"));
    size_t dropped = 0;
    for (size_t at = err.find("dropped"); at != std::string::npos; at = err.find("dropped", at + 1)) ++dropped;
    EXPECT_EQ(dropped, static_cast<size_t>(keys > 15 ? keys - 15 : 0)) << err;
    EXPECT_EQ(status, 0) << err;
  }
}

// SIGHUP (the terminal closed), SIGTERM, SIGINT and SIGPIPE end a headless session as
// a close does: at once, with the transcript complete and the signal in the status;
// also on a machine whose every core is busy.
TEST(FaultsHeadless, SignalsEndTheSessionWithTheTranscriptComplete) {
  for (const bool loaded : {false, true}) {
    for (const int sig : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (loaded ? ", loaded" : ""));
      TempDir dir;
      // The Henon attractor, plotting for much longer than the test waits.
      write_file(dir.file("long.txt"), "key 3\ntype\ntype\nkey space\nwait 100000000000\n");
      std::unique_ptr<fault_test::Load> load;
      if (loaded) load = std::make_unique<fault_test::Load>();
      Process p(explorer(dir, {"--headless", "long.txt", "--transcript", "t.txt"}));
      // The transcript is written as the session goes, a whole line at a time: the
      // instruction screen's lines are there before the end (its last one, unfinished,
      // only once the session ends).
      ASSERT_TRUE(wait_until(
          [&] { return read_file(dir.file("t.txt")).find("ESC to return to the main menu") != std::string::npos; }, 30))
          << read_file(dir.file("err.txt"));
      p.signal(sig);
      EXPECT_EQ(p.wait(30), 128 + sig) << read_file(dir.file("err.txt"));
      // Its last line, unfinished when the signal came, is there too.
      const std::string t = read_file(dir.file("t.txt"));
      EXPECT_TRUE(t.ends_with("\r\nPress any key to begin.")) << t;
    }
  }
}

// A signal ignored when the program starts (nohup, trap '' HUP) stays ignored: the
// session goes on, and the next signal that is not ignored ends it.
TEST(FaultsHeadless, SignalsIgnoredAtTheStartStayIgnored) {
  const std::vector<int> ignored[] = {{SIGHUP}, {SIGINT, SIGPIPE}, {SIGHUP, SIGINT, SIGPIPE}};
  for (const std::vector<int>& set : ignored) {
    SCOPED_TRACE(testing::PrintToString(set));
    TempDir dir;
    write_file(dir.file("long.txt"), "key 3\ntype\ntype\nkey space\nwait 100000000000\n");
    Spawn s = explorer(dir, {"--headless", "long.txt", "--transcript", "t.txt"});
    s.ignored = set;
    Process p(s);
    ASSERT_TRUE(wait_until(
        [&] { return read_file(dir.file("t.txt")).find("ESC to return to the main menu") != std::string::npos; }, 30))
        << read_file(dir.file("err.txt"));
    for (const int sig : set) p.signal(sig);
    // Had one of them been taken, it would be the status.
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(30), 128 + SIGTERM) << read_file(dir.file("err.txt"));
    EXPECT_TRUE(read_file(dir.file("t.txt")).ends_with("\r\nPress any key to begin."));
  }
}

// A pipe nobody reads, as the transcript, the record or a `vram`, never holds the
// program in its open: it is refused at once, with the reason.
TEST(FaultsHeadless, APipeNobodyReadsIsRefusedAtOnce) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "s.txt", "--transcript", "pipe"}, "key esc\n",
       "map-explorer: pipe: cannot create the transcript: no program reads this pipe (start its reader first)\n"},
      {{"--record", "pipe"}, "",
       "map-explorer: pipe: cannot create the record: no program reads this pipe (start its reader first)\n"},
      {{"--headless", "s.txt"}, "wait 10\nvram pipe\nkey esc\nkey esc\n",
       "map-explorer: s.txt:2: vram pipe: no program reads this pipe (start its reader first)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    write_file(dir.file("s.txt"), c.script);
    Process p(explorer(dir, c.args));
    EXPECT_EQ(p.wait(30), 2) << "held in its open";
    EXPECT_EQ(read_file(dir.file("err.txt")), c.message);
  }
}

// A reader that stops reading a pipe holds the program in a write, of the transcript
// as it goes or of a `vram` dump: the first SIGTERM, SIGINT or SIGHUP still ends the
// session, in a moment, with its status and the reason the output could not be
// finished.
TEST(FaultsHeadless, AStalledPipeGivesWayToTheFirstSignal) {
  // The menu again and again: far more than a pipe holds.
  std::string menus;
  for (int i = 0; i < 2000; ++i) menus += "key x\n";
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "s.txt", "--transcript", "pipe"},
       menus + "key 3\ntype\ntype\nkey space\nwait 100000000000\n",
       "map-explorer: pipe: the transcript could not be written: its reader stopped reading, and "
       "the session ended on a signal"},
      // The dump of four planes of 64 KB fills a pipe at once.
      {{"--headless", "s.txt"}, "wait 10\nvram pipe\nwait 100000000000\n",
       "map-explorer: s.txt:2: vram pipe: its reader stopped reading, and the session ended on a "
       "signal"},
  };
  for (const Case& c : cases) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(testing::PrintToString(c.args) + " " + strsignal(sig));
      TempDir dir;
      ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
      const int reader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      write_file(dir.file("s.txt"), c.script);
      Process p(explorer(dir, c.args));
      // Full, and staying so: the program waits in its write.
      int held = 0;
      ASSERT_TRUE(fault_test::wait_until(
          [&] {
            int n = 0;
            held = ::ioctl(reader, FIONREAD, &n) == 0 && n >= 60000 ? held + 1 : 0;
            return held >= 10;
          },
          30));
      p.signal(sig);
      EXPECT_EQ(p.wait(10), 128 + sig) << "the signal was swallowed";
      EXPECT_NE(read_file(dir.file("err.txt")).find(c.message), std::string::npos)
          << read_file(dir.file("err.txt"));
      ::close(reader);
    }
  }
}

// --help, --version and the tour's report: standard output closed or full is a
// failure, reported with the system's reason.
TEST(FaultsHeadless, UnwritableStandardOutputIsAFailure) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string reason;
  };
  const Case cases[] = {
      {{"--help"}, "/dev/full", "No space left on device"},
      {{"--version"}, "", "Bad file descriptor"},
      {{"--tour", "pictures"}, "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " > " + c.out);
    TempDir dir;
    Spawn s = explorer(dir, c.args);
    s.out = c.out;
    Process p(s);
    EXPECT_EQ(p.wait(120), 2);
    EXPECT_EQ(read_file(dir.file("err.txt")),
              "map-explorer: standard output could not be written: " + c.reason + "\n");
  }
}

// A --transcript or --record that cannot be made is found before the session starts,
// with the reason; a transcript that cannot be written, with the reason too.
TEST(FaultsHeadless, UnwritableRecordOrTranscriptIsFoundAtTheStart) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "s.txt", "--transcript", "no/t.txt"},
       "map-explorer: no/t.txt: cannot create the transcript: No such file or directory\n"},
      {{"--record", "no/r.txt"}, "map-explorer: no/r.txt: cannot create the record: No such file or directory\n"},
      {{"--headless", "s.txt", "--transcript", "/dev/full"},
       "map-explorer: /dev/full: the transcript could not be written: No space left on device\n"},
      {{"--headless", "full.txt"}, "map-explorer: full.txt:2: vram /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    write_file(dir.file("s.txt"), "wait 10\nvram started.vram\nkey esc\nkey esc\n");
    write_file(dir.file("full.txt"), "wait 10\nvram /dev/full\nkey esc\nkey esc\n");
    Process p(explorer(dir, c.args));
    EXPECT_EQ(p.wait(60), 2);
    EXPECT_EQ(read_file(dir.file("err.txt")), c.message);
    EXPECT_EQ(std::filesystem::exists(dir.file("started.vram")), c.args.back() == "/dev/full");
  }
}

// An output that is the script or another output (the same file, also through a link
// or by another name) is refused before anything starts, with the reason, and every
// file is left as it was.
TEST(FaultsHeadless, AnOutputOverAnInputOrAnotherOutputIsRefused) {
  struct Case {
    std::string script;  // s.txt
    std::vector<std::string> args;
    std::string why;  // "": the session runs
  };
  const std::string run = "wait 10\nvram out.vram\nkey esc\nkey esc\n";
  const Case cases[] = {
      {run, {"--headless", "s.txt", "--transcript", "s.txt"},
       "the transcript (s.txt) would overwrite the script (s.txt)"},
      {run, {"--headless", "s.txt", "--transcript", "to-s"}, "the transcript (to-s) would overwrite the script (s.txt)"},
      {run, {"--headless", "./sub/../s.txt", "--transcript", "hard"},
       "the transcript (hard) would overwrite the script (./sub/../s.txt)"},
      {run, {"--record", "r.txt", "--transcript", "r.txt"}, "the transcript (r.txt) would overwrite the record (r.txt)"},
      {run, {"--replay", "s.txt", "--record", "to-s"}, "the record (to-s) would overwrite the script (s.txt)"},
      {run, {"--record", "new.txt", "--transcript", "sub/../new.txt"},
       "the transcript (sub/../new.txt) would overwrite the record (new.txt)"},
      {run, {"--record", "to-new", "--transcript", "new.txt"},
       "the transcript (new.txt) would overwrite the record (to-new)"},
      {"wait 10\nvram s.txt\nkey esc\n", {"--headless", "s.txt"},
       "s.txt:2: vram (s.txt) would overwrite the script (s.txt)"},
      {"wait 10\nshot t.png\nkey esc\n", {"--headless", "s.txt", "--transcript", "t.png"},
       "s.txt:2: shot (t.png) would overwrite the transcript (t.png)"},
      // Devices take any number of outputs; a picture may be written again and again.
      {run, {"--headless", "s.txt", "--transcript", "/dev/null", "--tour", "/dev/null"}, "--tour"},
      {"wait 10\nvram a.vram\nvram a.vram\nkey esc\nkey esc\n", {"--headless", "s.txt", "--transcript", "/dev/null"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    write_file(dir.file("s.txt"), c.script);
    write_file(dir.file("r.txt"), "an old record\n");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink("s.txt", dir.file("to-s"));
    std::filesystem::create_hard_link(dir.file("s.txt"), dir.file("hard"));
    std::filesystem::create_symlink("new.txt", dir.file("to-new"));
    Process p(explorer(dir, c.args));
    const int status = p.wait(60);
    const std::string err = read_file(dir.file("err.txt"));
    if (c.why.empty()) {
      EXPECT_EQ(status, 0) << err;
      continue;
    }
    EXPECT_EQ(status, 2);
    if (c.why != "--tour") {
      EXPECT_EQ(err, "map-explorer: " + c.why + ": give it another file\n");
      EXPECT_EQ(read_file(dir.file("s.txt")), c.script);
      EXPECT_EQ(read_file(dir.file("r.txt")), "an old record\n");
      EXPECT_FALSE(std::filesystem::exists(dir.file("new.txt")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.vram"))) << "it started";
  }
}

// A `shot` or `vram` through a symbolic link writes the file the link names, also one
// not there yet: the link stays a link.
TEST(FaultsHeadless, AnOutputThroughALinkIsWrittenWhereItPoints) {
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there);
    TempDir dir;
    std::filesystem::create_directory(dir.file("pictures"));
    std::filesystem::create_symlink("pictures/a.png", dir.file("a.png"));
    std::filesystem::create_symlink("../pictures/m.vram", dir.file("sub-m.vram"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::rename(dir.file("sub-m.vram"), dir.file("sub/m.vram"));
    if (there) write_file(dir.file("pictures/m.vram"), "old");
    write_file(dir.file("s.txt"), "wait 10\nshot a.png\nvram sub/m.vram\nkey esc\nkey esc\n");
    Process p(explorer(dir, {"--headless", "s.txt"}));
    EXPECT_EQ(p.wait(60), 0) << read_file(dir.file("err.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.png")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("sub/m.vram")));
    EXPECT_GT(std::filesystem::file_size(dir.file("pictures/a.png")), 100u);
    EXPECT_EQ(std::filesystem::file_size(dir.file("pictures/m.vram")), 262144u);
  }
}

// A DISPLAY that names no server: no window nobody could see (SDL's offscreen or dummy
// driver), but the message and status 2 of a missing display, and no record left (an
// old one as it was).
TEST(FaultsHeadless, ADisplayWithoutAServerIsNoDisplay) {
  for (const char* driver : {"", "offscreen", "dummy"}) {
    for (const bool old_record : {false, true}) {
      SCOPED_TRACE(std::string(driver) + (old_record ? ", over an old record" : ""));
      TempDir dir;
      if (old_record) write_file(dir.file("r.txt"), "an old session\n");
      Spawn s = explorer(dir, {"--record", "r.txt"});
      // SDL was started: the display libraries keep allocations to the end, so no leak
      // check (as for every window).
      s.env = {{"DISPLAY", ":199"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", driver},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
      Process p(s);
      EXPECT_EQ(p.wait(30), 2);
      const std::string err = read_file(dir.file("err.txt"));
      // A driver the user chose is named as the cause, not the display.
      EXPECT_NE(err.find(*driver == '\0' ? "map-explorer: cannot open the display :199"
                                         : "map-explorer: cannot open a window that can be seen: "
                                           "SDL_VIDEODRIVER="),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("run headless from a script"), std::string::npos) << err;
      if (old_record)
        EXPECT_EQ(read_file(dir.file("r.txt")), "an old session\n");
      else
        EXPECT_FALSE(std::filesystem::exists(dir.file("r.txt")));
    }
  }
  // A Wayland display that is not there is named too.
  TempDir dir;
  Spawn s = explorer(dir, {});
  s.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "garbage"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  Process p(s);
  EXPECT_EQ(p.wait(30), 2);
  const std::string err = read_file(dir.file("err.txt"));
  EXPECT_NE(err.find("map-explorer: cannot open the display garbage (Wayland)"), std::string::npos) << err;
}

}  // namespace
