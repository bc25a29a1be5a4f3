// The library's gateway to the machine's firmware and the probes of adapter detection:
// software interrupts with a six-word register block, one DOS function, a byte peek at
// segment:offset, the 6845 cursor-register probe and the Hercules retrace probe.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"

namespace gfx {

// Register block of `call_bios`: AX BX CX DX SI DI, in this order, with their byte
// halves; the PC interface's own block is that block (its FLAGS word, after the six,
// is what call_bios returns).
using BiosRegs = pc::Regs;

// When nonzero, the next call_bios runs with this as its data and extra segment and
// clears it. Nothing in the library sets it; a program handing a table at DS:DX does.
extern uint16_t gfx_ds;

// INT 10h when the low byte of `which` is 10h, INT 21h otherwise. `out` may be `in`.
// Returns FLAGS after the interrupt (carry in bit 0).
uint16_t call_bios(int which, const BiosRegs* in, BiosRegs* out);

// One DOS function: AH = low byte of `function`, DX = `dx`. Returns AX. Used with 02h
// (write the character in DL) and 01h (read a key with echo, the character in AL).
int _gfx_call_dos(int function, int dx);

// The byte at segment:offset, 0 to 255.
int _gfx_lpeek(uint16_t offset, uint16_t segment);

// 1 when a 6845 answers at `index_port` (3D4h or 3B4h): the cursor-address-low
// register takes a value and reads it back. The register keeps its old value.
int _check_crsr_reg(int index_port);

// 1 when bit 7 of the Hercules status port 3BAh (vertical retrace) moves within 8000h
// further reads.
int _check_hercules_card();

}  // namespace gfx
