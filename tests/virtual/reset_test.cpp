// Machine::reset: a used machine, reset to a configuration, is what a fresh machine of
// that configuration is, to everything a program can see, and runs a program to the
// same end; a configuration it cannot build leaves it as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"
#include "virtual/machine_digest.h"

namespace {

// Everything observable, for comparing two machines.
struct Seen {
  virtualtest::Sections sections;
  std::string transcript;
  bool keys_queued;
  uint32_t frames;
  uint64_t epoch;
  bool has_frontend;
  pcv::Adapter adapter;
  bool mouse, ansi;
  bool operator==(const Seen&) const = default;
};

Seen seen(const pcv::Machine& m) {
  return {virtualtest::machine_sections(m), m.console.transcript(), !m.keyboard.empty(), m.frame_count(),
          m.video_epoch(), m.frontend() != nullptr, m.config().adapter, m.config().mouse, m.config().ansi};
}

// A frontend that takes nothing in: only so that the machine has one to drop.
class Idle : public pcv::Frontend {
 public:
  void frame(pcv::Machine&) override {}
  bool wait_input(pcv::Machine&, int) override { return false; }
};

// A short program through the PC interface that touches every part a reset must put
// back: a graphics mode, video memory, the console, the key queue, the mouse, polls.
void busy_program(pcv::Machine& m, uint8_t mode) {
  pcv::install(&m);
  pc::Regs r;
  r.ax = mode;
  pc::int86(0x10, r, r);
  for (uint16_t off = 0; off < 4000; off = static_cast<uint16_t>(off + 13))
    pc::pokeb(0xB800, off, static_cast<uint8_t>(off));
  for (uint32_t a = 0xA0000; a < 0xA4000; a += 11) m.write_phys(a, static_cast<uint8_t>(a));
  pc::con_printf("state %d\r\n", mode);
  m.keyboard.push({0x1E, 'a'});
  for (int i = 0; i < 300; ++i) pc::con_kbhit();
  r = {};
  r.ax = 4;  // the mouse to (100, 50)
  r.cx = 100;
  r.dx = 50;
  pc::int86(0x33, r, r);
  r = {};
  r.ax = 1;  // shown
  pc::int86(0x33, r, r);
  pcv::install(nullptr);
}

pcv::Config config_of(pcv::Adapter adapter, bool mouse, bool ansi) {
  pcv::Config c;
  c.adapter = adapter;
  c.mouse = mouse;
  c.ansi = ansi;
  return c;
}

class MachineReset : public testing::TestWithParam<pcv::AdapterInfo> {};

// Used on another adapter, with a frontend, then reset: a fresh machine's state.
TEST_P(MachineReset, IsAFreshMachine) {
  const pcv::Config wanted = config_of(GetParam().adapter, true, false);
  pcv::Machine fresh(wanted);
  for (const pcv::AdapterInfo& before : pcv::kAdapters) {
    SCOPED_TRACE(std::string("used as ") + before.name);
    pcv::Machine m(config_of(before.adapter, false, true));
    Idle idle;
    m.set_frontend(&idle);
    busy_program(m, 4);
    ASSERT_NE(seen(m), seen(fresh));
    m.reset(wanted);
    EXPECT_EQ(seen(m), seen(fresh));
  }
}

// The same program on a reset machine and on a fresh one ends the same, also where a
// reset to its own configuration follows a run.
TEST_P(MachineReset, RunsAProgramAsAFreshMachineDoes) {
  const pcv::Config config = config_of(GetParam().adapter, true, true);
  pcv::Machine fresh(config);
  busy_program(fresh, 0x12);
  auto used = std::make_unique<pcv::Machine>(config_of(pcv::Adapter::hercules, true, false));
  busy_program(*used, 7);
  used->reset(config);
  busy_program(*used, 0x12);
  EXPECT_EQ(seen(*used), seen(fresh));
  used->reset();
  busy_program(*used, 0x12);
  EXPECT_EQ(seen(*used), seen(fresh));
}

// Named as the option names the adapter, with letters and digits only.
std::string test_name(const testing::TestParamInfo<pcv::AdapterInfo>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Adapters, MachineReset, testing::ValuesIn(pcv::kAdapters), test_name);

// A configuration that cannot be built (a user size too large, fonts that are not
// there) throws as construction does, and the machine stays as it was.
TEST(MachineResetRefused, LeavesTheMachineAsItWas) {
  pcv::Machine m(config_of(pcv::Adapter::vga, true, false));
  busy_program(m, 0x12);
  const Seen before = seen(m);
  pcv::Config too_large = m.config();
  too_large.user_width = 4000;
  too_large.user_height = 4000;
  pcv::Config no_fonts = m.config();
  no_fonts.font_dir = "/nonexistent/fonts";
  for (const pcv::Config& bad : {too_large, no_fonts}) {
    EXPECT_THROW(m.reset(bad), std::runtime_error);
    EXPECT_EQ(seen(m), before);
  }
}

}  // namespace
