// The differential drawing check: one table of drawing cases, built both as a DOS
// program (DRAWCHK.COM, run in DOSBox) and into the native tests (run on the virtual
// PC). Each case leaves a record of the video memory it drew into (every plane on the
// EGA/VGA) and of the graphics state; the two runs must agree byte for byte.
#pragma once

#include <cstdint>

namespace drawcheck {

// Where the records go: a file on DOS, a buffer in the tests.
struct Output {
  void (*write)(void* context, const void* data, uint16_t size);
  void* context;
};

// A record: its name and a NUL, the number of planes (one byte), a 32-bit little-endian
// length of the video memory bytes and those bytes (the planes one after the other),
// then a 16-bit length of the state bytes and those bytes.
// Names: "detect" (the adapter found, compared on its own), "info/probes" (what the
// detection probes answered, shown when detection differs), "numbers" (the maps' orbits
// and typed numbers as doubles, in the state bytes), then "<mode>/<case>".
//
// The state bytes: each status field 1 to 52 of the graphics record (words as two
// bytes, doubles as their eight), the screen mode set last, and the BIOS data area's
// video mode, column count and page-0 cursor (0449h, 044Ah-044Bh, 0450h-0451h).

// Runs every case for the adapter that screen() detects, ending in text mode.
// Returns the number of records written.
int run_all(const Output& out);

}  // namespace drawcheck
