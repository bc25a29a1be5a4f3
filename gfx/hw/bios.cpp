// The BIOS and DOS gateway and the port probes of adapter detection.
#include "gfx/hw/bios.h"

#include "pc/pc.h"

namespace gfx {

uint16_t gfx_ds = 0;

uint16_t call_bios(int which, const BiosRegs* in, BiosRegs* out) {
  pc::SegRegs s;
  s.ds = s.es = gfx_ds != 0 ? gfx_ds : pc::data_segment();
  gfx_ds = 0;
  const uint8_t vector = (which & 0xFF) == 0x10 ? 0x10 : 0x21;
  return pc::int86x(vector, *in, *out, s);
}

int _gfx_call_dos(int function, int dx) {
  BiosRegs r;
  r.ah() = static_cast<uint8_t>(function);
  r.dx = static_cast<uint16_t>(dx);
  call_bios(0x21, &r, &r);
  return r.ax;
}

int _gfx_lpeek(uint16_t offset, uint16_t segment) { return pc::peekb(segment, offset); }

int _check_crsr_reg(int index_port) {
  const uint16_t index = static_cast<uint16_t>(index_port);
  const uint16_t data = static_cast<uint16_t>(index + 1);
  pc::outp(index, 0x0F);  // cursor address low
  const uint8_t saved = pc::inp(data);
  pc::outp(data, 0x5A);
  // The card needs no settling time here: a port write has landed when outp returns.
  const bool answered = pc::inp(data) == 0x5A;
  pc::outp(data, saved);
  return answered ? 1 : 0;
}

int _check_hercules_card() {
  constexpr uint16_t kStatus = 0x3BA;
  constexpr uint8_t kRetrace = 0x80;
  const uint8_t first = pc::inp(kStatus) & kRetrace;
  for (int i = 0; i < 0x8000; ++i)
    if ((pc::inp(kStatus) & kRetrace) != first) return 1;
  return 0;
}

}  // namespace gfx
