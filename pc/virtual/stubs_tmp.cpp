// Placeholder bodies so the tree builds while the adapters are written; removed when
// each component lands.
#include "pc/virtual/machine.h"

namespace pcv {
void VideoBios::power_on(Machine&) {}
void VideoBios::int10(Machine&, pc::Regs&, pc::SegRegs&) {}
}  // namespace pcv
