// The PC interface of the virtual PC with a checker in front of every store: the
// graphics library's fuzz target builds the library against it (its PC_INLINE_HEADER,
// fuzz/CMakeLists.txt), so the checker sees each pokeb, write_block, fill_block,
// fill_rows and copy_block before the machine does. Only that target's copy of the
// library is built so; it links nothing else that calls these functions.
#pragma once

#include <cstdint>

#include "pc/pc_blocks.h"

namespace pc_checked {
// Defined by the fuzz target: count bytes are about to be stored from seg:off on,
// the offset wrapping inside the segment.
void before_store(uint16_t seg, uint16_t off, uint16_t count);
}  // namespace pc_checked

// The machine's own forms under other names; the checked ones below call them.
#define pokeb unchecked_pokeb
#define write_block unchecked_write_block
#define fill_block unchecked_fill_block
#define fill_rows unchecked_fill_rows
#define copy_block unchecked_copy_block
#include "pc/virtual/pc_inline.h"
#undef pokeb
#undef write_block
#undef fill_block
#undef fill_rows
#undef copy_block

namespace pc {

inline void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  pc_checked::before_store(seg, off, 1);
  unchecked_pokeb(seg, off, value);
}
inline void write_block(uint16_t seg, uint16_t off, const void* src, uint16_t count) {
  pc_checked::before_store(seg, off, count);
  unchecked_write_block(seg, off, src, count);
}
inline void fill_block(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
  pc_checked::before_store(seg, off, count);
  unchecked_fill_block(seg, off, value, count);
}
// Each row is checked as the string store it is.
inline void fill_rows(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
                      uint16_t step, uint16_t wrap) {
  blocks::each_row(off, rows, step, wrap, [&](uint16_t o) { pc_checked::before_store(seg, o, count); });
  unchecked_fill_rows(seg, off, value, count, rows, step, wrap);
}
inline void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                       uint16_t count) {
  pc_checked::before_store(dst_seg, dst_off, count);
  unchecked_copy_block(src_seg, src_off, dst_seg, dst_off, count);
}

}  // namespace pc
