// Horizontal and vertical spans: whole bytes stored at a time where the run allows, edge
// bytes masked. No clipping: callers hand over coordinates on the screen. On the planar
// layout the caller has set write mode 2 and left the index on the bit mask.
#pragma once

#include <cstdint>

namespace gfx {

// Entry i keeps the pixels from bit position i to the end of a byte / the first i pixels.
inline constexpr uint8_t _lbitmask[9] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};
inline constexpr uint8_t _rbitmask[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// rows rows of width pixels from (x, y) downward; runs below one byte go through the
// stepper. Nothing is drawn for a width or a row count below 1.
void gfx_fast_hline(int16_t x, int16_t y, int16_t width, int16_t rows, int colour);
// The same with byte-wide stores; width >= 8 (note: colour before rows).
void _asm_hline(int16_t x, int16_t y, int16_t width, int colour, int16_t rows);
// count pixels from (x, y) down one column; interrupts are off around the planar loop.
void _asm_vline(int16_t x, int16_t y, int16_t count, int colour);

// One row of span_bytes + 1 video bytes from the byte holding (x, y), painted through a
// cyclic pattern row that starts at byte pattern_start. The colour byte and the masks
// follow the layout: 2-bit, a fill byte of $med_res_color_mask and keep masks (1 = leave
// alone) with the pattern in gfx_dbl_pattern's form; 1-bit, zero clears and non-zero
// sets, paint masks; planar, the colour number and paint masks. A pattern_start past the
// row is taken modulo its length; an empty pattern or a negative span paints nothing.
void _asm_pat_hline(int16_t x, int16_t y, uint8_t colour_byte, int16_t span_bytes,
                    const uint8_t* pattern, int16_t pattern_length, int16_t pattern_start,
                    uint8_t last_mask, uint8_t first_mask);

}  // namespace gfx
