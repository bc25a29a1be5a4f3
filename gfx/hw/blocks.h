// Screen-block transfer: rows of graphics memory to and from buffers, text cells, and
// bit shifts of bitmaps held in memory.
#pragma once

#include <cstdint>

namespace gfx {

// Copies count bytes of the row from the byte holding pixel (x, y) into buffer. In the
// four-plane modes the row is count / 4 bytes of each plane, plane 0 first, back to back.
// Nothing is copied for a pixel the active address routine reports outside.
void _get_screen_line(int16_t x, int16_t y, uint8_t* buffer, uint16_t count);

// Writes count bytes from buffer into the row from the byte holding pixel (x, y),
// combined by write_function (0 put, 1 and, 2 or, 3 xor; taken modulo 4); first_mask and
// last_mask select the bits of the first and last byte that may change. Four-plane modes:
// count / 4 bytes per plane, plane p's source at buffer + p * plane_stride; the adapter
// must be in write mode 0 with the matching function, and is left with plane 3 enabled
// and the bit mask changed (the caller ends with _clean_up_ega). A count below 1 (below
// 4 in the four-plane modes) writes nothing.
void _put_screen_line(int16_t x, int16_t y, const uint8_t* buffer, uint16_t count,
                      uint16_t plane_stride, uint16_t write_function, uint8_t first_mask,
                      uint8_t last_mask);

// Copies cells character cells (character, attribute) between buffer and the text screen
// from the 1-based column and row: direction 1 buffer to screen, else screen to buffer.
// On the colour adapter's memory each cell waits for the start of a horizontal retrace.
// Returns cells.
uint16_t _rw_screen_text(int16_t column, int16_t row, uint8_t* buffer, uint16_t cells,
                         int16_t direction);

// Shift every row of a bitmap (rows of row_bytes bytes, bit 7 first) right or left by
// shift bits; bits shifted past a row's end are lost, zeros come in. Shifts of 1 to 8 are
// the usual ones; a larger shift moves the row's bits by that many places all the same.
void _shr_block(uint8_t* buffer, uint16_t row_bytes, uint16_t rows, uint16_t shift);
void _shl_block(uint8_t* buffer, uint16_t row_bytes, uint16_t rows, uint16_t shift);

}  // namespace gfx
