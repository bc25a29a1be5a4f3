// The differential drawing check: the records DRAWCHK.COM left in DOSBox (on the
// machine types vgaonly, ega, cga and hercules) against the same cases run here on the
// virtual PC with the matching adapter, byte for byte. scripts/test-dos.sh runs DOSBox
// and points MAPX_DOSBOX_RUNS at its results; without them only the virtual side runs.
//
// Every difference is a fault of ours unless it is listed in kExcused below with the
// DOSBox fault that causes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/virtual/machine/machine.h"
#include "tests/dos/draw_cases.h"

namespace {

struct Record {
  int planes = 0;
  std::vector<uint8_t> memory, state;
};
using Records = std::map<std::string, Record>;

// ---- What DOSBox does differently, and why -------------------------------------------

enum class Part { memory, state };

struct Excuse {
  const char* machine;
  const char* record;
  Part part;
  const char* reason;
};

// DOSBox's teletype (INT 10h AH=0Eh) expands a TAB into spaces up to the next multiple of
// eight columns, as DOS's console output does; the BIOS itself handles only BEL, BS, LF
// and CR and writes every other code, 09h included, as a character. Minimal case: the
// record text/tab, one TAB at the start of a row.
constexpr const char* kTabReason =
    "DOSBox's BIOS teletype expands TAB to spaces; the BIOS writes character 09h";
// DOSBox's BIOS keeps its own record of the video mode and does not read 0449h. The
// library's Hercules graphics mode puts 6 there, so that the BIOS draws mode-6 glyphs
// (into the card's second page, at B800h), as the PC BIOS does, which dispatches on
// 0449h; DOSBox's teletype still writes a text cell (character and attribute) at
// B000h:0000h. Minimal case: the record herc/teletype-one, one character.
constexpr const char* kHercReason =
    "DOSBox's BIOS ignores the mode in 0449h: a text cell at B000h instead of a mode-6 "
    "glyph at B800h";
const Excuse kExcused[] = {
    {"hercules", "herc/teletype-one", Part::memory, kHercReason},
    {"vgaonly", "text/tab", Part::memory, kTabReason},
    {"vgaonly", "text/tab", Part::state, kTabReason},
    {"ega", "text/tab", Part::memory, kTabReason},
    {"ega", "text/tab", Part::state, kTabReason},
    {"cga", "text/tab", Part::memory, kTabReason},
    {"cga", "text/tab", Part::state, kTabReason},
    {"hercules", "text/tab", Part::memory, kTabReason},
    {"hercules", "text/tab", Part::state, kTabReason},
};

const Excuse* excuse_for(const std::string& machine, const std::string& record, Part part) {
  for (const Excuse& e : kExcused)
    if (machine == e.machine && record == e.record && part == e.part)
      return &e;
  return nullptr;
}

// ---- Records -------------------------------------------------------------------------

bool parse(const std::vector<uint8_t>& d, Records* out, std::vector<std::string>* order) {
  size_t i = 0;
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(d[at] | d[at + 1] << 8); };
  while (i < d.size()) {
    const auto* start = reinterpret_cast<const char*>(d.data() + i);
    const size_t name_len = strnlen(start, d.size() - i);
    if (i + name_len + 1 + 1 + 4 > d.size()) return false;
    std::string name(start, name_len);
    i += name_len + 1;
    Record r;
    r.planes = d[i++];
    const uint32_t mem = u16(i) | u16(i + 2) << 16;
    i += 4;
    if (i + mem + 2 > d.size()) return false;
    r.memory.assign(d.begin() + static_cast<ptrdiff_t>(i), d.begin() + static_cast<ptrdiff_t>(i + mem));
    i += mem;
    const uint32_t st = u16(i);
    i += 2;
    if (i + st > d.size()) return false;
    r.state.assign(d.begin() + static_cast<ptrdiff_t>(i), d.begin() + static_cast<ptrdiff_t>(i + st));
    i += st;
    order->push_back(name);
    (*out)[name] = std::move(r);
  }
  return true;
}

void append(void* context, const void* data, uint16_t size) {
  auto* v = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  v->insert(v->end(), p, p + size);
}

struct MachineType {
  const char* dosbox;  // DOSBox's machine type
  pcv::Adapter adapter;
  uint16_t card_type;  // what detection must find on both
  int records;
};

void PrintTo(const MachineType& m, std::ostream* os) { *os << m.dosbox; }

// The virtual side: the same cases on a fresh machine. DOSBox's console always has its
// ANSI driver, so the virtual PC gets one too.
std::vector<uint8_t> run_virtual(pcv::Adapter adapter) {
  gfx::_reset_library_state();
  gfx::$$xy_to_ram = gfx::$clip_xy_to_ram;
  pcv::Config config;
  config.adapter = adapter;
  config.ansi = true;
  auto machine = std::make_unique<pcv::Machine>(config);
  pcv::install(machine.get());
  std::vector<uint8_t> bytes;
  drawcheck::run_all({append, &bytes});
  pcv::install(nullptr);
  gfx::_reset_library_state();
  return bytes;
}

// The state bytes by status number, for the report.
std::string state_field_name(size_t offset) {
  size_t at = 0;
  for (int number = 1; number <= 52; ++number) {
    const bool dbl = number == 36 || number == 37 || number == 46 || number == 47;
    const size_t size = dbl ? 8 : 2;
    if (offset < at + size) return "status " + std::to_string(number);
    at += size;
  }
  if (offset < at + 2) return "last screen mode";
  const char* bda[] = {"BIOS 0449h", "BIOS 044Ah", "BIOS 044Bh", "BIOS 0450h", "BIOS 0451h"};
  const size_t k = offset - at - 2;
  return k < 5 ? bda[k] : "byte " + std::to_string(offset);
}

// Empty when equal; else what differs, for the failure message.
std::string difference(const std::vector<uint8_t>& dosbox, const std::vector<uint8_t>& ours,
                       Part part, size_t plane_bytes) {
  std::ostringstream s;
  if (dosbox.size() != ours.size()) {
    s << "sizes " << dosbox.size() << " (DOSBox) and " << ours.size() << " (virtual PC)";
    return s.str();
  }
  size_t count = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    if (dosbox[i] == ours[i]) continue;
    if (count++ < 8) {
      if (part == Part::state) s << "\n    " << state_field_name(i);
      else if (plane_bytes != 0) s << "\n    plane (or page) " << i / plane_bytes << " offset " << i % plane_bytes;
      else s << "\n    offset " << i;
      s << ": DOSBox " << std::hex << int{dosbox[i]} << ", virtual PC " << int{ours[i]} << std::dec;
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " bytes differ" + s.str();
}

class DosBoxDrawing : public ::testing::TestWithParam<MachineType> {};

// Detection, and the set of records, on the virtual adapter alone: what the DOSBox
// runs are held against.
TEST_P(DosBoxDrawing, VirtualRunDetectsTheCardAndWritesEveryRecord) {
  const MachineType& m = GetParam();
  Records records;
  std::vector<std::string> order;
  ASSERT_TRUE(parse(run_virtual(m.adapter), &records, &order));
  EXPECT_EQ(static_cast<int>(order.size()), m.records);
  ASSERT_TRUE(records.count("detect"));
  const Record& d = records["detect"];
  ASSERT_EQ(d.state.size(), 4u);
  EXPECT_EQ(d.state[0] | d.state[1] << 8, m.card_type);
  EXPECT_EQ(d.state[2] | d.state[3] << 8, 1) << "the ANSI driver was not found";
  for (const std::string& name : order) {
    if (name.find('/') != std::string::npos && name.rfind("info/", 0) != 0) {
      EXPECT_FALSE(records[name].memory.empty()) << name;
    }
  }
}

TEST_P(DosBoxDrawing, DosBoxLeavesTheSameVideoMemoryAndState) {
  const MachineType& m = GetParam();
  const char* runs = std::getenv("MAPX_DOSBOX_RUNS");
  if (runs == nullptr || *runs == '\0')
    GTEST_SKIP() << "no DOSBox results (scripts/test-dos.sh runs DOSBox and sets MAPX_DOSBOX_RUNS)";
  const std::string path = std::string(runs) + "/" + m.dosbox + "/DRAWCHK.OUT";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path;
  const std::vector<uint8_t> dosbox_bytes((std::istreambuf_iterator<char>(in)), {});

  Records dosbox, ours;
  std::vector<std::string> dosbox_order, our_order;
  ASSERT_TRUE(parse(dosbox_bytes, &dosbox, &dosbox_order)) << path << " is cut short";
  ASSERT_TRUE(parse(run_virtual(m.adapter), &ours, &our_order));
  ASSERT_EQ(dosbox_order, our_order) << "the two runs wrote different records";

  // Detection first: with another card found, nothing after it is comparable.
  ASSERT_EQ(dosbox["detect"].state, ours["detect"].state)
      << "detection differs; the probes answered (1A00h AL BL BH, 12h BH BL CH CL, 0487h, "
         "3D4h, 3B4h, 3BAh, 0449h): DOSBox "
      << testing::PrintToString(dosbox["info/probes"].state) << ", virtual PC "
      << testing::PrintToString(ours["info/probes"].state);

  std::vector<const Excuse*> used;
  for (const std::string& name : our_order) {
    if (name == "detect" || name.rfind("info/", 0) == 0) continue;  // "numbers" is compared
    const Record& a = dosbox[name];
    const Record& b = ours[name];
    const size_t plane = b.planes > 1 ? b.memory.size() / static_cast<size_t>(b.planes) : 0;
    for (Part part : {Part::memory, Part::state}) {
      const std::string diff = part == Part::memory ? difference(a.memory, b.memory, part, plane)
                                                    : difference(a.state, b.state, part, 0);
      if (diff.empty()) continue;
      const char* what = part == Part::memory ? "video memory" : "state";
      if (const Excuse* e = excuse_for(m.dosbox, name, part)) {
        used.push_back(e);
        std::cout << "[ excused  ] " << m.dosbox << " " << name << " " << what << ": " << e->reason << "\n";
        continue;
      }
      ADD_FAILURE() << m.dosbox << " " << name << ": " << what << ": " << diff;
    }
  }
  // An excuse that no longer matches anything is stale: the fault went away.
  for (const Excuse& e : kExcused) {
    if (m.dosbox != std::string(e.machine)) continue;
    bool found = false;
    for (const Excuse* u : used) found |= u == &e;
    EXPECT_TRUE(found) << "stale excuse: " << e.machine << " " << e.record;
  }
}

INSTANTIATE_TEST_SUITE_P(
    MachineTypes, DosBoxDrawing,
    ::testing::Values(MachineType{"vgaonly", pcv::Adapter::vga, 0x0808, 101},
                      MachineType{"ega", pcv::Adapter::ega_enhanced, 0x0404, 75},
                      MachineType{"cga", pcv::Adapter::cga, 0x0202, 36},
                      MachineType{"hercules", pcv::Adapter::hercules, 0x1001, 22}),
    [](const ::testing::TestParamInfo<MachineType>& i) { return std::string(i.param.dosbox); });

}  // namespace
