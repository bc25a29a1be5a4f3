// The PC interface: everything the explorer and the graphics library may ask of the
// machine they run on. It is deliberately small and C-like (the shape of a DOS
// compiler's dos.h / conio.h) so that a real-mode DOS build can stand behind the same
// names. On Linux the virtual PC (pc/virtual) stands behind it; the calls are inline
// and go straight to the one machine of the process. In the DOS build the real machine
// does (pc/dos): interrupts, ports and video memory themselves.
//
// Which machine stands behind it is the build target's choice: the target names that
// machine's inline header in PC_INLINE_HEADER (the virtual PC's, pc/virtual/pc_inline.h,
// comes with the CMake target pc_on_virtual; the DOS build names pc/dos/pc_inline.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc_types.h"

namespace pc {


// Software interrupt `n` with registers `in`; results in `out` (which may be `in`).
// Returns FLAGS. DS and ES are the program's data segment.
uint16_t int86(uint8_t n, const Regs& in, Regs& out);
// The same with explicit segment registers (ES:DX tables, for instance); `s` is
// updated with the segment registers after the call.
uint16_t int86x(uint8_t n, const Regs& in, Regs& out, SegRegs& s);

// The program's own data segment, for int86x callers that pass DS/ES.
uint16_t data_segment();
// A far pointer to `size` bytes of the program's own data, for services that read a
// table at a segment:offset (ES:DX). Valid for the life of the object.
FarPtr far_ptr(const void* object, uint16_t size);

// 8-bit port I/O, and a 16-bit write of index (low byte) and data (high byte).
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);

// Memory by segment and offset. Offsets wrap inside their 64 KB segment; addresses
// with nothing behind them read FFh and ignore writes.
uint8_t peekb(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
// Block copies between machine memory and the program's own buffers, and within
// machine memory (byte by byte, through the adapter as a CPU string move would go).
void read_block(uint16_t seg, uint16_t off, void* dst, uint16_t count);
void write_block(uint16_t seg, uint16_t off, const void* src, uint16_t count);
void fill_block(uint16_t seg, uint16_t off, uint8_t value, uint16_t count);
// `rows` such string stores of `count` bytes, the first at seg:off and each next `step`
// bytes on; an offset that reaches `wrap` or beyond then goes back by `wrap` (wrap 0:
// never), as rows of the interleaved layouts step from bank to bank. Offsets are 16-bit.
void fill_rows(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
               uint16_t step, uint16_t wrap);
void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                uint16_t count);

// Maskable interrupts off and on.
void disable();
void enable();

// The console, as a C run-time library gives it over DOS.
// Text stream: "\n" goes out as CR LF.
void con_write(const char* text, size_t length);
void con_puts(const char* text);  // no newline added
int con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A key without echo; an extended key reads as 0, then its scan code. Blocks.
int con_getch();
// Nonzero when a key is waiting.
int con_kbhit();
// One line with echo and editing into buf (size bytes, including the terminating
// NUL); the line end is not stored. Returns the length, or -1 at end of input.
int con_getline(char* buf, int size);

// End the program with an exit status.
[[noreturn]] void exit_process(int status);

}  // namespace pc

#ifndef PC_INLINE_HEADER
#error "PC_INLINE_HEADER is not set: the build target names the inline header it runs on"
#endif
#include PC_INLINE_HEADER
