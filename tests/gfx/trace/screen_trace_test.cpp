// Mode sets and adapter detection seen at the BIOS: the mode numbers handed to INT 10h
// on the way back to text, and detection against BIOS answers of the test's making, so
// that every fall-through path is taken.
#include <optional>
#include <string>
#include <vector>

#include "../gfx_fixture.h"
#include "gfx/gfx.h"
#include "trace_fixture.h"

namespace {

using gfx::_gfx;
using tracetest::Tokens;

class ScreenTrace : public gfxtest::GfxFixture {
 protected:
  void TearDown() override {
    pctrace::g_recorder.answer = nullptr;
    GfxFixture::TearDown();
  }
  // The BIOS modes set (INT 10h, AH = 0) while `body` runs.
  template <class F>
  static Tokens mode_sets(F&& body) {
    Tokens all = tracetest::record(body), sets;
    for (const std::string& t : all)
      if (t.rfind("int10:00", 0) == 0) sets.push_back(t.substr(6));
    return sets;
  }
};

TEST_F(ScreenTrace, TextModeAfterAFourColourModeGoesThroughMode6) {
  struct Case {
    pcv::Adapter adapter;
    std::vector<int> before;  // screen arguments before screen(0)
    Tokens sets;              // BIOS modes screen(0) sets, in order
  } cases[] = {
      {pcv::Adapter::cga, {1}, {"0006", "0003"}},
      {pcv::Adapter::cga, {0x8004}, {"0006", "0003"}},
      {pcv::Adapter::ega, {1}, {"0006", "0003"}},
      {pcv::Adapter::ega_mono, {1}, {"0006", "0007"}},
      {pcv::Adapter::vga, {1, 1}, {"0006", "0003"}},
      {pcv::Adapter::vga_mono, {1}, {"0006", "0007"}},
      {pcv::Adapter::vga, {2}, {"0003"}},
      {pcv::Adapter::vga, {1, 4}, {"0003"}},
      {pcv::Adapter::ega_mono, {3}, {"0007"}},
      {pcv::Adapter::hercules, {1}, {"0007"}},  // screen mode 2 on a Hercules card
      {pcv::Adapter::vga, {}, {}},              // started in text mode 3: nothing to set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pcv::adapter_name(c.adapter)) + " after " +
                 std::to_string(c.before.empty() ? -1 : c.before.back()));
    reset();
    boot(c.adapter);
    for (int mode : c.before) ASSERT_EQ(gfx::screen(mode), 1);
    EXPECT_EQ(mode_sets([] { EXPECT_EQ(gfx::screen(0), 1); }), c.sets);
  }
}

// Detection with the display combination and the EGA information answered by the test,
// on a machine whose 6845s and Hercules status port answer the later probes.
TEST_F(ScreenTrace, DetectionFallThrough) {
  struct Ega {  // the EGA information answer
    uint8_t cl, bh, bl;
  };
  struct Case {
    const char* name;
    pcv::Adapter machine;
    std::optional<std::pair<uint8_t, uint8_t>> combination;  // AL, BL of 1A00h
    std::optional<Ega> ega;
    uint8_t bda87;  // EGA information byte
    uint16_t card_type;
  } cases[] = {
      {"vga mono answer", pcv::Adapter::cga, {{0x1A, 7}}, {}, 0, 0x0801},
      {"vga colour answer", pcv::Adapter::cga, {{0x1A, 8}}, {}, 0, 0x0808},
      {"1A00h not supported", pcv::Adapter::cga, {{0x00, 8}}, {}, 0, 0x0202},
      {"1A00h names a cga", pcv::Adapter::cga, {{0x1A, 2}}, {}, 0, 0x0202},
      {"1A00h names an ega", pcv::Adapter::cga, {{0x1A, 4}}, Ega{9, 0, 3}, 0, 0x0404},
      {"switches 5", pcv::Adapter::cga, {}, Ega{5, 0, 0}, 0, 0x0202},
      {"switches 6", pcv::Adapter::cga, {}, Ega{6, 0, 0}, 0, 0x0402},
      {"switches 7", pcv::Adapter::cga, {}, Ega{7, 1, 1}, 0, 0x0402},
      {"switches 8", pcv::Adapter::cga, {}, Ega{8, 0, 2}, 0, 0x0402},
      {"switches 9", pcv::Adapter::cga, {}, Ega{9, 0, 3}, 0, 0x0404},
      {"switches 10", pcv::Adapter::cga, {}, Ega{10, 1, 0}, 0, 0x0401},
      {"switches 11", pcv::Adapter::cga, {}, Ega{11, 1, 0}, 0, 0x0401},
      {"switches 12", pcv::Adapter::cga, {}, Ega{12, 1, 0}, 0, 0x0401},
      {"switches 13", pcv::Adapter::cga, {}, Ega{13, 1, 0}, 0, 0x0202},
      {"bh 2", pcv::Adapter::cga, {}, Ega{6, 2, 0}, 0, 0x0202},
      {"bl 4", pcv::Adapter::cga, {}, Ega{6, 0, 4}, 0, 0x0202},
      {"ega inactive", pcv::Adapter::cga, {}, Ega{9, 0, 3}, 0x08, 0x0202},
      {"other bda87 bits", pcv::Adapter::cga, {}, Ega{9, 0, 3}, 0xF7, 0x0404},
      {"no ega answer", pcv::Adapter::cga, {}, {}, 0, 0x0202},
      {"mono ega and hercules", pcv::Adapter::hercules, {}, Ega{10, 1, 0}, 0, 0x1401},
      {"enhanced ega beside hercules", pcv::Adapter::hercules, {}, Ega{9, 0, 3}, 0, 0x0404},
      {"inactive ega, hercules", pcv::Adapter::hercules, {}, Ega{10, 1, 0}, 0x08, 0x1001},
      {"mono ega beside an mda", pcv::Adapter::mda, {}, Ega{11, 1, 3}, 0, 0x0401},
      {"inactive ega, mda", pcv::Adapter::mda, {}, Ega{11, 1, 3}, 0x08, 0x0101},
      {"inactive ega alone", pcv::Adapter::none, {}, Ega{9, 0, 3}, 0x08, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    boot(c.machine);
    m().set_bda(0x87, c.bda87);
    pctrace::g_recorder.answer = [&c](uint8_t n, pc::Regs& r) {
      if (n != 0x10) return false;
      if (r.ax == 0x1A00 && c.combination) {
        r.al() = c.combination->first;
        r.bl() = c.combination->second;
        return true;
      }
      if (r.ah() == 0x12 && r.bl() == 0x10) {
        // Set beforehand so that a BIOS leaving them fails the checks.
        EXPECT_EQ(r.bh(), 0xFF);
        EXPECT_EQ(r.cx, 0x000F);
        if (!c.ega) return false;
        r.cx = c.ega->cl;
        r.bh() = c.ega->bh;
        r.bl() = c.ega->bl;
        return true;
      }
      return false;
    };
    _gfx.card_type = 0;
    gfx::_gfx_get_card_type();
    EXPECT_EQ(_gfx.card_type, c.card_type);
    pctrace::g_recorder.answer = nullptr;
  }
}

}  // namespace
