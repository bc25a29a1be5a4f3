/*
 * Moves pixel rows and text cells between video memory and plain buffers, and shifts or inverts
 * bitmaps held in memory. The two row copies turn a pixel into a video offset and a layout, give
 * up when the pixel lies outside, and then either visit four planes through the adapter's ports or
 * treat the row as consecutive bytes. Text cells bypass that address routine and compute their
 * offset directly. The shifts share one template that breaks a distance into passes of at most 8
 * bits, and they touch no video state.
 */
#include "gfx/hw/blocks.h"

#include "gfx/gfx.h"
#include "gfx/gfx_state.h"
#include "gfx/pixel.h"
#include "pc/pc.h"

namespace gfx {

namespace {

constexpr uint16_t kCgaSegment = 0xB800;
constexpr uint16_t kCgaStatus = 0x3DA;
constexpr uint8_t kHorizontalRetrace = 0x01;
// A status port that never changes (no colour adapter answering behind the segment)
// must not hang the transfer: give up waiting after this many reads.
constexpr int kRetracePolls = 4096;

// Returns both on a match and when the polls run out, without saying which, so callers simply
// carry on.
void wait_for_bit0(uint8_t wanted) {
  for (int i = 0; i < kRetracePolls; ++i)
    if ((pc::inp(kCgaStatus) & kHorizontalRetrace) == wanted) return;
}

// One pass of a row shift by 1 to 8 bits.
void shift_row_right(uint8_t* row, uint16_t n, unsigned s) {
  unsigned carry = 0;  // the bits the previous byte shifted out, in its low s bits
  for (uint16_t i = 0; i < n; ++i) {
    const unsigned b = row[i];
    // With s = 3, the byte B5h becomes 16h and leaves carry 5, which enters the next byte as A0h.
    // With s = 8 the whole byte becomes the carry, so the row moves by one byte.
    row[i] = static_cast<uint8_t>((b >> s) | (carry << (8 - s)));
    carry = b & ((1u << s) - 1);
  }
}

void shift_row_left(uint8_t* row, uint16_t n, unsigned s) {
  unsigned carry = 0;  // the bits the byte to the right shifted out, in its top s bits
  // Runs from the last byte to the first, because each byte takes in bits lost by its right-hand
  // neighbour and they must be read before being overwritten.
  for (uint16_t i = n; i-- > 0;) {
    const unsigned b = row[i];
    row[i] = static_cast<uint8_t>((b << s) | (carry >> (8 - s)));
    // The carry stays in its original top bits: with s = 3, B5h leaves A0h here, and the byte to
    // the left receives A0h >> 5 = 5.
    carry = b & (0xFF00u >> s) & 0xFF;
  }
}

template <void (*ShiftRow)(uint8_t*, uint16_t, unsigned)>
void shift_block(uint8_t* buffer, uint16_t row_bytes, uint16_t rows, uint16_t shift) {
  if (shift == 0 || row_bytes == 0) return;
  // Beyond the row's width every bit has left it.
  const uint32_t bits = uint32_t{row_bytes} * 8;
  // A shift of 20 on a 4-byte row runs as passes of 8, 8 and 4. On a 2-byte row it is cut to 16,
  // and two passes clear the row.
  uint32_t left = shift < bits ? shift : bits;
  for (uint16_t r = 0; r < rows; ++r) {
    uint8_t* row = buffer + static_cast<size_t>(r) * row_bytes;
    for (uint32_t s = left; s > 0;) {
      const unsigned step = s > 8 ? 8 : static_cast<unsigned>(s);
      ShiftRow(row, row_bytes, step);
      s -= step;
    }
  }
}

}  // namespace

void _get_screen_line(int16_t x, int16_t y, uint8_t* buffer, uint16_t count) {
  const RamAddr a = $$xy_to_ram(x, y);
  if (a.layout == Layout::outside) return;
  const uint16_t seg = _gfx.video_seg;
  if (a.flags & kFourPlanes) {
    _clean_up_ega();
    pc::outp(kGcIndex, kGcReadMapSelect);
    // The division drops a remainder: a count of 10 reads 2 bytes from each plane and leaves the
    // last 2 bytes of the buffer untouched.
    const uint16_t n = count / 4;
    for (uint8_t plane = 0; plane < 4; ++plane) {
      pc::outp(kGcData, plane);
      pc::read_block(seg, a.offset, buffer + plane * n, n);
    }
    return;
  }
  pc::read_block(seg, a.offset, buffer, count);
}

void _put_screen_line(int16_t x, int16_t y, const uint8_t* buffer, uint16_t count,
                      uint16_t plane_stride, uint16_t write_function, uint8_t first_mask,
                      uint8_t last_mask) {
  const RamAddr a = $$xy_to_ram(x, y);
  if (a.layout == Layout::outside) return;
  const uint16_t seg = _gfx.video_seg;
  const unsigned fn = write_function & 3;
  if (a.flags & kFourPlanes) {
    const uint16_t n = count / 4;
    if (n == 0) return;
    for (unsigned plane = 0; plane < 4; ++plane) {
      const uint8_t* src = buffer + plane * static_cast<size_t>(plane_stride);
      uint16_t off = a.offset;
      pc::outp(kSeqIndex, kSeqMapMask);
      // Gives 11h, 22h, 44h and 88h for planes 0 to 3; the low four bits enable the one plane
      // being written.
      pc::outp(kSeqData, static_cast<uint8_t>(0x11u << plane));
      pc::outp(kGcIndex, kGcBitMask);
      pc::outp(kGcData, first_mask);
      (void)pc::peekb(seg, off);  // latch load: the logical function combines with it
      pc::pokeb(seg, off++, src[0]);
      if (n >= 3) {
        pc::outp(kGcData, 0xFF);
        // A plain put under a full bit mask takes nothing from the latches, so the middle bytes
        // can go as one block. The other functions need the old byte latched before each write.
        if (fn == 0) {
          pc::write_block(seg, off, src + 1, static_cast<uint16_t>(n - 2));
          off = static_cast<uint16_t>(off + n - 2);
        } else {
          for (uint16_t i = 1; i + 1 < n; ++i, ++off) {
            (void)pc::peekb(seg, off);
            pc::pokeb(seg, off, src[i]);
          }
        }
      }
      // A row of one byte per plane has already been written under first_mask, and last_mask plays
      // no part; a caller with both edges in that byte must combine them in first_mask.
      if (n >= 2) {
        pc::outp(kGcData, last_mask);
        (void)pc::peekb(seg, off);
        pc::pokeb(seg, off, src[n - 1]);
      }
    }
    return;
  }
  if (count == 0) return;
  const PartialByteOp op = $partial_byte_ops[fn];
  const uint8_t* src = buffer;
  uint16_t off = a.offset;
  // The operation moves src and off on to the next byte itself, which is why the later calls
  // follow one another without increments.
  op(first_mask, src, seg, off);
  if (count == 1) return;
  if (count > 2) {
    const uint16_t middle = static_cast<uint16_t>(count - 2);
    if (fn == 0) {
      pc::write_block(seg, off, src, middle);
      src += middle;
      off = static_cast<uint16_t>(off + middle);
    } else {
      for (uint16_t i = 0; i < middle; ++i) op(0xFF, src, seg, off);
    }
  }
  op(last_mask, src, seg, off);
}

uint16_t _rw_screen_text(int16_t column, int16_t row, uint8_t* buffer, uint16_t cells,
                         int16_t direction) {
  if (cells == 0) return 0;
  const uint16_t seg = _gfx.video_seg;
  // 16-bit offset arithmetic, as the segment wraps.
  const uint32_t col = static_cast<uint16_t>(column - 1), line = static_cast<uint16_t>(row - 1);
  // bytes_per_row is doubled, so it counts cells here: with 80, column 3 of row 2 lies at 4 + 160
  // = 164.
  uint16_t off = static_cast<uint16_t>(col * 2 + line * 2 * _gfx.bytes_per_row);
  const bool wait = seg == kCgaSegment;
  for (uint16_t i = 0; i < cells; ++i, off = static_cast<uint16_t>(off + 2)) {
    if (wait) {
      // Waiting for the bit to clear first makes the second wait catch the beginning of a retrace,
      // not the tail of one already under way.
      wait_for_bit0(0);
      wait_for_bit0(kHorizontalRetrace);
    }
    uint8_t* cell = buffer + 2 * static_cast<size_t>(i);
    if (direction == 1) {
      pc::pokeb(seg, off, cell[0]);
      pc::pokeb(seg, static_cast<uint16_t>(off + 1), cell[1]);
    } else {
      cell[0] = pc::peekb(seg, off);
      cell[1] = pc::peekb(seg, static_cast<uint16_t>(off + 1));
    }
  }
  return cells;
}

void _shr_block(uint8_t* buffer, uint16_t row_bytes, uint16_t rows, uint16_t shift) {
  shift_block<shift_row_right>(buffer, row_bytes, rows, shift);
}

void _shl_block(uint8_t* buffer, uint16_t row_bytes, uint16_t rows, uint16_t shift) {
  shift_block<shift_row_left>(buffer, row_bytes, rows, shift);
}

void gfx_reverse_block(uint8_t* buffer, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
}

// Keeps the linear address but brings the offset below 16: B000h:1234h becomes B123h:0004h,
// leaving nearly a whole segment ahead before the offset wraps.
pc::FarPtr normalize_far_ptr(uint16_t offset, uint16_t segment) {
  return {static_cast<uint16_t>(offset & 0x0F), static_cast<uint16_t>(segment + (offset >> 4))};
}

}  // namespace gfx
