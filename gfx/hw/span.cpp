#include "gfx/hw/span.h"

#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/hw/stepper.h"
#include "gfx/pixel.h"
#include "pc/pc.h"

namespace gfx {

namespace {

// A masked read-modify-write of one byte of the interleaved layouts.
void masked_byte(uint16_t seg, uint16_t off, uint8_t mask, uint8_t pattern, bool xor_mode) {
  pc::pokeb(seg, off, detail::merge_bits(pc::peekb(seg, off), mask, pattern, xor_mode));
}

// One byte of the planar layout under a bit mask (write mode 2: the colour number).
void planar_byte(uint16_t seg, uint16_t off, uint8_t mask, uint8_t colour) {
  pc::outp(kGcData, mask);
  (void)pc::peekb(seg, off);  // latch load
  pc::pokeb(seg, off, colour);
}

// Whole bytes of a run, stored or XORed.
void whole_bytes(uint16_t seg, uint16_t off, uint16_t n, uint8_t pattern, bool xor_mode) {
  if (!xor_mode) {
    pc::fill_block(seg, off, pattern, n);
    return;
  }
  for (uint16_t i = 0; i < n; ++i, ++off)
    pc::pokeb(seg, off, static_cast<uint8_t>(pc::peekb(seg, off) ^ pattern));
}

// One row of 8 pixels per byte, 1-bit layout.
void hline_bit1(uint16_t seg, uint16_t off, unsigned xbit, int width, uint8_t pattern,
                bool xor_mode) {
  int remaining = width - (8 - static_cast<int>(xbit));
  // A first byte under the full mask is stored as it is: it joins the block store.
  const bool first_whole = xbit == 0 && !xor_mode && remaining >= 0;
  if (!first_whole) masked_byte(seg, off++, _lbitmask[xbit], pattern, xor_mode);
  if (remaining <= 0 && !first_whole) return;
  const uint16_t whole = static_cast<uint16_t>(remaining / 8 + (first_whole ? 1 : 0));
  whole_bytes(seg, off, whole, pattern, xor_mode);
  off = static_cast<uint16_t>(off + whole);
  remaining %= 8;
  if (remaining != 0) masked_byte(seg, off, _rbitmask[remaining], pattern, xor_mode);
}

// One row of the planar layout. The first byte's mask is left in the bit-mask register;
// the block store needs 0xFF there, so a partial first byte is followed by one byte
// through the edge path with mask 0xFF.
void hline_planar(uint16_t seg, uint16_t off, unsigned xbit, int width, uint8_t colour,
                  bool xor_mode) {
  planar_byte(seg, off++, _lbitmask[xbit], colour);
  int remaining = width - (8 - static_cast<int>(xbit));
  if (remaining <= 0) return;
  if (remaining >= 8) {
    if (xbit != 0) {
      planar_byte(seg, off++, 0xFF, colour);
      remaining -= 8;
    }
    const uint16_t whole = static_cast<uint16_t>(remaining / 8);
    if (!xor_mode) {
      pc::fill_block(seg, off, colour, whole);  // no reads: the mask is full
    } else {
      for (uint16_t i = 0; i < whole; ++i) {
        (void)pc::peekb(seg, static_cast<uint16_t>(off + i));
        pc::pokeb(seg, static_cast<uint16_t>(off + i), colour);
      }
    }
    off = static_cast<uint16_t>(off + whole);
    remaining %= 8;
  }
  if (remaining != 0) planar_byte(seg, off, _rbitmask[remaining], colour);
}

// One row of 4 pixels per byte, 2-bit layout.
void hline_bit2(uint16_t seg, uint16_t off, unsigned xpel, int width, uint8_t pattern,
                bool xor_mode) {
  int remaining = width - (4 - static_cast<int>(xpel));
  // A first byte under the full mask is stored as it is: it joins the block store.
  const bool first_whole = xpel == 0 && !xor_mode && remaining >= 0;
  if (!first_whole) masked_byte(seg, off++, _lbitmask[2 * xpel], pattern, xor_mode);
  if (remaining <= 0 && !first_whole) return;
  const uint16_t whole = static_cast<uint16_t>(remaining / 4 + (first_whole ? 1 : 0));
  whole_bytes(seg, off, whole, pattern, xor_mode);
  off = static_cast<uint16_t>(off + whole);
  remaining %= 4;
  if (remaining != 0) masked_byte(seg, off, _rbitmask[2 * remaining], pattern, xor_mode);
}

}  // namespace

void gfx_fast_hline(int16_t x, int16_t y, int16_t width, int16_t rows, int colour) {
  if (width < 1 || rows < 1) return;
  if (width < 8) {
    for (int16_t r = 0; r < rows; ++r)
      _asm_line(x, static_cast<int16_t>(y + r), colour, static_cast<int16_t>(1 - width), 0,
                static_cast<int16_t>(2 - 2 * width), 0, static_cast<uint16_t>(width), kAxisX,
                0xFFFF);
    return;
  }
  _asm_hline(x, y, width, colour, rows);
}

void _asm_hline(int16_t x, int16_t y, int16_t width, int colour, int16_t rows) {
  const RamAddr a = $xy_to_ram(x, y);
  const uint16_t seg = _gfx.video_seg;
  const bool xor_mode = _gfx.xor_mode != 0;
  const uint16_t ux = static_cast<uint16_t>(x);
  // Each further row starts one row step below the previous one; on the interleaved
  // layouts through the bank wrap. Planar rows are linear, so no wrap is applied there:
  // a 64 KB user-resolution plane has rows at and past 0xFF00.
  const bool planar = a.layout == Layout::planar;
  const uint16_t row_step = planar ? _gfx.bytes_per_row : kBankStep;
  const uint16_t wrap = _gfx.bank_wrap;
  uint16_t off = a.offset;
  // Rows of whole bytes on the interleaved layouts (a clear, a byte-aligned box) are
  // the same string store each: handed over as one run of rows. Planar rows bracket
  // their stores with bit-mask writes and go row by row.
  if (!xor_mode && rows > 0 && (a.layout == Layout::bit1 || a.layout == Layout::bit2)) {
    const int per_byte = a.layout == Layout::bit1 ? 8 : 4;
    if (ux % per_byte == 0 && width % per_byte == 0) {
      const uint8_t pattern = a.layout == Layout::bit1 ? detail::hi_res_fill(colour) : detail::med_res_fill(colour);
      pc::fill_rows(seg, off, pattern, static_cast<uint16_t>(width / per_byte),
                    static_cast<uint16_t>(rows), row_step, wrap);
      return;
    }
  }
  for (int16_t r = 0; r < rows; ++r) {
    switch (a.layout) {
      case Layout::bit1:
        hline_bit1(seg, off, ux & 7, width, detail::hi_res_fill(colour), xor_mode);
        break;
      case Layout::planar:
        hline_planar(seg, off, ux & 7, width, static_cast<uint8_t>(colour), xor_mode);
        break;
      case Layout::bit2:
        hline_bit2(seg, off, ux & 3, width, detail::med_res_fill(colour), xor_mode);
        break;
      case Layout::outside:
        return;
    }
    off = static_cast<uint16_t>(off + row_step);
    if (!planar && off >= wrap) off = static_cast<uint16_t>(off - wrap);
  }
}

void _asm_vline(int16_t x, int16_t y, int16_t count, int colour) {
  const RamAddr a = $xy_to_ram(x, y);
  const uint16_t seg = _gfx.video_seg;
  const uint16_t ux = static_cast<uint16_t>(x);
  uint16_t off = a.offset;
  if (a.layout == Layout::planar) {
    pc::outp(kGcIndex, kGcBitMask);
    pc::outp(kGcData, $hi_res_pel_mask[ux & 7]);
    const uint16_t row = _gfx.bytes_per_row;
    pc::disable();
    for (int16_t i = 0; i < count; ++i, off = static_cast<uint16_t>(off + row)) {
      (void)pc::peekb(seg, off);  // latch load
      pc::pokeb(seg, off, static_cast<uint8_t>(colour));
    }
    pc::enable();
    return;
  }
  const bool two_bit = a.layout == Layout::bit2;
  const uint8_t mask = two_bit ? $med_res_pel_mask[ux & 3] : $hi_res_pel_mask[ux & 7];
  const uint8_t bits = two_bit ? detail::med_res_fill(colour) : detail::hi_res_fill(colour);
  const bool xor_mode = _gfx.xor_mode != 0;
  const uint16_t wrap = _gfx.bank_wrap;
  for (int16_t i = 0; i < count; ++i) {
    masked_byte(seg, off, mask, bits, xor_mode);
    off = static_cast<uint16_t>(off + kBankStep);
    if (off >= wrap) off = static_cast<uint16_t>(off - wrap);
  }
}

void _asm_pat_hline(int16_t x, int16_t y, uint8_t colour_byte, int16_t span_bytes,
                    const uint8_t* pattern, int16_t pattern_length, int16_t pattern_start,
                    uint8_t last_mask, uint8_t first_mask) {
  if (span_bytes < 0 || pattern_length < 1) return;
  const RamAddr a = $xy_to_ram(x, y);
  const uint16_t seg = _gfx.video_seg;
  const int row_len = a.layout == Layout::bit2 ? 2 * pattern_length : pattern_length;
  int p = pattern_start % row_len;
  if (p < 0) p += row_len;
  // The mask of the bytes between the edges: keep nothing (2-bit), paint all (others).
  const uint8_t full = a.layout == Layout::bit2 ? 0x00 : 0xFF;
  uint16_t off = a.offset;
  for (int k = 0; k <= span_bytes; ++k, ++off) {
    const uint8_t mask = k == 0 ? first_mask : (k == span_bytes ? last_mask : full);
    const uint8_t pat = pattern[p];
    if (++p == row_len) p = 0;
    switch (a.layout) {
      case Layout::bit2: {
        const uint8_t b = pc::peekb(seg, off);
        pc::pokeb(seg, off,
                  static_cast<uint8_t>((b & (pat | mask)) | (~pat & ~mask & colour_byte)));
        break;
      }
      case Layout::bit1: {
        const uint8_t s = pat & mask;
        const uint8_t b = pc::peekb(seg, off);
        pc::pokeb(seg, off, static_cast<uint8_t>(colour_byte ? b | s : b & ~s));
        break;
      }
      case Layout::planar:
        planar_byte(seg, off, pat & mask, colour_byte);
        break;
      case Layout::outside:
        return;
    }
  }
}

void gfx_dbl_pattern(const uint8_t* source, uint8_t* destination, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    const unsigned s = source[i];
    unsigned fields = 0;  // each source bit spread to a 2-bit field in the same position
    for (int bit = 0; bit < 8; ++bit)
      if (s & (1u << bit)) fields |= 3u << (2 * bit);
    fields = ~fields & 0xFFFF;  // a painted pixel is 00, one left alone 11
    destination[2 * i] = static_cast<uint8_t>(fields >> 8);
    destination[2 * i + 1] = static_cast<uint8_t>(fields);
  }
}

uint16_t gfx_rol(uint16_t value, int16_t count) {
  const unsigned c = static_cast<unsigned>(count) & 15;
  if (c == 0) return value;
  return static_cast<uint16_t>((value << c) | (value >> (16 - c)));
}

}  // namespace gfx
