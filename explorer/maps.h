// The maps the explorer studies. Each takes the addresses of the current
// point's x and y and overwrites both with the image of the point; every right-hand
// side uses the values on entry. The evaluation order is fixed (an orbit depends on
// the last bit of every product), and the build forbids fused multiply-adds.
#pragma once

namespace explorer {

// A map as the plotting loop receives it.
using MapFn = void (*)(double* x, double* y);

// Parameters, read by the maps on every call and changed only by the menu.
extern double kamangle;  // rotation angle of the KAM torus, radians
extern double henon_a;
extern double henon_b;

// Puts the parameters back to their values at load, as the library's
// _reset_library_state does for its own; for tests, which start each case from a freshly
// loaded program.
void reset_parameters();

// x' = |x| + (1 - y), y' = x.
void gingerbreadman(double* x, double* y);
// The shear (x, y) -> (x, y - x^2) followed by a rotation through `kamangle`.
void KAMtorus(double* x, double* y);
// x' = (y + 1) - (x a) x, y' = b x.
void henonstrange(double* x, double* y);

}  // namespace explorer

#include "explorer/maps_inline.h"  // their definitions
