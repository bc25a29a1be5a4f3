// The PC interface on the virtual PC with a recorder in front: test builds only (the
// traced test program compiles the library and the explorer against it, naming it in
// PC_INLINE_HEADER, see tests/CMakeLists.txt). Every port access, every byte of video
// or BIOS memory that a call reads or writes, the interrupt flag and every software
// interrupt are noted in order while recording is on, then handed to the machine
// exactly as the plain interface hands them. Block calls are noted byte by byte, so a
// trace says what the bus saw, whichever call made it. Nothing of this exists in the
// plain build.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "pc/pc_blocks.h"
#include "pc/virtual/machine/machine.h"

namespace pctrace {

enum class Kind : uint8_t { out, in, read, write, cli, sti, interrupt };

struct Event {
  Kind kind;
  uint16_t a;  // port; segment; interrupt number
  uint16_t b;  // offset; AX of an interrupt
  uint16_t v;  // value written or read; BX of an interrupt
  uint64_t key_tests;  // the machine's key tests so far, at an interrupt
};

struct Recorder {
  bool on = false;
  std::vector<Event> events;
  // When set, asked before each software interrupt reaches the machine: returning true
  // means it has answered in `r` itself (a BIOS of the test's making).
  std::function<bool(uint8_t n, pc::Regs& r)> answer;

  void note(Kind k, uint16_t a, uint16_t b = 0, uint16_t v = 0) {
    if (on) events.push_back({k, a, b, v, 0});
  }
};
inline Recorder g_recorder;

}  // namespace pctrace

namespace pc {

inline uint16_t int86x(uint8_t n, const Regs& in, Regs& out, SegRegs& s) {
  out = in;
  pctrace::Recorder& t = pctrace::g_recorder;
  pcv::Machine& m = pcv::machine();
  if (t.on)
    t.events.push_back({pctrace::Kind::interrupt, n, in.ax, in.bx, m.key_tests()});
  if (t.answer && t.answer(n, out)) return out.flags;
  return m.interrupt(n, out, s);
}

inline uint16_t int86(uint8_t n, const Regs& in, Regs& out) {
  SegRegs s;
  s.ds = s.es = pcv::Machine::kDataSegment;
  return int86x(n, in, out, s);
}

inline uint16_t data_segment() { return pcv::Machine::kDataSegment; }

inline FarPtr far_ptr(const void* object, uint16_t size) {
  return pcv::machine().far_ptr(object, size);
}

inline uint8_t inp(uint16_t port) {
  const uint8_t v = pcv::machine().in(port);
  pctrace::g_recorder.note(pctrace::Kind::in, port, 0, v);
  return v;
}
inline void outp(uint16_t port, uint8_t value) {
  pctrace::g_recorder.note(pctrace::Kind::out, port, 0, value);
  pcv::machine().out(port, value);
}
// A 16-bit write reaches the bus as the index and then the data byte.
inline void outpw(uint16_t port, uint16_t value) {
  outp(port, static_cast<uint8_t>(value));
  outp(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

inline uint8_t peekb(uint16_t seg, uint16_t off) {
  const uint8_t v = pcv::machine().read(seg, off);
  pctrace::g_recorder.note(pctrace::Kind::read, seg, off, v);
  return v;
}
inline void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  pctrace::g_recorder.note(pctrace::Kind::write, seg, off, value);
  pcv::machine().write(seg, off, value);
}

inline void read_block(uint16_t seg, uint16_t off, void* dst, uint16_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < count; ++i) d[i] = peekb(seg, static_cast<uint16_t>(off + i));
}
inline void write_block(uint16_t seg, uint16_t off, const void* src, uint16_t count) {
  const auto* p = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < count; ++i) pokeb(seg, static_cast<uint16_t>(off + i), p[i]);
}
// The store itself goes to the machine as one string store, as in the plain build.
inline void fill_block(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    pctrace::g_recorder.note(pctrace::Kind::write, seg, static_cast<uint16_t>(off + i), value);
  pcv::machine().fill(seg, off, value, count);
}
// Row by row, each row a string store as above.
inline void fill_rows(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
                      uint16_t step, uint16_t wrap) {
  blocks::store_each_row(seg, off, value, count, rows, step, wrap, fill_block);
}
inline void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                       uint16_t count) {
  blocks::move_in_pieces(src_seg, src_off, dst_seg, dst_off, count,
                         [](uint16_t ss, uint16_t so, uint16_t ds, uint16_t d, uint32_t n) {
                           for (uint32_t i = 0; i < n; ++i)
                             pokeb(ds, static_cast<uint16_t>(d + i), peekb(ss, static_cast<uint16_t>(so + i)));
                         });
}

// The machine counts key tests itself (Event::key_tests).
inline int con_kbhit() {
  pcv::Machine& m = pcv::machine();
  return m.console.kbhit(m) ? 1 : 0;
}

inline void disable() {
  pctrace::g_recorder.note(pctrace::Kind::cli, 0);
  pcv::machine().set_interrupts(false);
}
inline void enable() {
  pctrace::g_recorder.note(pctrace::Kind::sti, 0);
  pcv::machine().set_interrupts(true);
}

[[noreturn]] inline void exit_process(int status) { throw pcv::ProgramExit{status}; }

}  // namespace pc
