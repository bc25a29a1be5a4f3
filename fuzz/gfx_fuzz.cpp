// Random sequences of the graphics library's public calls on every adapter, with a
// checker behind the PC interface (fuzz/checked_pc_inline.h):
// - every store the library makes reaches memory that a present card decodes in the
//   mode in force, and stays inside the record's video segment where the library draws
//   into a mode that is not in force; a mode set stores only into the BIOS data area
//   and video memory;
// - a drawing call stores only into bytes that hold pixels of the viewport, and changes
//   no pixel outside it (the displayed frame before and after the call, compared where
//   the viewport is smaller than the screen).
// Clipping stays on throughout: without it the caller must keep points on the screen,
// which random points do not.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "gfx/box.h"
#include "gfx/float_view.h"
#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

// The checker runs before every store the library makes (a screen clear makes tens of
// thousands): its own branches are not what the inputs should explore, and tracing
// them for coverage took a third of the target's time.
#define MAPX_UNTRACED __attribute__((no_sanitize("coverage")))

namespace {

pcv::Machine* g_machine = nullptr;
std::string g_call;        // the call under way, for the report
bool g_mode_set = false;   // a screen call is under way: the BIOS data area is fair game
bool g_clipped = false;    // a drawing call under way, checked against the viewport
// Counts the stores and mode sets, the only ways a call changes what the screen shows
// (drawing calls write no other port than the sequencer's and graphics controller's,
// which steer stores, not the display): a frame rendered at one count shows the screen
// for as long as the count stays.
uint64_t g_display_changes = 0;

// The viewport and layout of the drawing call under way.
struct Layout {
  uint32_t base = 0;  // physical address of video_seg
  uint8_t method = 8;
  uint16_t bytes_per_row = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
} g_layout;

[[noreturn]] void fault(const std::string& why) {
  const gfx::GfxRecord& g = gfx::_gfx;
  std::fprintf(stderr,
               "%s: %s\n(video_mode %04X, ram_type %04X, video_seg %04X, bytes_per_row %u, "
               "screen %u x %u, viewport (%d, %d)-(%d, %d))\n",
               g_call.c_str(), why.c_str(), g.video_mode, g.ram_type, g.video_seg, g.bytes_per_row,
               g.view.pel_width, g.view.pel_height, g.view.view_x1, g.view.view_y1, g.view.view_x2,
               g.view.view_y2);
  std::abort();
}

MAPX_UNTRACED bool decoded(uint32_t a) {
  const pcv::Machine& m = *g_machine;
  return m.ega.maps(a) || m.mono.maps(a) || m.cga.maps(a);
}

// The library's graphics mode is the one the card shows. It is not in text mode (where
// points go to the four-colour layout at B800 whatever the display, as documented), nor
// after a mode set that the card does not have (a BIOS mode asked for by number, the
// Hercules mode 9 without a Hercules card, a four-colour mode on a monochrome display),
// nor where the card set the mode up with its memory elsewhere than the mode's segment
// (an EGA on a monochrome display keeps B000 for the two-colour mode at B800): the
// library sets its record up for the mode it asked for, as documented, and draws into
// memory that may answer nothing.
MAPX_UNTRACED bool mode_in_force() {
  const uint16_t mode = gfx::_gfx.video_mode;
  const pcv::Adapter a = g_machine->config().adapter;
  if (mode == 9) return a == pcv::Adapter::hercules || a == pcv::Adapter::ega_mono_hercules;
  return mode >= 4 && mode != 7 && g_machine->bda(0x49) == mode &&
         decoded(uint32_t{gfx::_gfx.video_seg} << 4);
}

// Such drawing at least stays inside the 64 KB of the record's video segment.
MAPX_UNTRACED bool in_video_segment(uint32_t a) { return a - (uint32_t{gfx::_gfx.video_seg} << 4) < 0x10000u; }

// Whether the byte at physical address a holds a pixel of the viewport, by the address
// method of the mode in force.
MAPX_UNTRACED bool holds_viewport_pixel(uint32_t a) {
  const Layout& l = g_layout;
  if (a < l.base || a - l.base >= 0x10000) return false;
  const uint32_t off = a - l.base;
  int y = 0, x0 = 0, width = 8;
  auto banked = [&](uint32_t banks, uint32_t row_bytes, int pixels) {
    const uint32_t bank = off >> 13, r = off & 0x1FFF;
    if (bank >= banks) return false;
    y = static_cast<int>(banks * (r / row_bytes) + bank);
    x0 = static_cast<int>(r % row_bytes) * pixels;
    width = pixels;
    return true;
  };
  switch (l.method) {
    case 0: if (!banked(2, 80, 4)) return false; break;
    case 2: if (!banked(2, 80, 8)) return false; break;
    case 6: if (!banked(4, 90, 8)) return false; break;
    case 4:
      if (l.bytes_per_row == 0) {  // a mode the library has no size for: every row at 0
        y = l.y1;
        x0 = static_cast<int>(off) * 8;
        break;
      }
      y = static_cast<int>(off / l.bytes_per_row);
      x0 = static_cast<int>(off % l.bytes_per_row) * 8;
      break;
    default: return false;
  }
  return y >= l.y1 && y <= l.y2 && x0 + width - 1 >= l.x1 && x0 <= l.x2;
}

}  // namespace

namespace pc_checked {

MAPX_UNTRACED void before_store(uint16_t seg, uint16_t off, uint16_t count) {
  ++g_display_changes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = pcv::Machine::phys(seg, static_cast<uint16_t>(off + i));
    const auto fault_at = [&](const char* why) {
      char where[64];
      std::snprintf(where, sizeof where, "a store at %04X:%04X (%05X) ", seg,
                    static_cast<unsigned>(static_cast<uint16_t>(off + i)), a);
      fault(where + std::string(why));
    };
    if (g_mode_set) {
      // The BIOS data area, or video memory: a mode asked for by number is set up as
      // documented even where the card lacks it (BIOS mode 9, the Hercules set-up,
      // clears B000 on any adapter).
      if (!(a >= 0x400 && a < 0x500) && a - 0xA0000u >= 0x20000u)
        fault_at("lies outside video memory");
      continue;
    }
    if (mode_in_force() && !decoded(a))
      fault_at("reaches no present card's memory");
    if (!in_video_segment(a)) fault_at("lies outside the video segment");
    if (g_clipped && !holds_viewport_pixel(a)) fault_at("lies outside the viewport");
  }
}

}  // namespace pc_checked

namespace {

using gfx::_gfx;

constexpr pcv::Adapter kAdapters[] = {
    pcv::Adapter::none,    pcv::Adapter::mda,          pcv::Adapter::cga,
    pcv::Adapter::hercules, pcv::Adapter::ega,         pcv::Adapter::ega_enhanced,
    pcv::Adapter::ega_mono, pcv::Adapter::ega_mono_hercules, pcv::Adapter::vga,
    pcv::Adapter::vga_mono,
};

constexpr int kModes[] = {0,      1,      2,      3,      4,      5,      0x8000 + 3,
                          0x8000 + 4, 0x8000 + 5, 0x8000 + 6, 0x8000 + 7, 0x8000 + 0x0D,
                          0x8000 + 0x0E, 0x8000 + 0x0F, 0x8000 + 0x10, 0x8000 + 0x11,
                          0x8000 + 0x12, 0x8000 + 0x31, 0x8000 + 0x32, 0x1200, 0x0D00, 0xC868};

int screen_width() { return _gfx.view.pel_width; }
int screen_height() { return _gfx.view.pel_height; }

// The record describes a graphics layout whose rows hold the screen. Text mode keeps
// the size and row stepping of the graphics mode before it but draws in the
// four-colour layout (as documented), so a viewport there says nothing about where
// the bytes go.
bool layout_holds_screen() {
  if (_gfx.video_mode < 4 || _gfx.video_mode == 7) return false;
  const int w = screen_width(), h = screen_height();
  switch (_gfx.ram_type & 0xFF) {
    case 0: return w <= 320 && h <= 200;
    case 2: return w <= 640 && h <= 200;
    case 6: return w <= 720 && h <= 348;
    case 4: return w <= 8 * _gfx.bytes_per_row || _gfx.bytes_per_row == 0;
    default: return false;
  }
}

// Calls after the first mode set, at most: a short program per input, since a mode set,
// a screen clear and each comparison of the screen cost more than a drawing call (and
// every input begins with a machine reset and a mode set), and many short inputs find
// more than a few long ones in the same time.
constexpr int kCalls = 16;

class Sequence {
 public:
  explicit Sequence(FuzzedDataProvider& in) : in_(in) {}

  void run() {
    // MAPX_FUZZ_TRACE=1 names each call once it is done, to follow a finding.
    static const bool trace = std::getenv("MAPX_FUZZ_TRACE") != nullptr;
    // A mode first: drawing before any mode ends the program, as documented.
    set_mode(kModes[in_.ConsumeIntegralInRange<size_t>(0, std::size(kModes) - 1)]);
    if (trace) std::fprintf(stderr, "done: %s\n", g_call.c_str());
    for (int n = 0; n < kCalls && in_.remaining_bytes() > 0; ++n) {
      step();
      if (trace) std::fprintf(stderr, "done: %s\n", g_call.c_str());
    }
  }

 private:
  void set_mode(int mode) {
    g_call = "screen(" + std::to_string(mode) + ")";
    g_mode_set = true;
    gfx::screen(mode);
    g_mode_set = false;
    ++g_display_changes;
  }

  // Device coordinates: anywhere, near the screen's or the viewport's edges (where an
  // off-by-one would show), or on the screen.
  int coordinate(bool x) {
    const int size = x ? screen_width() : screen_height();
    const gfx::ViewBlock& v = _gfx.view;
    switch (in_.ConsumeIntegralInRange(0, 4)) {
      case 0: return in_.ConsumeIntegral<int16_t>();
      case 1: return in_.ConsumeIntegralInRange(-4, 4) + (in_.ConsumeBool() ? 0 : size - 1);
      case 2: return in_.ConsumeIntegralInRange(-2, 2) + (in_.ConsumeBool() ? (x ? v.view_x1 : v.view_y1)
                                                                           : (x ? v.view_x2 : v.view_y2));
      default: return in_.ConsumeIntegralInRange(-16, size + 16);
    }
  }
  int colour() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0: return in_.ConsumeIntegralInRange(0, 15);
      case 1: return 0x2000 | in_.ConsumeIntegralInRange(0, 15);
      case 2: return 0xC868 | (in_.ConsumeBool() ? 0x2000 : 0);
      default: return in_.ConsumeIntegral<uint16_t>();
    }
  }
  double real() {
    static const double kReals[] = {0.0, -0.0, 1.0, -1.0, 0.5, 320.0, 640.0, 1e6, -1e6,
                                    1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan(""),
                                    gfx::FLT_KEEP_SCALE, gfx::FLT_CUR_PT, gfx::FLT_REL_PT,
                                    5e-324, 32767.5, -32768.5};
    if (in_.ConsumeBool()) return kReals[in_.ConsumeIntegralInRange<size_t>(0, std::size(kReals) - 1)];
    return in_.ConsumeFloatingPointInRange(-2000.0, 2000.0);
  }
  template <size_t N>
  std::array<uint16_t, N> raw_words() {
    std::array<uint16_t, N> w{};
    const size_t used = in_.ConsumeIntegralInRange<size_t>(0, N);
    for (size_t i = 0; i < used; ++i) w[i] = in_.ConsumeIntegral<uint16_t>();
    return w;
  }

  // A drawing call: the store checker knows the viewport, and the displayed frame
  // outside it must come out of the call as it went in.
  template <class Call>
  void draw(const char* name, Call call) {
    g_call = name;
    const gfx::ViewBlock& v = _gfx.view;
    const bool inside = v.view_x1 >= 0 && v.view_y1 >= 0 && v.view_x2 < screen_width() &&
                        v.view_y2 < screen_height() && layout_holds_screen();
    g_layout = {uint32_t{_gfx.video_seg} << 4, static_cast<uint8_t>(_gfx.ram_type & 0xFF),
                _gfx.bytes_per_row, v.view_x1, v.view_y1, v.view_x2, v.view_y2};
    const bool full = v.view_x1 <= 0 && v.view_y1 <= 0 && v.view_x2 >= screen_width() - 1 &&
                      v.view_y2 >= screen_height() - 1;
    const bool compare = inside && !full && graphics_shown();  // before_ rendered
    g_clipped = inside;
    call();
    g_clipped = false;
    // A call that stored nothing left the screen as it was.
    if (!compare || g_display_changes == before_changes_) return;
    pcv::render_frame(*g_machine, after_);
    const int width = after_.width;
    auto unchanged = [&](int y, int x0, int x1) {  // pixels [x0, x1) of row y
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0);
      return x1 <= x0 || std::memcmp(&after_.pixels[at], &before_.pixels[at],
                                     sizeof(uint32_t) * static_cast<size_t>(x1 - x0)) == 0;
    };
    for (int y = 0; y < after_.height; ++y) {
      const bool outside_row = y < v.view_y1 || y > v.view_y2;
      if (outside_row ? unchanged(y, 0, width)
                      : unchanged(y, 0, v.view_x1) && unchanged(y, v.view_x2 + 1, width))
        continue;
      for (int x = 0; x < width; ++x)
        if ((outside_row || x < v.view_x1 || x > v.view_x2) && after_.at(x, y) != before_.at(x, y))
          fault("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                ") outside the viewport changed");
    }
    // What the screen shows now, for the next call.
    std::swap(before_, after_);
    before_changes_ = g_display_changes;
  }

  // The frame (in before_, rendered again only when a store or a mode set may have
  // changed it) shows the library's graphics mode pixel for pixel.
  bool graphics_shown() {
    const uint16_t mode = _gfx.video_mode;
    if (mode < 4 || mode == 7) return false;
    if (mode != 9 && g_machine->bda(0x49) != mode) return false;
    if (!before_rendered_ || before_changes_ != g_display_changes) {
      pcv::render_frame(*g_machine, before_);
      before_rendered_ = true;
      before_changes_ = g_display_changes;
    }
    return before_.width == screen_width() && before_.height == screen_height();
  }

  void step() {
    switch (in_.ConsumeIntegralInRange(0, 15)) {
      case 0:
        set_mode(in_.ConsumeBool() ? kModes[in_.ConsumeIntegralInRange<size_t>(0, std::size(kModes) - 1)]
                                   : in_.ConsumeIntegral<uint16_t>());
        break;
      case 1: {  // an ordered viewport on the screen
        g_call = "viewport";
        const int w = screen_width(), h = screen_height();
        if (w <= 0 || h <= 0) break;
        // Ordered: the line clipping as documented assumes view_x1 <= view_x2 and
        // view_y1 <= view_y2 (an inverted viewport lets sloped lines through).
        int values[] = {in_.ConsumeIntegralInRange(0, w - 1), in_.ConsumeIntegralInRange(0, h - 1),
                        in_.ConsumeIntegralInRange(0, w - 1), in_.ConsumeIntegralInRange(0, h - 1)};
        if (values[0] > values[2]) std::swap(values[0], values[2]);
        if (values[1] > values[3]) std::swap(values[1], values[3]);
        for (int i = 0; i < 4; ++i) gfx::set_get_gfx_status_val(0, static_cast<int16_t>(28 + i), values[i]);
        break;
      }
      case 2: {
        const int x = coordinate(true), y = coordinate(false), c = colour();
        draw("pset", [&] { gfx::pset(x, y, c); });
        break;
      }
      case 3: {
        const auto w = raw_words<gfx::detail::kPsetWords>();
        draw("pset (words)", [&] { gfx::_pset_words(w.data()); });
        break;
      }
      case 4: {
        const int x1 = coordinate(true), y1 = coordinate(false), x2 = coordinate(true),
                  y2 = coordinate(false), c = colour();
        const int box = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 2) : in_.ConsumeIntegral<uint16_t>();
        const int style = in_.ConsumeIntegral<uint16_t>();
        draw("line", [&] { gfx::line(x1, y1, x2, y2, c, box, style); });
        break;
      }
      case 5: {
        const auto w = raw_words<gfx::detail::kLineWords>();
        draw("line (words)", [&] { gfx::_line_words(w.data()); });
        break;
      }
      case 6: {
        const int x1 = coordinate(true), y1 = coordinate(false), x2 = coordinate(true),
                  y2 = coordinate(false);
        const int c = colour();
        draw("gfx_fillbox", [&] {
          gfx::gfx_fillbox(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                           static_cast<int16_t>(y2), gfx::gfx_get_color(c));
        });
        break;
      }
      case 7: {
        const int c = colour();
        draw("cls", [&] { gfx::_gfx_cls(_gfx.view, gfx::gfx_get_color(c)); });
        break;
      }
      case 8: {
        g_call = "scale_float_view";
        const double a = real(), b = real(), c = real(), d = real();
        gfx::scale_float_view(a, b, c, d, in_.ConsumeBool() ? 1 : -1, in_.ConsumeBool() ? 1 : -1);
        break;
      }
      case 9: {
        g_call = "VIRTUAL_FLOAT_VIEW";
        const double a = real(), b = real(), c = real(), d = real();
        gfx::VIRTUAL_FLOAT_VIEW(a, b, c, d);
        break;
      }
      case 10: {
        const double x = real(), y = real(), x2 = real(), y2 = real();
        const int c = colour(), box = in_.ConsumeIntegralInRange(0, 2);
        if (in_.ConsumeBool())
          draw("pset (world)", [&] { gfx::pset(x, y, c); });
        else
          draw("line (world)", [&] { gfx::line(x, y, x2, y2, c, box); });
        break;
      }
      case 11: {  // reads of any status number
        g_call = "set_get_gfx_status_val (read)";
        const auto number = in_.ConsumeIntegral<int16_t>();
        uint16_t word = 0;
        double value = 0;
        if (in_.ConsumeBool())
          gfx::set_get_gfx_status_val(1, number, &word);
        else
          gfx::set_get_gfx_status_val(1, number, &value);
        break;
      }
      case 12: {  // colours, origin, directions and the float scales
        g_call = "set_get_gfx_status_val (write)";
        static const int16_t kNumbers[] = {19, 20, 38, 39, 40, 41};
        const int16_t number = kNumbers[in_.ConsumeIntegralInRange<size_t>(0, std::size(kNumbers) - 1)];
        int value = in_.ConsumeIntegral<int16_t>();
        if (number >= 40) value = in_.ConsumeBool() ? 1 : -1;
        gfx::set_get_gfx_status_val(0, number, value);
        if (in_.ConsumeBool()) {
          double scale = real();
          gfx::set_get_gfx_status_val(0, static_cast<int16_t>(in_.ConsumeBool() ? 46 : 47), &scale);
        }
        break;
      }
      case 13: {
        g_call = "gfx_get_color / clip_gfx";
        gfx::gfx_get_color(in_.ConsumeIntegral<uint16_t>());
        if (gfx::clip_gfx(1) != 0) fault("clipping was off");
        break;
      }
      case 14: {  // the pattern and block helpers on buffers of their size
        g_call = "pattern helpers";
        uint8_t source[64], destination[128];
        const auto count = in_.ConsumeIntegralInRange<int16_t>(0, 64);
        for (auto& b : source) b = in_.ConsumeIntegral<uint8_t>();
        gfx::gfx_dbl_pattern(source, destination, count);
        gfx::gfx_reverse_block(destination, static_cast<uint16_t>(2 * count));
        gfx::gfx_rol(in_.ConsumeIntegral<uint16_t>(), in_.ConsumeIntegral<int16_t>());
        gfx::normalize_far_ptr(in_.ConsumeIntegral<uint16_t>(), in_.ConsumeIntegral<uint16_t>());
        break;
      }
      default: {  // relative and current points
        const int dx = coordinate(true) / 4, dy = coordinate(false) / 4, c = colour();
        if (in_.ConsumeBool())
          draw("pset (relative)", [&] { gfx::pset(0xF691, dx, dy, c); });
        else
          draw("line (current, relative)", [&] { gfx::line(0xFABD, 0xF691, dx, dy, c, 0); });
        break;
      }
    }
  }

  FuzzedDataProvider& in_;
  pcv::Frame before_, after_;
  bool before_rendered_ = false;
  uint64_t before_changes_ = 0;  // g_display_changes when before_ was rendered
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  pcv::Config config;
  config.adapter = kAdapters[in.ConsumeIntegralInRange<size_t>(0, std::size(kAdapters) - 1)];
  config.ansi = in.ConsumeBool();
  // One machine for every input, reset to a fresh one's state for each.
  static std::unique_ptr<pcv::Machine> machine;
  pcv::install(nullptr);
  if (machine == nullptr)
    machine = std::make_unique<pcv::Machine>(config);
  else
    machine->reset(config);
  g_machine = machine.get();
  pcv::install(g_machine);
  if (std::getenv("MAPX_FUZZ_TRACE"))
    std::fprintf(stderr, "adapter %s\n", pcv::adapter_name(config.adapter));
  gfx::_reset_library_state();
  gfx::$$xy_to_ram = gfx::$clip_xy_to_ram;
  try {
    Sequence(in).run();
  } catch (const pcv::ProgramExit&) {
    // Drawing before a mode, a monochrome display adapter: the library ends the program.
  }
  g_mode_set = g_clipped = false;
  return 0;
}
