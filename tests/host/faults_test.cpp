// The host under faults, in process: keys that do not fit the keyboard queue, records
// that end while the program runs or are cut short, transcripts streamed, files that
// cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless_frontend.h"
#include "host/host_input.h"
#include "host/output_file.h"
#include "host/recorder.h"
#include "host/transcript_writer.h"
#include "host/vram_dump.h"
#include "host_test_util.h"
#include "pc/pc.h"
#include "support/budget.h"

namespace {

using host_test::read_file;
using host_test::TempDir;
using host_test::write_file;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Draws one byte per key test for ever, until ESC: what it leaves depends on the very
// poll at which the run ends.
int scribble() {
  pc::Regs r;
  r.ax = 0x12;
  pc::int86(0x10, r, r);
  for (uint16_t n = 0;; ++n) {
    if (pc::con_kbhit() && pc::con_getch() == 27) return 0;
    pc::pokeb(0xA000, static_cast<uint16_t>(n % 38400), static_cast<uint8_t>(n | 1));
  }
}

// A closed window, as the program's thread meets it.
struct Closed {};

// Gives `keys` at the first poll, a press and a screenshot action behind them, then
// ends the run (as a closed window) after `polls` polls.
class Flood : public pcv::Frontend {
 public:
  Flood(host::Recorder* r, int keys, uint64_t polls) : input_(r), keys_(keys), polls_(polls) {}
  void frame(pcv::Machine&) override {}
  bool wait_input(pcv::Machine&, int) override { throw Closed{}; }
  void input_poll(pcv::Machine& m) override {
    if (m.input_polls() >= polls_) throw Closed{};
    if (!fed_) {
      fed_ = true;
      for (int i = 0; i < keys_; ++i) input_.key(*pcv::key_by_name("a"));
      input_.buttons(pcv::kLeft);
      input_.action(7);
    }
    if (!input_.empty() && input_.deliver(m, {m.input_polls(), false}) == 7) action_at = m.input_polls();
    m.set_poll_alarm(m.input_polls() + 1);
  }
  host::HostInput input_;
  uint64_t action_at = 0;

 private:
  int keys_;
  uint64_t polls_;
  bool fed_ = false;
};

struct Ended {
  std::vector<uint8_t> vram;
  uint64_t polls = 0;
  int status = -1;
};

// Runs the program on a fresh VGA machine that `attach` gives its frontend, held to a
// budget.
template <class Attach>
Ended run_on(Attach attach, int (*program)()) {
  pcv::Machine m{pcv::Config{}};
  attach(m);
  testsupport::Budgeted held(m);
  pcv::install(&m);
  Ended e;
  try {
    e.status = program();
  } catch (const Closed&) {
    e.status = 0;
  } catch (const pcv::InputExhausted&) {
    e.status = 3;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  e.vram = host::vram_bytes(m);
  e.polls = m.input_polls();
  return e;
}

int never_reads() {
  for (;;) {
    pc::Regs r;
    r.ax = 3;  // the zoom box's way: only the mouse
    pc::int86(0x33, r, r);
  }
}

// A key that finds the BIOS queue full is dropped: the mouse and the host's actions
// behind it go in at once, and the record holds only the keys the machine took.
TEST(KeyQueue, AKeyThatDoesNotFitIsDroppedAndNothingWaitsBehindIt) {
  for (const int keys : {15, 16, 40}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    Ended live;
    uint64_t action_at = 0, dropped = 0;
    {
      host::Recorder recorder(dir.file("rec.txt"), pcv::Config{});
      Flood user(&recorder, keys, 1000);
      live = run_on([&](pcv::Machine& m) { m.set_frontend(&user); }, never_reads);
      recorder.finish(live.polls, true);
      action_at = user.action_at;
      dropped = user.input_.dropped_keys();
    }
    EXPECT_EQ(dropped, static_cast<uint64_t>(keys > 15 ? keys - 15 : 0));
    EXPECT_NE(action_at, 0u) << "the host's action waited behind the keys";
    const std::string record = read_file(dir.file("rec.txt"));
    EXPECT_EQ(count(record, "key a\n"), std::min(keys, 15)) << record;
    EXPECT_EQ(count(record, "press left\n"), 1u) << record;
  }
}

// Headless, keys wait in a full queue while the program takes them (a long line into a
// prompt), but one that the program leaves there for a million polls is dropped with a
// line on standard error, and the script goes on.
TEST(KeyQueue, HeadlessKeysWaitWhileTakenAndAreDroppedWhenNot) {
  TempDir dir;
  std::string script = "wait 10\n";
  for (int i = 0; i < 17; ++i) script += "key a\n";
  script += "wait 5\nvram " + dir.file("after.vram") + "\n";
  host::HeadlessFrontend frontend(host::parse_script(script, "flood.txt"));
  testing::internal::CaptureStderr();
  const Ended e = run_on([&](pcv::Machine& m) { frontend.attach(m); }, never_reads);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::exists(dir.file("after.vram"))) << "the script stopped at a key";
  EXPECT_EQ(count(err, "key 'a' dropped"), 2u) << err;
  EXPECT_NE(err.find("flood.txt:17: the keyboard queue stayed full for 1000000 polls"),
            std::string::npos)
      << err;
  // Two keys dropped, a million polls each, the script's few, and the ten million a
  // program that only polls the mouse gets once the script is used up.
  EXPECT_EQ(e.status, 3);
  EXPECT_GE(e.polls, 12'000'000u);
  EXPECT_LT(e.polls, 12'000'100u);
}

// A session that ends while the program runs (a closed window) records the polls since
// the last input and a closing line: the replay comes to the same video memory.
TEST(Records, AClosedSessionReplaysToTheScreenAtTheClose) {
  for (const uint64_t end : {5000u, 12345u}) {
    SCOPED_TRACE(end);
    TempDir dir;
    Ended live;
    {
      host::Recorder recorder(dir.file("rec.txt"), pcv::Config{});
      Flood user(&recorder, 1, end);
      live = run_on([&](pcv::Machine& m) { m.set_frontend(&user); }, scribble);
      recorder.finish(live.polls, true);
    }
    const std::string record = read_file(dir.file("rec.txt"));
    EXPECT_TRUE(record.ends_with("\nwait " + std::to_string(end - 1) + "\nend\n# end of record\n"))
        << record;
    const host::Script script = host::load_script(dir.file("rec.txt"));
    EXPECT_TRUE(script.closed);
    host::HeadlessFrontend replay(script);
    const Ended again = run_on([&](pcv::Machine& m) { replay.attach(m); }, scribble);
    EXPECT_TRUE(replay.ended_with_record());
    EXPECT_EQ(again.polls, live.polls);
    size_t differ = 0;
    for (size_t i = 0; i < live.vram.size(); ++i) differ += live.vram[i] != again.vram[i];
    EXPECT_EQ(differ, 0u) << live.polls << " " << again.polls << "\n" << record;
  }
}

// A record whose last line lacks its line end was cut as it was written: a replay says
// so, and that line is left out, never replayed as something else. Nothing else shows
// a cut (a record without its closing line may be older than the line), and scripts
// that are no records (a `machine` line written by hand too) are read as ever.
TEST(Records, ACutRecordIsRecognised) {
  const std::string header = "# map-explorer input record: replay with --headless\n";
  const std::string head = header + "machine --adapter vga\n";
  struct Case {
    std::string text;
    bool closed;
    int unfinished;  // also the line the warning names; 0: no warning
    size_t commands;
  };
  const Case cases[] = {
      {head + "wait 5\nkey a\nwait 7\nend\n# end of record\n", true, 0, 4},
      {head + "wait 5\nkey a\nwait 7\n", false, 0, 3},  // older, or cut between lines
      {head + "wait 5\nkey a\nwai", false, 5, 2},
      {head + "wait 5\nkey a\nwait 1", false, 5, 2},  // would wait 1, not 1234
      {header + "wait 5\nkey a\nwai", false, 4, 2},   // made before the machine line
      {"wait 5\nkey a\nwait 7", false, 0, 3},         // a script written by hand
      {"machine --adapter vga\nwait 5\nkey a", false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const host::Script s = host::parse_script(c.text, "rec.txt");
    EXPECT_EQ(s.closed, c.closed);
    EXPECT_EQ(s.unfinished_line, c.unfinished);
    EXPECT_EQ(s.commands.size(), c.commands);
    const std::string err = host::cut_record(s);
    if (c.unfinished == 0) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "rec.txt: the record was cut short as its line " + std::to_string(c.unfinished) +
                         " was written: that unfinished line is left out, and the replay goes up "
                         "to the line before it");
    }
  }
}

// Records are written a line at a time as the session goes: a process killed in the
// middle leaves every line made before, whole.
TEST(Records, WrittenAsTheSessionGoes) {
  TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::Recorder recorder(dir.file("rec.txt"), pcv::Config{});
    for (uint64_t i = 0; i < 3000; ++i) recorder.key({i * 10, false}, *pcv::key_by_name("a"));
    std::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string record = read_file(dir.file("rec.txt"));
  EXPECT_EQ(count(record, "key a\n"), 3000u);
  EXPECT_TRUE(record.ends_with("key a\n"));
  EXPECT_FALSE(host::parse_script(record, "rec.txt").closed);
}

// One program at a time writes a record or a transcript: a second is refused at the
// start, with the reason, and leaves the first one's file as it was; a file emptied by
// another program while written takes the next lines at its start, with no zero bytes.
TEST(Records, OneWriterAtATime) {
  TempDir dir;
  const std::string path = dir.file("rec.txt");
  {
    host::Recorder first(path, pcv::Config{});
    first.key({10, false}, *pcv::key_by_name("a"));
    const std::string before = read_file(path);
    for (const char* what : {"record", "transcript"}) {
      try {
        if (std::string(what) == "record")
          host::Recorder second(path, pcv::Config{});
        else
          host::TranscriptWriter second(path);
        ADD_FAILURE() << what << ": a second writer was let in";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": another program is writing this " + what +
                                             " (the file is locked): give it another file");
      }
      EXPECT_EQ(read_file(path), before);
    }
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    first.key({20, false}, *pcv::key_by_name("b"));
    first.finish(30, false);
  }
  EXPECT_EQ(read_file(path), "wait 10\nkey b\n# end of record\n");
  // Closed: the next program may write it.
  host::Recorder again(path, pcv::Config{});
  again.finish(0, false);
  EXPECT_TRUE(read_file(path).ends_with("\n# end of record\n"));
}

class Collect : public pcv::TranscriptSink {
 public:
  void take(std::string_view bytes) override {
    text.append(bytes);
    ++pieces;
  }
  std::string text;
  size_t pieces = 0;
};

// With a sink the console keeps only the line being written: a session of any length
// holds one line of its transcript.
TEST(Transcript, StreamedALineAtATime) {
  pcv::Machine m{pcv::Config{}};
  Collect sink;
  m.console.stream_transcript(&sink);
  pcv::install(&m);
  size_t most = 0;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    pc::con_puts(line.c_str());
    expected += "line " + std::to_string(i) + "\r\n";
    most = std::max(most, m.console.transcript().size());
  }
  const std::string wide(10000, 'x');  // a line longer than the console keeps
  pc::con_puts(wide.c_str());
  expected += wide;
  most = std::max(most, m.console.transcript().size());
  pcv::install(nullptr);
  m.console.flush_transcript();
  EXPECT_LE(most, 4096u);
  EXPECT_EQ(sink.text, expected);
  EXPECT_TRUE(m.console.transcript().empty());
}

TEST(Transcript, WriterKeepsTheLastLinesForTheEndMessage) {
  TempDir dir;
  host::TranscriptWriter w(dir.file("t.txt"));
  for (const char* piece : {"one\r\n", "  \r\n", "two  \r\n", "thr", "ee\r\n", "four\r\n", "five\r\n",
                            "six\r\n", "sev"})
    w.take(piece);
  EXPECT_EQ(w.last_lines(5), (std::vector<std::string>{"three", "four", "five", "six", "sev"}));
  EXPECT_EQ(w.last_lines(2), (std::vector<std::string>{"six", "sev"}));
  w.finish();
  EXPECT_EQ(read_file(dir.file("t.txt")), "one\r\n  \r\ntwo  \r\nthree\r\nfour\r\nfive\r\nsix\r\nsev");
}

// The page compares its transcript with a native run's file by length and digest: the
// same whatever pieces the bytes came in, and the published FNV-1a values.
TEST(Transcript, WriterCountsAndDigestsEveryByte) {
  const std::string text = "one\r\n  \r\ntwo  \r\nthree\r\nfour\r\nsev";
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{5}, text.size()}) {
    host::TranscriptWriter w("");
    for (size_t at = 0; at < text.size(); at += piece) w.take(std::string_view(text).substr(at, piece));
    EXPECT_EQ(w.size(), text.size());
    EXPECT_EQ(w.digest(), host::fnv1a(host::kFnvStart, text)) << piece;
  }
  EXPECT_EQ(host::TranscriptWriter("").digest(), 0xcbf29ce484222325u);
  EXPECT_EQ(host::fnv1a(host::kFnvStart, "a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(host::fnv1a(host::kFnvStart, "foobar"), 0x85944171f73967e8u);
}

std::vector<std::string> folder(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file is written beside its target and put in place whole: the target keeps its
// mode; a failed write leaves the target as it was and no other file behind.
TEST(OutputFiles, WrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string target = dir.file("shot.vram");
  write_file(target, "old contents");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  {
    host::OutputFile f(target);
    ASSERT_TRUE(f.write("new", 3));
    EXPECT_EQ(read_file(target), "old contents");  // not yet
    f.commit();
  }
  EXPECT_EQ(read_file(target), "new");
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(folder(dir), std::vector<std::string>{"shot.vram"});

  // A write the system refuses (the file size limit) fails with the system's reason.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<char> big(100000, 'x');
    host::OutputFile f(target);
    f.write(big.data(), big.size());
    try {
      f.commit();
    } catch (const std::exception& e) {
      _exit(std::string(e.what()) == target + ": File too large" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(folder(dir), std::vector<std::string>{"shot.vram"});

  // Given up without commit: nothing left behind, the target untouched.
  {
    host::OutputFile f(dir.file("never.png"));
    f.write("x", 1);
  }
  EXPECT_EQ(folder(dir), std::vector<std::string>{"shot.vram"});

  // A link stays a link; the file it names is replaced.
  ASSERT_EQ(symlink("shot.vram", dir.file("link.vram").c_str()), 0);
  {
    host::OutputFile f(dir.file("link.vram"));
    f.write("via link", 8);
    f.commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.vram")));
  EXPECT_EQ(read_file(target), "via link");

  // A folder is no file to write.
  EXPECT_THROW(host::OutputFile{dir.path().string()}, std::runtime_error);
}

// A device node is written in place and never removed, even when it refuses the write
// (here a node of the test's own that behaves as /dev/full).
TEST(OutputFiles, AFailedWriteToADeviceLeavesTheDevice) {
  TempDir dir;
  const std::string node = dir.file("full");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
  pcv::Machine m{pcv::Config{}};
  try {
    host::write_vram(node, m);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), node + ": No space left on device");
  }
  struct stat st{};
  ASSERT_EQ(lstat(node.c_str(), &st), 0) << "the device node was removed";
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(folder(dir), std::vector<std::string>{"full"});
}

// Every screenshot takes the blink clock's first phase: the text cursor shows in it
// whatever the phase of the moment.
TEST(Screenshots, TakeTheFirstBlinkPhase) {
  pcv::Machine m{pcv::Config{}};
  pcv::install(&m);
  pc::con_puts("A text screen with its cursor");
  pcv::install(nullptr);
  pcv::Frame first, still, now;
  pcv::render_frame(m, first);
  for (int frame = 1; frame <= 40; ++frame) {
    m.advance_frame();
    pcv::render_still(m, still);
    pcv::render_frame(m, now);
    EXPECT_TRUE(still.pixels == first.pixels) << frame;
    // The cursor is off for 8 frames in 16.
    EXPECT_EQ(now.pixels == first.pixels, (frame / 8) % 2 == 0) << frame;
  }
}

}  // namespace
