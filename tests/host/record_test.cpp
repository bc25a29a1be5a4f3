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
