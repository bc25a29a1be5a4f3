// Line drawing below the public `line`: a device segment routed to the span fills or
// clipped in integer arithmetic and handed to the stepper, the rounding divide, and
// extended-precision helpers for decision values.
#pragma once

#include <cstdint>

namespace gfx {

// A segment in device pixels, endpoints in any order, device colour, style word (bit 15
// first, 1 = plot; 0xFFFF solid). Clips to the viewport.
void _drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour, uint16_t style);

// dividend / divisor rounded to the nearest integer, halves up. A zero divisor gives
// 0xFFFF, the limit of the quotient.
uint16_t _idiv(uint16_t dividend, uint16_t divisor);

// Extended-precision integers in memory, least significant word first: 48-bit values are
// three words, 64-bit values four; carries run through every word.
void decsn_var_add(uint16_t* value48, uint32_t addend);      // addend zero-extended
void add_l_to_d(uint16_t* value64, int32_t addend);          // addend sign-extended
void add_d_to_d(uint16_t* dst64, const uint16_t* src64);     // dst += src
void bump_d(uint16_t* p64, uint16_t* q64, uint32_t addend);  // q += addend; p += q
void long_mul(uint32_t a, int32_t b, uint16_t* result64);    // unsigned a x signed b

}  // namespace gfx
