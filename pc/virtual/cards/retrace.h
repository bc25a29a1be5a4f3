// Beam timing seen through the status ports. There is no CPU clock in the virtual
// PC: the machine's I/O clock advances by one on every status read, so a program that
// polls a retrace bit sees it move after a fixed, repeatable number of reads.
#pragma once

#include <cstdint>

namespace pcv {

struct RetraceTiming {
  uint32_t frame_reads;     // status reads per displayed frame
  uint32_t vertical_reads;  // of those, the last ones fall in vertical retrace
  uint32_t line_reads;      // status reads per scan line
  uint32_t horizontal_reads;  // of those, the last ones fall in horizontal retrace

  constexpr bool vertical(uint64_t clock) const {
    return clock % frame_reads >= frame_reads - vertical_reads;
  }
  constexpr bool horizontal(uint64_t clock) const {
    return clock % line_reads >= line_reads - horizontal_reads;
  }
  // The beam is off the visible picture (either retrace): the CGA's "safe to touch
  // memory" bit.
  constexpr bool blanked(uint64_t clock) const { return vertical(clock) || horizontal(clock); }
};

// A frame of a thousand reads with two hundred in vertical retrace, so a probe that
// watches for a change over 32768 reads always sees several; the horizontal bit
// toggles every two reads, so a wait for its edges ends within a handful of reads.
inline constexpr RetraceTiming kRetrace{1000, 200, 4, 2};

}  // namespace pcv
