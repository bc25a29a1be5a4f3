// A replayed record: input arrives as the window delivers it (keys, pointer moves and
// button changes, taken in at input polls and while the program blocks for a key, at
// polls the input chooses), is recorded, and the record replayed headless must bring
// the program to the same video memory and console text, with the record used up.
// The first byte picks the program: a sketch that draws one byte per poll and reads the
// mouse's presses, so every input must come back at its very poll; or the explorer
// itself, whose states include the zoom box that polls the mouse only, where keys wait
// unread. A run of the explorer is cut at a fixed input poll (the same in the live run
// and the replay), so no input can keep it going, or hang it, for ever.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "explorer/maps.h"
#include "explorer/menu.h"
#include "explorer/plot.h"
#include "gfx/gfx_state.h"
#include "host/headless_frontend.h"
#include "host/live_input.h"
#include "host/recorder.h"
#include "host/vram_dump.h"
#include "pc/pc.h"
#include "tests/support/budget.h"

namespace {

struct Step {
  enum class Kind : uint8_t { key, move, buttons } kind;
  pcv::Key key{};
  int x = 0, y = 0;
  uint8_t held = 0;
  uint16_t gap = 0;  // input polls after the previous step; 0: at the program's next block
};

enum class Program : uint8_t { sketch, explorer };

// The keys a window delivers; a step's byte picks one. The explorer's own keys (its menu,
// zoom, parameter answers) come up more often for it.
const char* const kKeyNames[] = {"a", "b", "z", "Z", "1", "#", "space", "enter", "backspace",
                                 "tab", "f1", "f10", "up", "pgdn", "del", "alt+q", "ctrl+c"};
const char* const kExplorerKeys[] = {"1", "2", "3", "z", "o", "esc", "enter", "space", "0", "5",
                                     ".", "-", "backspace", "end", "alt+n", "a"};

// The explorer's run ends at this input poll if it has not ended before.
constexpr uint64_t kExplorerPolls = 6000;
// Steps of input at most: each run is short (and run twice, live and replayed).
constexpr size_t kSteps = 16;

struct PollLimit {};  // thrown by a frontend at the run's last input poll

std::vector<Step> steps_from(const uint8_t* data, size_t size, Program program) {
  std::vector<Step> steps;
  for (size_t i = 0; i + 4 <= size && steps.size() < kSteps; i += 4) {
    Step s;
    const uint8_t op = data[i];
    s.gap = static_cast<uint16_t>((data[i + 1] & 0x3F) * (op & 0x80 ? 16 : 1));
    switch (op % 3) {
      case 0:
        s.kind = Step::Kind::key;
        s.key = *pcv::key_by_name(program == Program::explorer
                                      ? kExplorerKeys[data[i + 2] % std::size(kExplorerKeys)]
                                      : kKeyNames[data[i + 2] % std::size(kKeyNames)]);
        break;
      case 1:
        s.kind = Step::Kind::move;
        s.x = data[i + 2] * 640 / 256;
        s.y = data[i + 3] * 200 / 256;
        break;
      default:
        s.kind = Step::Kind::buttons;
        s.held = data[i + 2] & 7;
        break;
    }
    steps.push_back(s);
  }
  Step esc;  // the program's end (the explorer's from a picture: to the menu, then out)
  esc.kind = Step::Kind::key;
  esc.key = *pcv::key_by_name("esc");
  esc.gap = 1;
  steps.insert(steps.end(), program == Program::explorer ? 3 : 1, esc);
  return steps;
}

// The input poll count at which a run is cut. The sketch ends at its Esc, unless the
// Esc came while the keyboard queue was full and was dropped, as a PC drops it: then it
// waits for a key that never comes.
constexpr uint64_t kSketchPolls = 20000;  // above the longest gaps kSteps steps can ask for
uint64_t poll_limit(Program program) {
  return program == Program::explorer ? kExplorerPolls : kSketchPolls;
}

// Cuts the run at the limit's input poll: the frontend hears that very poll.
void check_limit(pcv::Machine& m, uint64_t limit) {
  if (m.input_polls() >= limit) throw PollLimit{};
  if (m.poll_alarm() > limit) m.set_poll_alarm(limit);
}

// Feeds the steps as the window would, each at its poll or at the next block.
class User : public pcv::Frontend {
 public:
  User(const std::vector<Step>& steps, host::Recorder* r, uint64_t limit)
      : steps_(steps), limit_(limit), input_(r) {}

  void attach(pcv::Machine& m) {
    m.set_frontend(this);
    schedule(m);
  }
  void frame(pcv::Machine&) override {}
  // A step's poll stands for the window's frame: its input goes in at the next poll.
  void input_poll(pcv::Machine& m) override {
    check_limit(m, limit_);
    host::LiveInput::input_poll(m);
    input_.deliver(m, false);
    if (input_.empty() && next_ < steps_.size() && m.input_polls() >= due_) take(m);
    schedule_alarm(m);
  }
  bool wait_input(pcv::Machine& m, int) override {
    check_limit(m, limit_);
    // A program waiting for a key gets the next input at once, as from a user at the
    // window.
    if (input_.empty() && next_ < steps_.size()) take(m);
    input_.deliver(m, true);
    schedule_alarm(m);
    return next_ < steps_.size() || !input_.empty() || !m.keyboard.empty();
  }

 private:
  // Input that waits goes in at the next poll; else the next step's poll is looked at.
  void schedule_alarm(pcv::Machine& m) {
    if (input_.empty())
      m.set_poll_alarm(due_);
    else
      input_.frame(m);
    check_limit(m, limit_);
  }
  // The poll at which the next step comes unless a block brings it sooner; a gap of 0
  // waits for a block, but not for ever (the program may be drawing until a key).
  void schedule(const pcv::Machine& m) {
    const uint16_t gap = next_ < steps_.size() ? steps_[next_].gap : 0;
    due_ = m.input_polls() + (gap != 0 ? gap : 100);
  }
  void take(const pcv::Machine& m) {
    const Step& s = steps_[next_++];
    if (s.kind == Step::Kind::key)
      input_.key(s.key);
    else if (s.kind == Step::Kind::move)
      input_.move(s.x, s.y);
    else
      input_.buttons(s.held);
    schedule(m);
  }
  const std::vector<Step>& steps_;
  const uint64_t limit_;
  size_t next_ = 0;
  uint64_t due_ = 0;
  host::LiveInput input_;
};

pc::Regs int33(uint16_t ax, uint16_t bx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  pc::int86(0x33, r, r);
  return r;
}

// The machine of both runs: a CGA, whose 16 KB of video memory the comparison reads in a
// moment (the VGA's 256 KB took most of each input's time).
pcv::Config machine_config() {
  pcv::Config c;
  c.adapter = pcv::Adapter::cga;
  return c;
}

// Tests for a key and blocks for one, then draws one byte per poll until the next key,
// marking where each left press was: what it leaves depends on the poll of each input.
int sketch() {
  pc::Regs r;
  r.ax = 0x06;  // 640 x 200, two colours
  pc::int86(0x10, r, r);
  int33(0);
  int33(1);
  uint16_t n = 0;
  for (;;) {
    const bool ready = pc::con_kbhit() != 0;
    const int c = pc::con_getch();
    if (c == 27) return 0;
    pc::con_printf("%c%02X", ready ? '+' : '-', c);
    while (!pc::con_kbhit()) {
      pc::pokeb(0xB800, static_cast<uint16_t>(n++ % 16384), static_cast<uint8_t>(c));
      const pc::Regs p = int33(5, 0);
      if (p.bx != 0) pc::pokeb(0xB800, static_cast<uint16_t>((p.dx * 80 + p.cx / 8) % 16384), 0xFF);
    }
  }
}

// The replay, cut at the same input poll as the live run.
class LimitedReplay : public pcv::Frontend {
 public:
  LimitedReplay(host::Script script, uint64_t limit) : inner_(std::move(script)), limit_(limit) {}
  void attach(pcv::Machine& m) {
    inner_.attach(m);
    m.set_frontend(this);
    check_limit(m, limit_);
  }
  void frame(pcv::Machine& m) override { inner_.frame(m); }
  bool wait_input(pcv::Machine& m, int timeout_ms) override {
    check_limit(m, limit_);
    const bool more = inner_.wait_input(m, timeout_ms);
    check_limit(m, limit_);
    return more;
  }
  void input_poll(pcv::Machine& m) override {
    check_limit(m, limit_);
    inner_.input_poll(m);
    check_limit(m, limit_);
  }
  bool watched() const override { return false; }
  bool used_up() const { return inner_.used_up(); }

 private:
  host::HeadlessFrontend inner_;
  const uint64_t limit_;
};

// The explorer as freshly loaded: the library's state and the parameters the menu sets.
void reset_explorer() {
  struct Parameters {
    double kamangle, henon_a, henon_b;
  };
  static const Parameters loaded{explorer::kamangle, explorer::henon_a, explorer::henon_b};
  gfx::_reset_library_state();
  explorer::kamangle = loaded.kamangle;
  explorer::henon_a = loaded.henon_a;
  explorer::henon_b = loaded.henon_b;
  explorer::xmin = explorer::xmax = explorer::ymin = explorer::ymax = 0.0;
}

struct Outcome {
  int status = -1;
  uint64_t polls = 0;
  std::vector<uint8_t> vram;
  std::string transcript;
};

// Statuses beside the program's own.
constexpr int kInputExhausted = -3, kCut = -4;

template <class Attach>
Outcome run(Program program, Attach attach) {
  if (program == Program::explorer) reset_explorer();
  // One machine for every run, reset to a fresh one's state for each.
  static pcv::Machine m{machine_config()};
  m.reset(machine_config());
  attach(m);
  // Beside the poll limit, a frame budget: a run whose alarm is never heard again ends
  // (uncaught, as a fault) instead of plotting for ever.
  testsupport::Budgeted held(m);
  pcv::install(&m);
  Outcome o;
  try {
    o.status = program == Program::explorer ? explorer::main() : sketch();
  } catch (const pcv::ProgramExit& e) {
    o.status = e.status;
  } catch (const pcv::InputExhausted&) {
    o.status = kInputExhausted;
  } catch (const PollLimit&) {
    o.status = kCut;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  o.polls = m.input_polls();
  o.vram = host::vram_bytes(m);
  o.transcript = m.console.transcript();
  return o;
}

[[noreturn]] void fault(const std::string& why, const std::string& record) {
  std::fprintf(stderr, "%s\nrecord:\n%s\n", why.c_str(), record.c_str());
  std::abort();
}

std::string read_all(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// The record's file: a fresh name in TMPDIR (every run its own), removed at exit. The
// name is kept in a plain array, which no destructor ends before the exit handler reads it.
char g_record_path[4096];

const char* record_path() {
  if (g_record_path[0] == '\0') {
    const char* tmp = std::getenv("TMPDIR");
    const std::string name = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/mapx-fuzz-record-XXXXXX";
    if (name.size() >= sizeof g_record_path) fault("TMPDIR is too long for the record's file: " + name, "");
    std::memcpy(g_record_path, name.c_str(), name.size() + 1);
    const int fd = mkstemp(g_record_path);
    if (fd < 0) {
      const std::string why = std::string("cannot make the record's file ") + g_record_path + ": " + std::strerror(errno);
      g_record_path[0] = '\0';
      fault(why, "");
    }
    close(fd);
    std::atexit([] { std::remove(g_record_path); });
  }
  return g_record_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Program program = (data[0] & 1) != 0 ? Program::explorer : Program::sketch;
  const std::vector<Step> steps = steps_from(data + 1, size - 1, program);
  const uint64_t limit = poll_limit(program);
  Outcome live;
  {
    host::Recorder recorder(record_path(), machine_config());  // the machine run() builds
    User user(steps, &recorder, limit);
    live = run(program, [&](pcv::Machine& m) { user.attach(m); });
    recorder.finish(live.polls, live.status == kCut);
  }
  const std::string record = read_all(record_path());
  // MAPX_FUZZ_TRACE=1 tells how the live run ended, and shows its record.
  static const bool trace = std::getenv("MAPX_FUZZ_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "%s: status %d after %llu input polls\n%s\n",
                 program == Program::explorer ? "explorer" : "sketch", live.status,
                 static_cast<unsigned long long>(live.polls), record.c_str());
  // The sketch ends at its Esc or is cut; the explorer may also wait for a key after
  // its last.
  if (live.status != 0 && live.status != kCut &&
      !(program == Program::explorer && live.status == kInputExhausted))
    fault("the live run ended with status " + std::to_string(live.status), record);
  host::Script script;
  try {
    script = host::load_script(record_path());
  } catch (const host::ScriptError& e) {
    fault(std::string("the record does not parse: ") + e.what(), record);
  }
  LimitedReplay replay(std::move(script), limit);
  const Outcome again = run(program, [&](pcv::Machine& m) { replay.attach(m); });
  if (live.status == kCut) {
    // A record holds no more than its last input: its replay stops at the program's
    // first key test after that (docs/host.md), where the live run went on plotting, so
    // only the end is checked, not the screen.
    if (again.status != kInputExhausted && again.status != kCut)
      fault("the replay of a cut run ended with status " + std::to_string(again.status), record);
    return 0;
  }
  if (again.status != live.status)
    fault("the replay ended with status " + std::to_string(again.status) + ", the live run with " +
              std::to_string(live.status),
          record);
  if (again.transcript != live.transcript)
    fault("console text differs: live '" + live.transcript + "', replay '" + again.transcript + "'",
          record);
  if (again.vram != live.vram) fault("video memory differs", record);
  if (!replay.used_up()) fault("the replay ended before its record", record);
  return 0;
}
