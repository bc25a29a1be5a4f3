// A replayed record: input arrives as the window delivers it (keys, pointer moves and
// button changes, taken in at input polls and while the program blocks for a key, at
// polls the input chooses), is recorded, and the record replayed headless must bring
// the program to the same video memory and console text, with the record used up.
// The program draws one byte per poll and reads the mouse's presses, so every input
// must come back at its very poll.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "host/headless_frontend.h"
#include "host/host_input.h"
#include "host/recorder.h"
#include "host/vram_dump.h"
#include "pc/pc.h"

namespace {

struct Step {
  enum class Kind : uint8_t { key, move, buttons } kind;
  pcv::Key key{};
  int x = 0, y = 0;
  uint8_t held = 0;
  uint16_t gap = 0;  // input polls after the previous step; 0: at the program's next block
};

// The keys a window delivers; a step's byte picks one.
const char* const kKeyNames[] = {"a", "b", "z", "Z", "1", "#", "space", "enter", "backspace",
                                 "tab", "f1", "f10", "up", "pgdn", "del", "alt+q", "ctrl+c"};

std::vector<Step> steps_from(const uint8_t* data, size_t size) {
  std::vector<Step> steps;
  for (size_t i = 0; i + 4 <= size && steps.size() < 64; i += 4) {
    Step s;
    const uint8_t op = data[i];
    s.gap = static_cast<uint16_t>((data[i + 1] & 0x3F) * (op & 0x80 ? 16 : 1));
    switch (op % 3) {
      case 0:
        s.kind = Step::Kind::key;
        s.key = *pcv::key_by_name(kKeyNames[data[i + 2] % std::size(kKeyNames)]);
        break;
      case 1:
        s.kind = Step::Kind::move;
        s.x = data[i + 2] * 640 / 256;
        s.y = data[i + 3] * 480 / 256;
        break;
      default:
        s.kind = Step::Kind::buttons;
        s.held = data[i + 2] & 7;
        break;
    }
    steps.push_back(s);
  }
  Step esc;  // the program's end
  esc.kind = Step::Kind::key;
  esc.key = *pcv::key_by_name("esc");
  esc.gap = 1;
  steps.push_back(esc);
  return steps;
}

// Feeds the steps as the window would, each at its poll or at the next block.
class User : public pcv::Frontend {
 public:
  User(const std::vector<Step>& steps, host::Recorder* r) : steps_(steps), input_(r) {}

  void attach(pcv::Machine& m) {
    m.set_frontend(this);
    schedule(m);
  }
  void frame(pcv::Machine&) override {}
  void input_poll(pcv::Machine& m) override {
    if (input_.empty() && next_ < steps_.size() && m.input_polls() >= due_) take(m);
    input_.deliver(m, {m.input_polls(), false});
    m.set_poll_alarm(input_.empty() ? due_ : m.input_polls() + 1);
  }
  bool wait_input(pcv::Machine& m, int) override {
    // A program waiting for a key gets the next input at once, as from a user at the
    // window.
    if (input_.empty() && next_ < steps_.size()) take(m);
    input_.deliver(m, {m.input_polls(), true});
    m.set_poll_alarm(input_.empty() ? due_ : m.input_polls() + 1);
    return next_ < steps_.size() || !input_.empty() || !m.keyboard.empty();
  }

 private:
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
  size_t next_ = 0;
  uint64_t due_ = 0;
  host::HostInput input_;
};

pc::Regs int33(uint16_t ax, uint16_t bx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  pc::int86(0x33, r, r);
  return r;
}

// Tests for a key and blocks for one, then draws one byte per poll until the next key,
// marking where each left press was: what it leaves depends on the poll of each input.
int sketch() {
  pc::Regs r;
  r.ax = 0x12;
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
      pc::pokeb(0xA000, static_cast<uint16_t>(n++ % 38400), static_cast<uint8_t>(c));
      const pc::Regs p = int33(5, 0);
      if (p.bx != 0) pc::pokeb(0xA000, static_cast<uint16_t>(p.dx * 80 + p.cx / 8), 0xFF);
    }
  }
}

struct Outcome {
  int status = -1;
  std::vector<uint8_t> vram;
  std::string transcript;
  uint64_t polls = 0;  // input polls when it ended
};

template <class Attach>
Outcome run(Attach attach) {
  pcv::Machine m{pcv::Config{}};
  attach(m);
  pcv::install(&m);
  Outcome o;
  try {
    o.status = sketch();
  } catch (const pcv::ProgramExit& e) {
    o.status = e.status;
  } catch (const pcv::InputExhausted&) {
    o.status = -3;
  }
  pcv::install(nullptr);
  m.set_frontend(nullptr);
  o.vram = host::vram_bytes(m);
  o.transcript = m.console.transcript();
  o.polls = m.input_polls();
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

const std::string& record_path() {
  static const std::string path = [] {
    std::string p = "/tmp/mapx-fuzz-record-" + std::to_string(getpid()) + ".txt";
    std::atexit([] { std::remove(record_path().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Step> steps = steps_from(data, size);
  Outcome live;
  {
    host::Recorder recorder(record_path(), pcv::Config{});  // the machine run() builds
    User user(steps, &recorder);
    live = run([&](pcv::Machine& m) { user.attach(m); });
    recorder.finish(live.polls, false);
  }
  const std::string record = read_all(record_path());
  if (live.status != 0) fault("the live run did not end at its Esc", record);
  host::Script script;
  try {
    script = host::load_script(record_path());
  } catch (const host::ScriptError& e) {
    fault(std::string("the record does not parse: ") + e.what(), record);
  }
  host::HeadlessFrontend replay(std::move(script));
  const Outcome again = run([&](pcv::Machine& m) { replay.attach(m); });
  if (again.status != 0) fault("the replay did not end at its Esc", record);
  if (again.transcript != live.transcript)
    fault("console text differs: live '" + live.transcript + "', replay '" + again.transcript + "'",
          record);
  if (again.vram != live.vram) fault("video memory differs", record);
  if (!replay.used_up()) fault("the replay ended before its record", record);
  return 0;
}
