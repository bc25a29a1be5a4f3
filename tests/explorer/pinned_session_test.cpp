// Long plotting sessions of the whole program on each adapter it draws on: the three
// maps, clicks, a zoom in and a zoom out (XOR boxes, clears), back to the menu and out.
// The video memory after each phase, the machine's digest at the end (every register,
// latches, BIOS data, mouse driver, poll counts; a section per card) and the transcript
// were recorded before the virtual PC's fast paths were last reworked; they must stay
// exactly as they were. A change meant to change them (a new map changes every menu, and
// with it the transcript and the text screen the machine ends on) re-pins them from
// `scripts/print-pins.sh`, which prints kSessions and kTranscript as the code now makes
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "explorer_fixture.h"
#include "support/pins.h"
#include "virtual/machine_digest.h"

namespace {

using explorertest::ExplorerFixture;

// What each of a case's video memory pins holds: the memory after that phase.
constexpr int kPhases = 5;
const char* const kPhaseNames[kPhases] = {"the Henon attractor and a click", "the zoom in",
                                          "the zoom out", "the KAM torus and a click",
                                          "the Gingerbreadman"};

struct SessionCase {
  const char* name;
  pcv::Adapter adapter;
  int width, height;
  uint64_t vram[kPhases];         // the video memory after each phase, as kPhaseNames
  virtualtest::Sections machine;  // the machine at the end, card by card and its board
};

// The console transcript of the whole session, every menu and prompt, the same on every
// adapter.
constexpr uint64_t kTranscript = 0x07540776CAE46F88ull;

// A case's pins as kSessions writes them (the lines after its name and size), with the
// digests the run saw.
std::string pins_text(const uint64_t (&vram)[kPhases], const virtualtest::Sections& machine) {
  std::string out = "     {";
  for (int i = 0; i < kPhases; ++i)
    out += testsupport::pin_text(vram[i]) + (i == kPhases - 1 ? "},\n" : i == 2 ? ",\n      " : ", ");
  return out + "     " + virtualtest::sections_text(machine) + "},\n";
}

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class PinnedSession : public ExplorerFixture, public ::testing::WithParamInterface<SessionCase> {};

uint64_t file_digest(const std::string& path) {
  virtualtest::Digest d;
  for (uint8_t b : explorertest::read_bytes(path)) d.byte(b);
  return d.value();
}

TEST_P(PinnedSession, VideoMemoryAndRegistersStayAsRecorded) {
  const SessionCase& c = GetParam();
  boot(c.adapter);
  const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  const int cx = c.width / 2, cy = c.height / 2;
  // The zoom box around the attractor's fixed point (0.6314, 0.1894) in the first view.
  const int fx = static_cast<int>((0.6314 + 1.5) / 3.0 * c.width);
  const int fy = static_cast<int>((0.7 - 0.1894) / 1.4 * c.height);
  std::vector<std::string> dumps;
  for (int i = 0; i < kPhases; ++i) dumps.push_back(temp_file("phase" + std::to_string(i) + ".vram"));
  const std::string script =
      "key 3\ntype\ntype\nkey Space\nwait 300000\nclick " + at(cx / 3, cy / 2) +
      "\nwait 200000\nvram " + dumps[0] +
      "\nkey z\nwait 10\nclick " + at(fx, fy) + "\nwait 10\nmouse " + at(fx + 30, fy + 40) +
      "\nwait 10\nmouse " + at(fx + 40, fy + 20) + "\nwait 10\nclick " + at(fx + 40, fy + 20) +
      "\nwait 200000\nvram " + dumps[1] +
      "\nkey o\nwait 10\nclick " + at(cx, cy) + "\nwait 10\nmouse " + at(cx - 50, cy - 25) +
      "\nwait 10\nclick " + at(cx - 50, cy - 25) + "\nwait 200000\nvram " + dumps[2] +
      "\nkey Esc\nkey 2\ntype\nkey Space\nwait 200000\nclick " + at(cx + 5, cy + 7) +
      "\nwait 100000\nvram " + dumps[3] + "\nkey Esc\nkey 1\nkey Space\nwait 20000\nvram " + dumps[4] +
      "\nkey Esc\nkey Esc\n";
  EXPECT_EQ(run(script, explorer::main), 0);
  uint64_t vram[kPhases];
  for (int i = 0; i < kPhases; ++i) {
    vram[i] = file_digest(dumps[i]);
    EXPECT_EQ(testsupport::Pin{vram[i]}, testsupport::Pin{c.vram[i]})
        << "the video memory after " << kPhaseNames[i] << " (vram[" << i << "])";
  }
  const virtualtest::Sections machine = virtualtest::machine_sections(m());
  EXPECT_EQ(machine, c.machine) << "the machine at the end";
  virtualtest::Digest text;
  text.text(transcript());
  EXPECT_EQ(testsupport::Pin{text.value()}, testsupport::Pin{kTranscript}) << "the transcript (kTranscript)";
  testsupport::print_pins("// tests/explorer/pinned_session_test.cpp, kSessions, the pins of \"" +
                          std::string(c.name) + "\":\n" + pins_text(vram, machine) +
                          "// and kTranscript, from the same run:\nconstexpr uint64_t kTranscript = " +
                          testsupport::pin_text(text.value()) + ";\n");
}

const SessionCase kSessions[] = {
    {"vga", pcv::Adapter::vga, 640, 480,
     {0x65529331A44A6409ull, 0xC95A98126D8D2125ull, 0xD4871BBE64CC888Dull,
      0xD007E0E5D058EE1Dull, 0xAB5B7E2064E0A8A5ull},
     {{"ega", 0x87F5ED4DA4CBF888ull}, {"board", 0xDEFAB64F99F27DA6ull}}},
    {"ega", pcv::Adapter::ega_enhanced, 640, 350,
     {0x24C1F915606D40D9ull, 0x67212DBA28A37FC9ull, 0xEE7756FC40AD4995ull,
      0x9934481610E60475ull, 0xDEE34917E4CC50A5ull},
     {{"ega", 0x591C875C0C6E259Eull}, {"board", 0xA7831C0D3E77F9A8ull}}},
    {"cga", pcv::Adapter::cga, 320, 200,
     {0xB39FADD4A2E78A29ull, 0x53D7744857A2AFA2ull, 0x41CB91C69BC668F3ull,
      0xF4FDFD5618D5A390ull, 0x0942F60BC847BCC5ull},
     {{"cga", 0xCF81D11429F9707Bull}, {"board", 0x7CAD19AA178F4C3Eull}}},
    {"hercules", pcv::Adapter::hercules, 720, 348,
     {0xB42BA9E60BD68477ull, 0xD48741D5DC310674ull, 0x0A8204653A75E235ull,
      0xD31DCC5218592462ull, 0xD3151BD78EBCF4B5ull},
     {{"mono", 0x5D357CB3180976E0ull}, {"board", 0x236B2A753EEE1EF1ull}}},
};
INSTANTIATE_TEST_SUITE_P(Explorer, PinnedSession, ::testing::ValuesIn(kSessions),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
