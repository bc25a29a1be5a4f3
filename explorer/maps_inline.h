// The maps' definitions, included by maps.h. Inline, so that the plotting loop runs
// the formula of a map it knows in place of a call: a call would send the point
// through memory and back on every cycle, on the loop's one chain of work from point
// to point.
#pragma once

#include <cmath>
#include <cstdint>

#include "explorer/trig.h"

namespace explorer {

inline void gingerbreadman(double* x, double* y) {
  const double x0 = *x;
  const double s = 1.0 - *y;
  *x = std::fabs(x0) + s;
  *y = x0;
}

// The KAM torus' sine and cosine, with the angle they belong to. The angle changes
// only in the menu: a point that finds the angle of the last one takes the two as they
// are, and the first point after a change computes them, which gives the bits of
// computing them at every point. The project's own sine and cosine, so that every
// build follows the same orbit.
struct KamRotation {
  uint64_t angle_bits;
  double s, c;
};
// Those of the angle at load (maps.cpp), which maps_test holds against the functions:
// the rotation at load.
inline constexpr KamRotation kKamRotationAtLoad = {0x3FF4CCCCCCCCCCCC, 0x1.ed577f9c51e4bp-1,
                                                   0x1.11eb3682a4c63p-2};
inline KamRotation kam_rotation = kKamRotationAtLoad;

[[gnu::noinline]] inline void rotate_kam_to(double angle) {
  kam_rotation = {__builtin_bit_cast(uint64_t, angle), sine(angle), cosine(angle)};
}

inline void KAMtorus(double* x, double* y) {
  const double x0 = *x;
  const double t = (x0 * x0) - *y;
  const double angle = kamangle;  // may have been typed since the last point
  if (__builtin_bit_cast(uint64_t, angle) != kam_rotation.angle_bits) rotate_kam_to(angle);
  const double sa = kam_rotation.s;
  const double ca = kam_rotation.c;
  *x = (sa * t) + (ca * x0);
  *y = (sa * x0) - (ca * t);
}

inline void henonstrange(double* x, double* y) {
  const double x0 = *x;
  const double q = (x0 * henon_a) * x0;
  *x = (*y + 1.0) - q;
  *y = henon_b * x0;
}

}  // namespace explorer
