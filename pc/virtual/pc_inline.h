// The PC interface on the virtual PC: each call goes straight to the process's machine.
// Included by pc/pc.h; not for direct use.
#pragma once

#include <cstring>

#include "pc/pc_blocks.h"
#include "pc/virtual/machine/machine.h"

namespace pc {

inline uint16_t int86x(uint8_t n, const Regs& in, Regs& out, SegRegs& s) {
  if (&out != &in) out = in;  // the mouse poll passes one block for both
  return pcv::machine().interrupt(n, out, s);
}

inline uint16_t int86(uint8_t n, const Regs& in, Regs& out) {
  if (&out != &in) out = in;
  return pcv::machine().interrupt(n, out);  // DS = ES = the program's data segment
}

inline uint16_t data_segment() { return pcv::Machine::kDataSegment; }

inline FarPtr far_ptr(const void* object, uint16_t size) {
  return pcv::machine().far_ptr(object, size);
}

inline uint8_t inp(uint16_t port) { return pcv::machine().in(port); }
// Inlined into every caller: drawing code writes the controller's ports per pixel, and
// with the port a constant only that port's few stores are left.
[[gnu::always_inline]] inline void outp(uint16_t port, uint8_t value) {
  pcv::machine().out(port, value);
}
[[gnu::always_inline]] inline void outpw(uint16_t port, uint16_t value) {
  pcv::Machine& m = pcv::machine();
  m.out(port, static_cast<uint8_t>(value));
  m.out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Inlined into every caller: the plotting loop peeks and pokes once per point.
[[gnu::always_inline]] inline uint8_t peekb(uint16_t seg, uint16_t off) {
  return pcv::machine().read(seg, off);
}
[[gnu::always_inline]] inline void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  pcv::machine().write(seg, off, value);
}

inline void read_block(uint16_t seg, uint16_t off, void* dst, uint16_t count) {
  pcv::Machine& m = pcv::machine();
  auto* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < count; ++i) d[i] = m.read(seg, static_cast<uint16_t>(off + i));
}
inline void write_block(uint16_t seg, uint16_t off, const void* src, uint16_t count) {
  pcv::Machine& m = pcv::machine();
  const auto* p = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < count; ++i) m.write(seg, static_cast<uint16_t>(off + i), p[i]);
}
inline void fill_block(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
  pcv::machine().fill(seg, off, value, count);
}
inline void fill_rows(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
                      uint16_t step, uint16_t wrap) {
  pcv::machine().fill_each_row(seg, off, value, count, rows, step, wrap);
}
inline void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                       uint16_t count) {
  pcv::Machine& m = pcv::machine();
  blocks::move_in_pieces(src_seg, src_off, dst_seg, dst_off, count,
                         [&m](uint16_t ss, uint16_t so, uint16_t ds, uint16_t d, uint32_t n) {
                           for (uint32_t i = 0; i < n; ++i)
                             m.write(ds, static_cast<uint16_t>(d + i), m.read(ss, static_cast<uint16_t>(so + i)));
                         });
}

// The plotting loop tests for a key once per point.
inline int con_kbhit() {
  pcv::Machine& m = pcv::machine();
  return m.console.kbhit(m) ? 1 : 0;
}

inline void disable() { pcv::machine().set_interrupts(false); }
inline void enable() { pcv::machine().set_interrupts(true); }

[[noreturn]] inline void exit_process(int status) { throw pcv::ProgramExit{status}; }

}  // namespace pc
