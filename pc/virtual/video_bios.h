// The video BIOS (INT 10h). It drives the adapters through the machine's own port and
// memory paths, as a program would.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"

namespace pcv {

class Machine;

class VideoBios {
 public:
  // Power-on: the BIOS data area and the adapter's start-up text mode.
  void power_on(Machine& m);
  // INT 10h with the registers in r (updated in place).
  void int10(Machine& m, pc::Regs& r, pc::SegRegs& s);
};

}  // namespace pcv
