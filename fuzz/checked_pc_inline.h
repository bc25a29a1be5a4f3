// The PC interface of the virtual PC with a checker in front of every store: the
// graphics library's fuzz target builds the library against it (PC_CHECKED_STORES),
// so the checker sees each pokeb, write_block, fill_block and copy_block before the
// machine does. Only that target's copy of the library is built so; it links nothing
// else that calls these functions.
#pragma once

#include <cstdint>

namespace pc_checked {
// Defined by the fuzz target: count bytes are about to be stored from seg:off on,
// the offset wrapping inside the segment.
void before_store(uint16_t seg, uint16_t off, uint16_t count);
}  // namespace pc_checked

// The machine's own forms under other names; the checked ones below call them.
#define pokeb unchecked_pokeb
#define write_block unchecked_write_block
#define fill_block unchecked_fill_block
#define copy_block unchecked_copy_block
#include "pc/virtual/pc_inline.h"
#undef pokeb
#undef write_block
#undef fill_block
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
inline void copy_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                       uint16_t count) {
  pc_checked::before_store(dst_seg, dst_off, count);
  unchecked_copy_block(src_seg, src_off, dst_seg, dst_off, count);
}

}  // namespace pc
