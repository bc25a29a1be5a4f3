// Raw video memory of every adapter present, for byte-exact comparisons of runs.
// Layout (no header), in this order, each part only when its adapter is present:
//   EGA/VGA  plane 0, plane 1, plane 2, plane 3 (65536 bytes each)
//   MDA      4096 bytes at B000:0000; Hercules 65536 bytes at B000:0000
//   CGA      16384 bytes at B800:0000
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/virtual/machine/machine.h"

namespace host {

std::vector<uint8_t> vram_bytes(const pcv::Machine& m);

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void write_vram(const std::string& path, const pcv::Machine& m);

}  // namespace host
