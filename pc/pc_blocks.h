// How fill_rows and copy_block go, the same on every machine behind pc/pc.h: each
// machine's inline header defines them with these, on the primitive it has (a string
// store, a string move, a byte's read and write), so that the rows' steps and the
// pieces of a move are written once.
#pragma once

#include <cstdint>

namespace pc::blocks {

// `row(o)` for each of `rows` row offsets: the first `off`, each next `step` bytes on;
// an offset that reaches `wrap` or beyond then goes back by `wrap` (wrap 0: never).
// Offsets are 16-bit.
template <class Row>
inline void each_row(uint16_t off, uint16_t rows, uint16_t step, uint16_t wrap, Row&& row) {
  for (uint16_t r = 0; r < rows; ++r) {
    row(off);
    off = static_cast<uint16_t>(off + step);
    if (wrap != 0 && off >= wrap) off = static_cast<uint16_t>(off - wrap);
  }
}

// fill_rows as one string store per row: `store(seg, off, value, count)` stores one.
template <class Store>
inline void store_each_row(uint16_t seg, uint16_t off, uint8_t value, uint16_t count, uint16_t rows,
                           uint16_t step, uint16_t wrap, Store&& store) {
  each_row(off, rows, step, wrap, [&](uint16_t o) { store(seg, o, value, count); });
}

// The bytes from `off` on, at most `count`, before the offset wraps inside its 64 KB
// segment.
inline uint32_t first_piece(uint16_t off, uint16_t count) {
  const uint32_t room = 0x10000u - off;
  return count < room ? count : room;
}

// copy_block: byte by byte forward, as one string move goes, in the pieces that neither
// offset wraps inside; `move(src_seg, src_off, dst_seg, dst_off, n)` moves one piece,
// so its offsets plus n stay within their segments.
template <class Move>
inline void move_in_pieces(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
                           uint16_t count, Move&& move) {
  while (count != 0) {
    uint32_t n = first_piece(src_off, count);
    const uint32_t m = first_piece(dst_off, count);
    if (m < n) n = m;
    move(src_seg, src_off, dst_seg, dst_off, n);
    src_off = static_cast<uint16_t>(src_off + n);
    dst_off = static_cast<uint16_t>(dst_off + n);
    count = static_cast<uint16_t>(count - n);
  }
}

}  // namespace pc::blocks
