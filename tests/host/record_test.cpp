// A run fed like the window feeds it (input taken in at frames and while the program
// blocks, at whatever poll the host's clock hits) is recorded, and the record replays
// headless to the same video memory and console text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "host/demo_program.h"
#include "host/headless_frontend.h"
#include "host/host_input.h"
#include "host/recorder.h"
#include "host/vram_dump.h"
#include "host_test_util.h"
#include "pc/pc.h"
#include "support/bios.h"
#include "support/budget.h"

namespace {

struct Step {
  enum Kind { key, move, buttons } kind;
  const char* key_name = nullptr;
  int x = 0, y = 0;
  uint8_t held = 0;
};

// Takes in one step per frame and per blocked read, as a hurried user at the window.
class HurriedUser : public pcv::Frontend {
 public:
  HurriedUser(std::vector<Step> steps, host::Recorder* r) : steps_(std::move(steps)), input_(r) {}

  void frame(pcv::Machine& m) override {
    take();
    if (!input_.empty()) m.set_poll_alarm(m.input_polls() + 1);
  }
  void input_poll(pcv::Machine& m) override {
    m.set_poll_alarm(UINT64_MAX);
    input_.deliver(m, {m.input_polls(), false});
  }
  bool wait_input(pcv::Machine& m, int) override {
    take();
    input_.deliver(m, {m.input_polls(), true});
    return next_ < steps_.size() || !input_.empty() || !m.keyboard.empty();
  }

  // Every step is in the machine.
  bool done() const { return next_ >= steps_.size() && input_.empty(); }

 private:
  void take() {
    if (next_ >= steps_.size()) return;
    const Step& s = steps_[next_++];
    if (s.kind == Step::key)
      input_.key(*pcv::key_by_name(s.key_name));
    else if (s.kind == Step::move)
      input_.move(s.x, s.y);
    else
      input_.buttons(s.held);
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  host::HostInput input_;
};

struct Outcome {
  int status = -1;
  std::vector<uint8_t> vram;
  std::string transcript;
  uint64_t polls = 0;  // input polls when it ended
};

// Runs the program on a fresh VGA machine that `attach` gives its frontend, held to a
// budget.
Outcome run_on(const std::function<void(pcv::Machine&)>& attach, const host::Program& program) {
  pcv::Machine m{pcv::Config{}};
  attach(m);
  testsupport::Budgeted held(m);
  pcv::install(&m);
  Outcome o;
  try {
    o.status = program();
  } catch (const pcv::ProgramExit& e) {
    o.status = e.status;
  }
  pcv::install(nullptr);
  o.vram = host::vram_bytes(m);
  o.transcript = m.console.transcript();
  o.polls = m.input_polls();
  return o;
}

using testsupport::int33;

// Tests for a key and blocks for one, then draws one byte per poll until the next key:
// what it leaves depends on the very poll at which each input came.
int sketch() {
  testsupport::int10(0x12);
  int33(0);
  int33(1);
  uint16_t n = 0;
  for (;;) {
    const bool ready = pc::con_kbhit() != 0;
    const int c = pc::con_getch();
    if (c == 27) return 0;
    pc::con_printf("%c%c", ready ? '+' : '-', c == 0 ? '0' : c);
    while (!pc::con_kbhit()) {
      pc::pokeb(0xA000, static_cast<uint16_t>(n++ % 38400), static_cast<uint8_t>(c));
      const pc::Regs p = int33(5, 0);
      if (p.bx != 0) pc::pokeb(0xA000, static_cast<uint16_t>(p.dx * 80 + p.cx / 8), 0xFF);
    }
  }
}

TEST(RecordReplay, ReplaysToTheSameVideoMemory) {
  const std::vector<Step> steps = {
      {Step::key, "a"},
      {Step::move, nullptr, 100, 100},
      {Step::key, "b"},
      {Step::buttons, nullptr, 0, 0, pcv::kLeft},
      {Step::buttons, nullptr, 0, 0, 0},
      {Step::move, nullptr, 300, 50},
      {Step::buttons, nullptr, 0, 0, pcv::kLeft | pcv::kRight},
      {Step::buttons, nullptr, 0, 0, 0},
      {Step::key, "f1"},
      {Step::key, "c"},
      {Step::key, "x"},
      {Step::key, "esc"},
  };
  const std::pair<const char*, host::Program> programs[] = {{"sketch", sketch},
                                                            {"demo", host::demo}};
  for (const auto& [name, program] : programs) {
    SCOPED_TRACE(name);
    host_test::TempDir dir;
    const std::string record = dir.file("record.txt");
    Outcome live;
    {
      host::Recorder recorder(record, pcv::Config{});
      HurriedUser user(steps, &recorder);
      live = run_on([&](pcv::Machine& m) { m.set_frontend(&user); }, program);
      recorder.finish(live.polls, false);
    }
    ASSERT_EQ(live.status, 0);
    host::HeadlessFrontend replay(host::load_script(record));
    const Outcome again = run_on([&](pcv::Machine& m) { replay.attach(m); }, program);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.vram == live.vram);
    EXPECT_EQ(again.transcript, live.transcript);
    EXPECT_TRUE(replay.used_up());
  }
}

// Echoes keys until Esc, blocking for each: keys read in one block leave no poll.
int echo() {
  for (;;) {
    const int c = pc::con_getch();
    if (c == 27) return 0;
    pc::con_printf("%c", c);
  }
}

// Two keys come in one block, the program echoes them and blocks again, and a
// screenshot is taken then: a dump in the screenshot's place in the record shows them.
class ScreenshotInABlock : public pcv::Frontend {
 public:
  explicit ScreenshotInABlock(host::Recorder* r) : recorder_(r), input_(r) {}
  void frame(pcv::Machine&) override {}
  bool wait_input(pcv::Machine& m, int) override {
    const host::InputTime now{m.input_polls(), true};
    switch (calls_++) {
      case 0:
        input_.key(*pcv::key_by_name("a"));
        input_.key(*pcv::key_by_name("b"));
        break;
      case 1:
        recorder_->screenshot(now, "shot.png", false);
        shot_vram = host::vram_bytes(m);
        break;
      default:
        input_.key(*pcv::key_by_name("esc"));
    }
    input_.deliver(m, now);
    return true;
  }
  std::vector<uint8_t> shot_vram;

 private:
  host::Recorder* recorder_;
  host::HostInput input_;
  int calls_ = 0;
};

TEST(RecordReplay, AScreenshotInABlockReplaysAfterTheKeysReadInIt) {
  host_test::TempDir dir;
  const std::string record = dir.file("record.txt");
  std::vector<uint8_t> shot;
  {
    host::Recorder recorder(record, pcv::Config{});
    ScreenshotInABlock user(&recorder);
    const Outcome live = run_on([&](pcv::Machine& m) { m.set_frontend(&user); }, echo);
    ASSERT_EQ(live.status, 0);
    recorder.finish(live.polls, false);
    shot = user.shot_vram;
  }
  std::string script = host_test::read_file(record);
  const size_t at = script.find("# screenshot shot.png");
  ASSERT_NE(at, std::string::npos) << script;
  script.replace(at, std::string("# screenshot shot.png").size(), "vram " + dir.file("shot.vram"));
  host::HeadlessFrontend replay(host::parse_script(script, "record"));
  EXPECT_EQ(run_on([&](pcv::Machine& m) { replay.attach(m); }, echo).status, 0);
  const std::string dumped = host_test::read_file(dir.file("shot.vram"));
  EXPECT_TRUE(std::vector<uint8_t>(dumped.begin(), dumped.end()) == shot) << script;
}

// The explorer fed like the window feeds it, ended (a close, a signal, a lost
// display: each throws at the program's next frame, poll or block) once all its input
// is in.
class EndedSession : public pcv::Frontend {
 public:
  enum End { at_block, at_frame, at_poll };
  EndedSession(std::vector<Step> steps, End end, host::Recorder* r)
      : user_(std::move(steps), r), end_(end) {}

  void frame(pcv::Machine& m) override {
    if (end_ == at_frame && ready(m)) throw host::WindowClosed{};
    user_.frame(m);
    watch_polls(m);
  }
  void input_poll(pcv::Machine& m) override {
    if (end_ == at_poll && ready(m) && m.input_polls() >= in_at_ + 5000) throw host::WindowClosed{};
    user_.input_poll(m);
    watch_polls(m);
  }
  bool wait_input(pcv::Machine& m, int t) override {
    if (end_ == at_block && ready(m)) throw host::WindowClosed{};
    user_.wait_input(m, t);
    watch_polls(m);
    return true;  // a live user may always come back
  }

 private:
  void watch_polls(pcv::Machine& m) const {
    if (end_ == at_poll && user_.done()) m.set_poll_alarm(m.input_polls() + 1);
  }
  // All input is in and the program has had a look at it.
  bool ready(const pcv::Machine& m) {
    if (!user_.done()) return false;
    if (!in_) {
      in_ = true;
      in_at_ = m.input_polls();
      return false;
    }
    return true;
  }
  HurriedUser user_;
  End end_;
  bool in_ = false;
  uint64_t in_at_ = 0;
};

// A replay that stops once it is far past where it should have ended.
class Limited : public pcv::Frontend {
 public:
  Limited(host::HeadlessFrontend& replay, uint64_t polls) : replay_(replay), limit_(polls) {}
  void attach(pcv::Machine& m) {
    replay_.attach(m);
    m.set_frontend(this);
    clamp(m);
  }
  void frame(pcv::Machine& m) override { replay_.frame(m); }
  bool wait_input(pcv::Machine& m, int t) override {
    const bool in = replay_.wait_input(m, t);
    clamp(m);
    return in;
  }
  void input_poll(pcv::Machine& m) override {
    if (m.input_polls() >= limit_) throw pcv::InputExhausted{};
    replay_.input_poll(m);
    clamp(m);
  }
  bool watched() const override { return false; }

 private:
  void clamp(pcv::Machine& m) const { m.set_poll_alarm(std::min(m.poll_alarm(), limit_)); }
  host::HeadlessFrontend& replay_;
  uint64_t limit_;
};

// The explorer, until `Ending` is thrown (then `ended`, and status 0).
template <typename Ending>
host::Program explorer_until(bool& ended) {
  return [&ended] {
    try {
      return explorer::main();
    } catch (const Ending&) {
      ended = true;
      return 0;
    }
  };
}

// A session ended while the program waits for a key after input in that wait (the
// menu, a number prompt, "Press any key"), while it plots and in the zoom box: the
// record's last wait brings a replay to the same screen, where it ends.
TEST(RecordReplay, ASessionEndedInAnyStateReplaysToItsEnd) {
  const auto key = [](const char* name) { return Step{Step::key, name}; };
  const Step move{Step::move, nullptr, 200, 100};
  struct Case {
    const char* state;
    std::vector<Step> steps;
    std::vector<EndedSession::End> ends;
  };
  using E = EndedSession;
  const Case cases[] = {
      {"menu", {key("x")}, {E::at_block, E::at_frame}},
      {"prompt with text typed", {key("2"), key("1"), key("."), key("5")}, {E::at_block, E::at_frame}},
      {"press any key", {key("1"), move}, {E::at_block, E::at_frame}},
      {"plotting", {key("3"), key("enter"), key("enter"), key("space")}, {E::at_poll, E::at_frame}},
      {"zoom box",
       {key("1"), key("space"), key("z"), move, Step{Step::buttons, nullptr, 0, 0, pcv::kLeft},
        Step{Step::buttons, nullptr, 0, 0, 0}, Step{Step::move, nullptr, 260, 150}},
       {E::at_poll, E::at_frame}},
  };
  for (const Case& c : cases) {
    for (const E::End end : c.ends) {
      SCOPED_TRACE(std::string(c.state) + ", ended at its next " +
                   (end == E::at_block ? "block" : end == E::at_frame ? "frame" : "poll"));
      host_test::TempDir dir;
      const std::string record = dir.file("record.txt");
      Outcome live;
      {
        host::Recorder recorder(record, pcv::Config{});
        EndedSession user(c.steps, end, &recorder);
        bool closed = false;
        live = run_on([&](pcv::Machine& m) { m.set_frontend(&user); },
                      explorer_until<host::WindowClosed>(closed));
        ASSERT_TRUE(closed);
        recorder.finish(live.polls, true);
      }
      const std::string text = host_test::read_file(record);
      const host::Script script = host::parse_script(text, "record");
      for (const host::Command& cmd : script.commands) {
        if (cmd.op == host::Command::Op::wait) {
          EXPECT_LE(cmd.count, live.polls + 1) << text;
        }
      }
      host::HeadlessFrontend replay(script);
      Limited limited(replay, live.polls + 100'000);
      bool ended = false;
      const Outcome again = run_on([&](pcv::Machine& m) { limited.attach(m); },
                                   explorer_until<pcv::InputExhausted>(ended));
      EXPECT_TRUE(ended && replay.ended_with_record()) << text;
      EXPECT_EQ(again.polls, live.polls) << text;
      // (The screen, not the console text: the library probes the console once in a
      // process.)
      EXPECT_TRUE(again.vram == live.vram) << text;
    }
  }
}

TEST(RecordReplay, KeysRecordAsScriptWords) {
  // Every key a frontend can deliver has a word that reads back as the same key.
  for (const char* name : {"a", "Z", "#", "space", "enter", "esc", "backspace", "tab", "f1", "f12",
                           "up", "pgdn", "del", "alt+q", "ctrl+z"}) {
    const pcv::Key k = *pcv::key_by_name(name);
    const std::string word = host::script_key_word(k);
    ASSERT_FALSE(word.empty()) << name;
    EXPECT_EQ(pcv::key_by_name(word), k) << name << " -> " << word;
  }
}

}  // namespace

namespace {

// The executable with `args`; its exit status, and its standard error in `err`.
int run_exe(const host_test::TempDir& dir, const std::string& args, std::string& err) {
  const std::string cmd = std::string(MAPX_BINARY_DIR) + "/map-explorer " + args + " 2>" +
                          dir.file("err.txt") + " >/dev/null";
  const int rc = std::system(cmd.c_str());
  err = host_test::read_file(dir.file("err.txt"));
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A record's header names its machine: a replay builds that one unless the command line
// names an option itself, which then holds with one warning naming both. Records made
// before the header replay as before.
TEST(RecordReplay, RecordHeaderBuildsTheMachine) {
  host_test::TempDir dir;
  const std::string body = "wait 100\nvram " + dir.file("mem.bin") + "\nkey esc\n";
  struct Case {
    const char* header;
    const char* options;
    size_t vram_bytes;
    const char* warning;  // nullptr: none
  };
  const Case cases[] = {
      {"machine --adapter cga --user-mode 800x600\n", "", 16384, nullptr},
      {"machine --adapter cga --user-mode 800x600\n", "--adapter cga", 16384, nullptr},
      {"machine --adapter cga --user-mode 800x600\n", "--adapter vga", 262144,
       "was recorded with --adapter cga; the command line's --adapter vga holds"},
      {"machine --adapter hercules --user-mode 640x480 --ansi\n", "--pace 0", 65536, nullptr},
      {"machine --adapter hercules --ansi\n", "--adapter ega", 262144,
       "was recorded with --adapter hercules; the command line's --adapter ega holds"},
      {"", "", 262144, nullptr},  // an old record: the default machine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + c.options);
    host_test::write_file(dir.file("rec.txt"), std::string("# record\n") + c.header + body);
    std::remove(dir.file("mem.bin").c_str());
    std::string err;
    run_exe(dir, std::string("--headless ") + dir.file("rec.txt") + " " + c.options, err);
    EXPECT_EQ(host_test::read_file(dir.file("mem.bin")).size(), c.vram_bytes);
    if (c.warning == nullptr) {
      EXPECT_EQ(err.find("was recorded with"), std::string::npos) << err;
    } else {
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
      EXPECT_EQ(err.find("was recorded with"), err.rfind("was recorded with")) << "warned once";
    }
  }
}

TEST(RecordReplay, MachineLineErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"machine --adapter svga\n", "unknown adapter 'svga'"},
      {"machine --headless x\n", "not a machine option"},
      {"key a\nmachine --adapter cga\n", "once, before the first input"},
      {"machine --adapter cga\nmachine --adapter cga\n", "once, before the first input"},
  };
  for (const auto& [text, why] : cases) {
    try {
      host::parse_script(text, "s.txt");
      ADD_FAILURE() << text;
    } catch (const host::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
  const host::Script s = host::parse_script("machine --adapter=ega --ansi\nkey a\n", "s.txt");
  EXPECT_TRUE(s.has_machine);
  EXPECT_EQ(s.machine.adapter, pcv::Adapter::ega);
  EXPECT_TRUE(s.machine.ansi);
  EXPECT_TRUE(s.machine_given.adapter);
  EXPECT_FALSE(s.machine_given.mouse);
  EXPECT_EQ(s.commands.size(), 1u);
}

// A bad option: one line on standard error and status 2; --help: the usage on stdout.
TEST(Options, ErrorsAreOneLine) {
  host_test::TempDir dir;
  std::string err;
  EXPECT_EQ(run_exe(dir, "--bogus", err), 2);
  EXPECT_EQ(err, "map-explorer: unknown option '--bogus' (try --help)\n");
  EXPECT_EQ(run_exe(dir, "--scale 0", err), 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  const std::string cmd = std::string(MAPX_BINARY_DIR) + "/map-explorer --help >" + dir.file("out.txt") +
                          " 2>" + dir.file("err.txt");
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(host_test::read_file(dir.file("out.txt")), host::usage());
  EXPECT_EQ(host_test::read_file(dir.file("err.txt")), "");
}

}  // namespace
