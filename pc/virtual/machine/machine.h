// The virtual PC: one concrete machine per process, reached by the PC interface
// through `pcv::machine()`. It owns low memory (interrupt table and BIOS data area),
// the display adapters, the video BIOS and the DOS-side services, and routes port and
// memory accesses to the hardware that decodes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "pc/pc_types.h"
#include "pc/virtual/bios/keyboard.h"
#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/bios/video_bios.h"
#include "pc/virtual/cards/card.h"
#include "pc/virtual/cards/cga.h"
#include "pc/virtual/cards/ega_vga.h"
#include "pc/virtual/cards/mono_card.h"
#include "pc/virtual/dos/dos_console.h"
#include "pc/virtual/dos/mouse_driver.h"
#include "pc/virtual/machine/config.h"
#include "pc/virtual/machine/frontend.h"
#include "pc/virtual/machine/poll_clock.h"
#include "pc/virtual/machine/ticker.h"
#include "pc/virtual/render/frame.h"

namespace pcv {

// Thrown by pc::exit_process: the host (or a test) catches it where the program was
// started. The DOS build simply ends the process.
struct ProgramExit {
  int status;
};

// Thrown when the program waits for a key and the frontend says no input will ever
// come (a headless script used up). The host reports it and exits with status 3.
struct InputExhausted {};

class Machine {
 public:
  // Throws std::runtime_error with a clear message when the fonts are missing.
  explicit Machine(const Config& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Back to what a fresh construction from `config` gives (no frontend, nothing
  // written, every count at 0), in place, so that pointers to the machine stay good:
  // the fonts already loaded are kept when they come from the same folder, which a run
  // of many short programs (a fuzz target's inputs) would otherwise read for each one.
  // Throws as the constructor does, and then leaves the machine as it was.
  void reset(const Config& config);
  void reset() { reset(config_); }

  const Config& config() const { return config_; }

  // Ports. Absent hardware reads FFh and ignores writes. Drawing code writes the
  // EGA/VGA's own block (3C0h-3CFh) per pixel, so that goes to the card inline; nothing
  // else decodes the block, and without the card its writes only mark the video
  // written. No call on either side: a run of inlined writes then tests the card once
  // and knows every register it has stored.
  uint8_t in(uint16_t port);
  // Always inlined: left to the heuristics (GCC's link-time optimisation is one), the
  // plotting loop would call it for each of its sixteen port writes a point.
  [[gnu::always_inline]] void out(uint16_t port, uint8_t value) {
    if (static_cast<uint16_t>(port - 0x3C0) < 0x10) {
      note_video_written();
      if (ega.present()) ega.port_out(port, value);
    } else {
      out_other(port, value);
    }
  }

  // Memory by segment:offset (real-mode physical address seg * 16 + off). The EGA/VGA
  // window is reached inline, as the plotting loop reaches it once per point.
  [[gnu::always_inline]] uint8_t read(uint16_t seg, uint16_t off) {
    return read_phys(phys(seg, off));
  }
  [[gnu::always_inline]] void write(uint16_t seg, uint16_t off, uint8_t v) {
    write_phys(phys(seg, off), v);
  }
  // Each card decodes one contiguous range, empty when the card is absent; the EGA/VGA
  // comes first, then the monochrome card, then the CGA. Low memory lies below all.
  // Inlined wherever a byte is peeked or poked: the plotting loop does both per point.
  // No machine fits the CGA beside another card (cga_alongside_another), so the CGA
  // never decodes an address another card does and is tested first: a CGA machine's
  // plotting loop then tests no card it lacks, and meets none of the EGA/VGA's code.
  [[gnu::always_inline]] uint8_t read_phys(uint32_t a) {
    if (cga.maps(a)) return cga.mem_read(a);
    if (ega.maps(a)) return ega.mem_read(a);
    if (mono.maps(a)) return mono.mem_read(a);
    return a < kLowMemory ? low[a] : 0xFF;
  }
  [[gnu::always_inline]] void write_phys(uint32_t a, uint8_t v) {
    if (cga.maps(a)) {
      cga.mem_write(a, v);
      note_video_written();
    } else if (ega.maps(a)) {
      ega.mem_write(a, v);
      note_video_written();
    } else if (mono.maps(a)) {
      mono.mem_write(a, v);
      note_video_written();
    } else if (a < kLowMemory) {
      low[a] = v;
    } else if (a - 0xA0000u < 0x20000u) {
      video_written_ = true;  // a drawing program, even where no card answers
    }
  }

  // A string store: count bytes of v from seg:off on, the offset wrapping inside the
  // segment. Box fills and screen clears arrive here a row at a time.
  void fill(uint16_t seg, uint16_t off, uint8_t v, uint16_t count) {
    if (count == 0) return;
    const uint32_t first = 0x10000u - off;  // bytes before the offset wraps
    if (count <= first) {
      fill_run(phys(seg, off), v, count);
    } else {
      fill_run(phys(seg, off), v, first);
      fill_run(phys(seg, 0), v, count - first);
    }
  }

  // Rows of string stores (see pc::fill_rows): screen clears and box fills of the
  // interleaved layouts arrive here whole. Every store of the rows writes the same byte
  // and none reads, so the order they land in cannot show (on the EGA/VGA too: the
  // latches stay, and each address gets the same pipeline result): rows that continue
  // one another in memory, as a bank's rows do, are stored as one run.
  void fill_each_row(uint16_t seg, uint16_t off, uint8_t v, uint16_t count, uint16_t rows,
                     uint16_t step, uint16_t wrap);

  // Software interrupts. A plotting loop asks the mouse driver once per point, so
  // INT 33h is dispatched inline (function 3 inline to the end).
  uint16_t interrupt(uint8_t n, pc::Regs& r, pc::SegRegs& s) {
    if (n == 0x33) {
      poll_input();
      mouse_driver.int33(*this, r, s);
      return r.flags;
    }
    return other_interrupt(n, r, s);
  }
  // The same with DS and ES the program's data segment (an int86 call): the segment
  // registers are made only for a call not answered inline.
  [[gnu::always_inline]] uint16_t interrupt(uint8_t n, pc::Regs& r) {
    if (n == 0x33) {
      poll_input();
      if (mouse_driver.answer_inline(r)) [[likely]]
        return r.flags;
    }
    return data_segment_interrupt(n, r);
  }

  // Far pointers to the program's own data (see pc::far_ptr).
  pc::FarPtr far_ptr(const void* object, uint16_t size);
  // The object bytes behind seg:off, `size` of them, or nullptr when seg:off does not
  // name at least that many bytes of a registered object.
  const uint8_t* resolve(uint16_t seg, uint16_t off, uint16_t size) const;
  static constexpr uint16_t kDataSegment = 0x1000;

  // Interrupt flag.
  bool interrupts_enabled() const { return interrupts_enabled_; }
  void set_interrupts(bool on) { interrupts_enabled_ = on; }

  // The clock of the display hardware: advances on every status-port read, so that
  // retrace bits move for a program that polls them, deterministically.
  uint64_t io_clock() const { return io_clock_; }
  // Frames shown so far, the display's vertical-sync count that paces blinking text
  // and the text cursor. The tick that shows a frame advances it.
  uint32_t frame_count() const { return frame_count_; }
  void advance_frame() { ++frame_count_; }
  // Counts the frames before which video memory or the video ports were written: a
  // frontend whose last frame saw the same count may keep the picture it has (unless
  // the text cursor's blink or the mouse cursor moved on).
  uint64_t video_epoch() const { return video_epoch_; }

  // Low memory: 0000:0000 to 0000:04FF (interrupt table, BIOS data area at 0040:0000).
  static constexpr uint32_t kLowMemory = 0x500;
  uint8_t low[kLowMemory] = {};
  uint8_t bda(uint16_t off) const { return low[0x400 + (off & 0xFF)]; }
  void set_bda(uint16_t off, uint8_t v) { low[0x400 + (off & 0xFF)] = v; }
  uint16_t bda_word(uint16_t off) const {
    return static_cast<uint16_t>(bda(off) | (bda(static_cast<uint16_t>(off + 1)) << 8));
  }
  void set_bda_word(uint16_t off, uint16_t v) {
    set_bda(off, static_cast<uint8_t>(v));
    set_bda(static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v >> 8));
  }

  // Hardware, public so that the BIOS, the renderer and tests can look at it.
  MonoCard mono;  // MDA or Hercules
  Cga cga;
  EgaVga ega;  // EGA or VGA

  // The cards in the order memory decoding tries them: the EGA/VGA, the monochrome
  // card, the CGA (read_phys tests the CGA first, which decodes no address another
  // card does on any machine); `f` is called on each, fitted or not. The
  // cold paths reach the cards through this walk; a new card is added here, and to
  // read_phys and write_phys.
  template <class F>
  [[gnu::always_inline]] void for_each_card(F&& f) {
    walk_cards(f, ega, mono, cga);
  }
  template <class F>
  [[gnu::always_inline]] void for_each_card(F&& f) const {
    walk_cards(f, ega, mono, cga);
  }
  // Calls f on the card the monitor shows: the first fitted one in that order (an
  // EGA beside a Hercules card is the one displayed). False, without a call, when no
  // card is fitted.
  template <class F>
  bool with_displayed_card(F&& f) const {
    bool shown = false;
    for_each_card([&](const auto& card) {
      if (!shown && card.present()) {
        shown = true;
        f(card);
      }
    });
    return shown;
  }
  RomFonts fonts;
  VideoBios video_bios;

  // Input and DOS-side services.
  Keyboard keyboard;
  DosConsole console;
  MouseDriver mouse_driver;

  // The host frontend the machine ticks (none in most unit tests). Installing one sets
  // its poll alarm to 0, so that its input_poll hears the first input poll.
  void set_frontend(Frontend* f) {
    frontend_ = f;
    set_poll_alarm(0);
  }
  Frontend* frontend() const { return frontend_; }
  // Input polls so far: key tests and mouse driver calls, the clock of the program's
  // progress that headless scripts count their waits in.
  uint64_t input_polls() const { return clock_.polls(); }
  uint64_t key_tests() const { return key_tests_; }

  // Ticks. Every polling entry point (console I/O, key tests, mouse driver calls)
  // calls poll(): the poll clock counts it, and a tick (clock read, frame, idle sleep,
  // pace) runs at the poll it falls on. Key tests and mouse calls are input polls:
  // counted, and from the poll alarm's count on the frontend's input_poll hears each
  // one, so a frontend that sets its alarm to the next count it cares about costs
  // nothing in between.
  void poll() {
    clock_.other_poll([this] { tick(); });
  }
  void poll_input() {
    if (clock_.count()) look();
  }
  void poll_key_test() {
    ++key_tests_;
    poll_input();
  }
  void set_poll_alarm(uint64_t count) { clock_.set_alarm(frontend_ ? count : UINT64_MAX); }
  uint64_t poll_alarm() const { return clock_.alarm(); }
  // Blocks until a key is queued: frames go on being shown and the frontend waits for
  // host input. False when none will ever come (no frontend, or it says so).
  bool wait_key();

  static uint32_t phys(uint16_t seg, uint16_t off) {
    return (static_cast<uint32_t>(seg) << 4) + off;
  }

 private:
  // Inlined, so that a walk costs what the hand-written chain of the cards did.
  template <class F, class... C>
    requires(VideoCard<std::remove_const_t<C>> && ...)
  [[gnu::always_inline]] static void walk_cards(F& f, C&... cards) {
    (f(cards), ...);
  }
  // The place in the walk of the card a memory access at a reaches (the first that
  // decodes it, as in read_phys); -1 for none.
  int decoder(uint32_t a) const {
    int place = 0, found = -1;
    for_each_card([&](const auto& card) {
      if (found < 0 && card.maps(a)) found = place;
      ++place;
    });
    return found;
  }
  // n >= 1 bytes from a, inside one segment. Each card decodes one contiguous range, so
  // a run whose two ends go to the same card lies wholly in its memory and is stored in
  // one go; anything else byte by byte, as the CPU would.
  void fill_run(uint32_t a, uint8_t v, uint32_t n) {
    const int d = decoder(a);
    if (d >= 0 && d == decoder(a + n - 1)) {
      video_written_ = true;
      int place = 0;
      for_each_card([&](auto& card) {
        if (place++ == d) card.fill(a, v, n);
      });
    } else {
      for (uint32_t i = 0; i < n; ++i) write_phys(a + i, v);
    }
  }
  void out_other(uint16_t port, uint8_t value);
  // A machine of `config` with these fonts (checked and loaded for it).
  Machine(const Config& config, const RomFonts& loaded);

  Config config_;
  Frontend* frontend_ = nullptr;
  PollClock clock_;
  // Not beside the clock's count: a key test stores both, and the compiler would merge
  // the neighbours into one wide access that waits for the mouse poll's narrower store
  // (scripts/bench-instructions.sh shows such loads).
  uint64_t key_tests_ = 0;
  // The input poll the clock looks at: the frontend hears it first, as before any tick
  // of the same poll.
  void look();
  bool video_written_ = false;  // since the last tick: a write to video memory or ports
  // A plain store: the card's register stores cannot alias it (see EgaVga::RegByte),
  // so a run of inlined port writes keeps only its last store of the flag.
  void note_video_written() { video_written_ = true; }
  bool frame_written_ = false;  // in a tick since the last frame shown
  TickState ticks_;
  uint16_t other_interrupt(uint8_t n, pc::Regs& r, pc::SegRegs& s);
  // interrupt(n, r) past what it answers inline (the input poll of INT 33h made).
  uint16_t data_segment_interrupt(uint8_t n, pc::Regs& r);
  void tick();
  void show_frame(TickState::Clock::time_point now);
  void sleep_until(TickState::Clock::time_point t);
  void keep_pace(TickState::Clock::time_point now);
  bool interrupts_enabled_ = true;
  uint64_t io_clock_ = 0;
  uint32_t frame_count_ = 0;
  uint64_t video_epoch_ = 0;

  struct DataWindow {
    const uint8_t* base;
    uint16_t size;
  };
  static constexpr int kDataWindows = 64;
  DataWindow windows_[kDataWindows] = {};
  int window_count_ = 0;
  unsigned next_window_ = 0;
};

// The screen as the adapter shows it (no mouse cursor), and the frame a frontend
// shows: the screen with the mouse driver's cursor composited. Given `rows`, only they
// need be drawn when `out` holds a picture of the same size: they return the rows drawn
// (graphics and a blank screen are drawn whole), the rest of `out` keeps its pixels.
RowSpan render_screen(const Machine& m, Frame& out, RowSpan rows = {});
RowSpan render_frame(const Machine& m, Frame& out, RowSpan rows = {});
// The screen at the blink clock's frame `frames` instead of the machine's.
RowSpan render_screen_at(const Machine& m, Frame& out, uint32_t frames, RowSpan rows = {});
// The frame as every screenshot takes it: at the blink clock's first phase (blinking
// text and the text cursor shown), whenever it is taken, so that the picture of a
// moment of a record is the same in the window, the page and a headless replay.
void render_still(const Machine& m, Frame& out);

// The key test sits on the plotting loop's hot path: inline, against the machine.
inline bool DosConsole::key_waiting(const Machine& m) const {
  return (pending_ | m.keyboard.size()) != 0;
}
inline bool DosConsole::kbhit(Machine& m) {
  m.poll_key_test();
  return key_waiting(m);
}

// The machine of this process, used by the PC interface. install() sets it
// (nullptr removes it); the PC interface must not be called without one.
inline Machine* g_machine = nullptr;
inline Machine& machine() { return *g_machine; }
inline void install(Machine* m) { g_machine = m; }

}  // namespace pcv
