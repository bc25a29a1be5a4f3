// DRAWCHK.COM: the differential drawing check as a DOS program. It writes its records
// to DRAWCHK.OUT in the current directory; exit status 0 when all went out, 2 when the
// file could not be created or written.
#include "pc/pc.h"
#include "tests/dos/draw_cases.h"

namespace {

uint16_t handle = 0;
bool failed = false;

// INT 21h with DS:DX at `name_or_data`; returns AX, or -1 with the carry flag set.
int32_t dos_call(uint8_t function, uint16_t bx, uint16_t cx, const void* name_or_data) {
  pc::Regs r;
  r.ah() = function;
  r.bx = bx;
  r.cx = cx;
  const pc::FarPtr p = pc::far_ptr(name_or_data, cx);
  r.dx = p.off;
  pc::SegRegs s;
  s.ds = p.seg;
  s.es = pc::data_segment();
  const uint16_t flags = pc::int86x(0x21, r, r, s);
  return (flags & pc::kCarryFlag) ? -1 : r.ax;
}

void write_file(void*, const void* data, uint16_t size) {
  if (failed || size == 0) return;
  if (dos_call(0x40, handle, size, data) != size) failed = true;
}

}  // namespace

extern "C" int dos_main() {
  const int32_t h = dos_call(0x3C, 0, 0, "DRAWCHK.OUT");  // create, normal attributes
  if (h < 0) {
    pc::con_puts("DRAWCHK: cannot create DRAWCHK.OUT\n");
    return 2;
  }
  handle = static_cast<uint16_t>(h);
  const int records = drawcheck::run_all({write_file, nullptr});
  dos_call(0x3E, handle, 0, nullptr);
  if (failed) {
    pc::con_puts("DRAWCHK: writing DRAWCHK.OUT failed\n");
    return 2;
  }
  pc::con_printf("DRAWCHK: %d records\n", records);
  return 0;
}
