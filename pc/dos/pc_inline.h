// The PC interface on a real-mode DOS machine: ports, video memory and the interrupt
// flag are the CPU's own instructions, inline. Included by pc/pc.h; not for direct use.
//
// The program is a .COM image: CS = DS = ES = SS, and the compiler's 32-bit pointers
// are offsets inside that one segment. Other segments are reached through FS (and,
// for a string move's destination, ES for the length of one asm statement), so ES is
// back equal to DS whenever compiled code runs.
#pragma once

#include <cstdint>

#include "pc/pc_blocks.h"

namespace pc {

namespace dos {

// Issues software interrupt `vector` through the interrupt table with the register
// block `r` and the segment registers `s` (ES and DS in, all four out); returns FLAGS
// after it. Written in assembly (pc/dos/crt0.asm).
extern "C" uint16_t pc_dos_interrupt(uint32_t vector, Regs* r, SegRegs* s);

inline uint16_t ds() {
  uint16_t v;
  __asm__("movw %%ds, %w0" : "=r"(v));
  return v;
}

// A string move must not run past the end of its 64 KB segment (the CPU faults there):
// the part that would is done from offset 0, as the offset wraps.
using blocks::first_piece;

inline void move_from(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t n) {
  uint32_t s = off, d = reinterpret_cast<uintptr_t>(dst);
  __asm__ volatile(
      "movw %w3, %%fs\n\t"
      "rep movsb %%fs:(%%esi), %%es:(%%edi)"
      : "+S"(s), "+D"(d), "+c"(n)
      : "r"(seg)
      : "memory");
}

inline void move_to(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n) {
  uint32_t s = reinterpret_cast<uintptr_t>(src), d = off;
  __asm__ volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep movsb (%%esi), %%es:(%%edi)\n\t"
      "popw %%es"
      : "+S"(s), "+D"(d), "+c"(n)
      : "r"(seg)
      : "memory");
}

inline void fill(uint16_t seg, uint16_t off, uint8_t value, uint32_t n) {
  uint32_t d = off;
  __asm__ volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep stosb %%al, %%es:(%%edi)\n\t"
      "popw %%es"
      : "+D"(d), "+c"(n)
      : "a"(value), "r"(seg)
      : "memory");
}

inline void move_within(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                        uint32_t n) {
  uint32_t s = src_off, d = dst_off;
  __asm__ volatile(
      "pushw %%es\n\t"
      "movw %w3, %%fs\n\t"
      "movw %w4, %%es\n\t"
      "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
      "popw %%es"
      : "+S"(s), "+D"(d), "+c"(n)
      : "r"(src_seg), "r"(dst_seg)
      : "memory");
}

}  // namespace dos

inline uint16_t int86x(uint8_t n, const Regs& in, Regs& out, SegRegs& s) {
  out = in;
  return dos::pc_dos_interrupt(n, &out, &s);  // also leaves FLAGS in out.flags
}

inline uint16_t int86(uint8_t n, const Regs& in, Regs& out) {
  SegRegs s;
  s.ds = s.es = dos::ds();
  return int86x(n, in, out, s);
}

inline uint16_t data_segment() { return dos::ds(); }

// The object is already in the program's one segment: its offset is its address.
inline FarPtr far_ptr(const void* object, uint16_t /*size*/) {
  FarPtr p;
  p.off = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
  p.seg = dos::ds();
  return p;
}

inline uint8_t inp(uint16_t port) {
  uint8_t v;
  __asm__ volatile("inb %w1, %b0" : "=a"(v) : "Nd"(port));
  return v;
}
inline void outp(uint16_t port, uint8_t value) {
  __asm__ volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}
// One word out: the low byte to `port`, the high byte to `port + 1`.
inline void outpw(uint16_t port, uint16_t value) {
  __asm__ volatile("outw %w0, %w1" : : "a"(value), "Nd"(port));
}

inline uint8_t peekb(uint16_t seg, uint16_t off) {
  uint8_t v;
  __asm__ volatile(
      "movw %w1, %%fs\n\t"
      "movb %%fs:(%2), %0"
      : "=q"(v)
      : "r"(seg), "r"(static_cast<uint32_t>(off)));
  return v;
}
inline void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  __asm__ volatile(
      "movw %w0, %%fs\n\t"
      "movb %2, %%fs:(%1)"
      :
      : "r"(seg), "r"(static_cast<uint32_t>(off)), "q"(value));
}

inline void read_block(uint16_t seg, uint16_t off, void* dst, uint16_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  const uint32_t first = dos::first_piece(off, count);
  dos::move_from(seg, off, d, first);
  if (first < count) dos::move_from(seg, 0, d + first, count - first);
}
inline void write_block(uint16_t seg, uint16_t off, const void* src, uint16_t count) {
  const auto* p = static_cast<const uint8_t*>(src);
  const uint32_t first = dos::first_piece(off, count);
  dos::move_to(seg, off, p, first);
  if (first < count) dos::move_to(seg, 0, p + first, count - first);
}
inline void fill_block(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
  const uint32_t first = dos::first_piece(off, count);
  dos::fill(seg, off, value, first);
  if (first < count) dos::fill(seg, 0, value, count - first);
}
// One string store (REP STOSB) per row.
inline void fill_rows(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
                      uint16_t step, uint16_t wrap) {
  blocks::store_each_row(seg, off, value, count, rows, step, wrap, fill_block);
}
// One string move (REP MOVSB) per piece that neither offset wraps inside.
inline void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                       uint16_t count) {
  blocks::move_in_pieces(src_seg, src_off, dst_seg, dst_off, count, dos::move_within);
}

inline void disable() { __asm__ volatile("cli" ::: "memory"); }
inline void enable() { __asm__ volatile("sti" ::: "memory"); }

// DOS function 4Ch: the process ends with the status as its return code.
[[noreturn]] inline void exit_process(int status) {
  __asm__ volatile("int $0x21" : : "a"(0x4C00u | static_cast<uint8_t>(status)) : "memory");
  __builtin_unreachable();
}

}  // namespace pc
