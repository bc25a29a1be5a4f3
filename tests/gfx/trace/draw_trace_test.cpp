// The EGA/VGA bus traffic of each drawing call, replacing and XORing, against the
// sequences the controller routines, the spans, the stepper and the block transfers
// publish: every register write with its value and order, the latch read before each
// planar write, and nothing at all for what is clipped away.
#include <array>
#include <functional>

#include "../draw_fixture.h"
#include "gfx/box.h"
#include "gfx/gfx.h"
#include "gfx/hw/blocks.h"
#include "trace_fixture.h"

namespace {

using gfx::_gfx;
using tracetest::Seq;

struct Ctx {
  unsigned w;  // bytes per row
  int height;
  bool x;      // XOR drawing
  int cw(int colour) const { return x ? colour | 0x2000 : colour; }  // colour word
};

struct TraceCase {
  const char* name;
  std::function<void(const Ctx&)> draw;
  std::function<void(Seq&, const Ctx&)> expect;
  // The block writer wants write mode 0 with its function set by the caller, who also
  // restores the adapter afterwards.
  bool caller_brackets = false;
};

constexpr int kInk = 9;  // sixteen-colour map: index 9 is pixel value 9

const TraceCase kCases[] = {
    {"pset", [](const Ctx& c) { gfx::pset(100, 10, c.cw(kInk)); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x).gc(8, 0x08).latched(10 * c.w + 12, kInk).clean_up();
     }},
    // The bracket is made even for a point outside the viewport.
    {"pset_outside", [](const Ctx& c) { gfx::pset(100, c.height, c.cw(kInk)); },
     [](Seq& s, const Ctx& c) { s.begin(c.x).clean_up(); }},
    // The function follows each point's own colour.
    {"pset_replace_then_xor",
     [](const Ctx&) {
       gfx::pset(100, 10, kInk);
       gfx::pset(101, 10, kInk | 0x2000);
       gfx::pset(102, 10, kInk);
     },
     [](Seq& s, const Ctx& c) {
       const unsigned o = 10 * c.w + 12;
       s.begin(false).gc(8, 0x08).latched(o, kInk).clean_up();
       s.begin(true).gc(8, 0x04).latched(o, kInk).clean_up();
       s.begin(false).gc(8, 0x02).latched(o, kInk).clean_up();
     }},
    // Pixels (0,0) (1,1) (2,1) (3,2) (4,2): the stepper writes bit masks to 3CFh alone.
    {"line_x_major", [](const Ctx& c) { gfx::line(0, 0, 4, 2, c.cw(kInk), 0); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x).masked(0x80, 0, kInk).masked(0x40, c.w, kInk).masked(0x20, c.w, kInk);
       s.masked(0x10, 2 * c.w, kInk).masked(0x08, 2 * c.w, kInk).clean_up();
     }},
    // Given bottom end first, drawn from the top: (0,0) (1,1) (1,2) (2,3) (2,4).
    {"line_y_major", [](const Ctx& c) { gfx::line(2, 4, 0, 0, c.cw(kInk), 0); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x).masked(0x80, 0, kInk).masked(0x40, c.w, kInk).masked(0x40, 2 * c.w, kInk);
       s.masked(0x20, 3 * c.w, kInk).masked(0x20, 4 * c.w, kInk).clean_up();
     }},
    // A styled horizontal line goes through the stepper: pixels 0, 2, 4, 6 only.
    {"line_styled",
     [](const Ctx& c) { gfx::line(0, 5, 7, 5, c.cw(kInk) | 0x0400, 0, 0xAAAA); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x);
       for (unsigned bit : {0x80, 0x20, 0x08, 0x02}) s.masked(bit, 5 * c.w, kInk);
       s.clean_up();
     }},
    // The vertical span selects the bit mask itself; interrupts are off for the loop.
    {"line_vertical", [](const Ctx& c) { gfx::line(13, 2, 13, 6, c.cw(kInk), 0); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x).gc(8, 0x04).cli();
       for (unsigned y = 2; y <= 6; ++y) s.latched(y * c.w + 1, kInk);
       s.sti().clean_up();
     }},
    // x 3..28: first byte 1F, a full-mask byte through the edge path, one whole byte
    // (no read unless XOR needs the latches), last byte F8.
    {"line_horizontal", [](const Ctx& c) { gfx::line(3, 7, 28, 7, c.cw(kInk), 0); },
     [](Seq& s, const Ctx& c) {
       const unsigned o = 7 * c.w;
       s.begin(c.x).masked(0x1F, o, kInk).masked(0xFF, o + 1, kInk);
       if (c.x) s.latched(o + 2, kInk);
       else s.wr(o + 2, kInk);
       s.masked(0xF8, o + 3, kInk).clean_up();
     }},
    // From a byte boundary: the first byte under FF, then the block store; row by row.
    {"box_filled", [](const Ctx& c) { gfx::line(8, 1, 23, 2, c.cw(kInk), 1); },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x);
       for (unsigned y = 1; y <= 2; ++y) {
         s.masked(0xFF, y * c.w + 1, kInk);
         if (c.x) s.latched(y * c.w + 2, kInk);
         else s.wr(y * c.w + 2, kInk);
       }
       s.clean_up();
     }},
    // Narrower than a byte: each row through the stepper.
    {"box_narrow",
     [](const Ctx& c) {
       _gfx.xor_mode = c.x;
       gfx::gfx_fillbox(4, 4, 2, 3, kInk);
     },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x);
       for (unsigned y = 3; y <= 4; ++y)
         for (unsigned bit : {0x20, 0x10, 0x08}) s.masked(bit, y * c.w, kInk);
       s.clean_up();
     }},
    // Rejected calls leave the controller alone.
    {"clipped_away",
     [](const Ctx& c) {
       _gfx.xor_mode = c.x;
       gfx::gfx_fillbox(-10, -10, -5, -5, kInk);
       gfx::line(-10, -10, -5, -2, c.cw(kInk), 0);  // sloped
       gfx::line(-3, 0, -3, 5, c.cw(kInk), 0);      // vertical
       gfx::line(0, -3, 9, -3, c.cw(kInk), 0);      // horizontal
       gfx::line(0, -3, 9, -3, c.cw(kInk) | 0x0400, 0, 0xF0F0);  // styled
     },
     [](Seq&, const Ctx&) {}},
    // The zoom box's outline: two vertical edges, then top and bottom between them, each
    // segment bracketed on its own.
    {"outline", [](const Ctx& c) { gfx::line(2, 1, 12, 4, c.cw(7), 2); },
     [](Seq& s, const Ctx& c) {
       for (auto [bit, byte] : {std::array<unsigned, 2>{0x20, 0}, {0x08, 1}}) {
         s.begin(c.x).gc(8, bit).cli();
         for (unsigned y = 1; y <= 4; ++y) s.latched(y * c.w + byte, 7);
         s.sti().clean_up();
       }
       for (unsigned y : {1u, 4u}) s.begin(c.x).masked(0x1F, y * c.w, 7).masked(0xF0, y * c.w + 1, 7).clean_up();
     }},
    // The whole viewport: per row a first byte under FF, then whole bytes.
    {"clear",
     [](const Ctx& c) {
       _gfx.xor_mode = c.x;
       gfx::_gfx_cls(_gfx.view, 5);
     },
     [](Seq& s, const Ctx& c) {
       s.begin(c.x);
       for (unsigned y = 0; y < static_cast<unsigned>(c.height); ++y) {
         s.masked(0xFF, y * c.w, 5);
         for (unsigned b = 1; b < c.w; ++b) {
           if (c.x) s.latched(y * c.w + b, 5);
           else s.wr(y * c.w + b, 5);
         }
       }
       s.clean_up();
     }},
    // Two bytes of each plane from the byte of (16, 3), through read map select.
    {"get_screen_line",
     [](const Ctx&) {
       uint8_t buf[8];
       gfx::_get_screen_line(16, 3, buf, 8);
     },
     [](Seq& s, const Ctx& c) {
       s.clean_up().out(0x3CE, 4);
       for (unsigned p = 0; p < 4; ++p) s.mask(p).rd(3 * c.w + 2).rd(3 * c.w + 3);
     }},
    // Three bytes per plane, plane stride 3: first byte under its mask, the middle one
    // under FF (read first unless the function is put), the last under its mask.
    {"put_screen_line",
     [](const Ctx& c) {
       const uint8_t buf[12] = {0x10, 0x11, 0x12, 0x20, 0x21, 0x22,
                                0x30, 0x31, 0x32, 0x40, 0x41, 0x42};
       gfx::_put_screen_line(9, 3, buf, 12, 3, c.x ? 3 : 0, 0x7F, 0xC0);
     },
     [](Seq& s, const Ctx& c) {
       const unsigned o = 3 * c.w + 1;
       for (unsigned p = 0; p < 4; ++p) {
         const unsigned src = 0x10 * (p + 1);
         s.sq(2, 0x11u << p).gc(8, 0x7F).latched(o, src).mask(0xFF);
         if (c.x) s.latched(o + 1, src + 1);
         else s.wr(o + 1, src + 1);
         s.mask(0xC0).latched(o + 2, src + 2);
       }
     },
     true},
};

struct Param {
  gfxtest::ModeCase mode;
  bool x;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.mode.name << (p.x ? " xor" : " replace"); }

class DrawTrace : public gfxtest::DrawFixture, public ::testing::WithParamInterface<Param> {};

TEST_P(DrawTrace, BusTrafficOfEachCall) {
  const Param& p = GetParam();
  enter(p.mode);
  const Ctx ctx{static_cast<unsigned>(p.mode.width / 8), p.mode.height, p.x};
  for (const TraceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Seq want;
    c.expect(want, ctx);
    if (c.caller_brackets) {
      gfx::_set_w0_ega_mode();
      if (p.x) gfx::_set_ega_modify_type(8 | 3);  // XOR, write mode kept
    }
    tracetest::expect_trace(tracetest::record([&] { c.draw(ctx); }), want.t);
    if (c.caller_brackets) gfx::_clean_up_ega();
    expect_ega_clean(c.name);
    _gfx.xor_mode = 0;
  }
}

std::vector<Param> params() {
  std::vector<Param> out;
  for (const gfxtest::ModeCase& m : gfxtest::kModes)
    if (m.mem == gfxtest::Mem::planar)
      for (bool x : {false, true}) out.push_back({m, x});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Planar, DrawTrace, ::testing::ValuesIn(params()),
                         [](const ::testing::TestParamInfo<Param>& i) {
                           return std::string(i.param.mode.name) + (i.param.x ? "_xor" : "_replace");
                         });

}  // namespace
