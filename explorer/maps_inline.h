// The maps' definitions, included by maps.h. Inline, so that the plotting loop runs
// the formula of a map it knows in place of a call: a call would send the point
// through memory and back on every cycle, on the loop's one chain of work from point
// to point.
#pragma once

#include <cmath>

#include "explorer/trig.h"

namespace explorer {

inline void gingerbreadman(double* x, double* y) {
  const double x0 = *x;
  const double s = 1.0 - *y;
  *x = std::fabs(x0) + s;
  *y = x0;
}

inline void KAMtorus(double* x, double* y) {
  const double x0 = *x;
  const double t = (x0 * x0) - *y;
  // Fresh every call: the angle may have been typed since the last point. The
  // project's own sine and cosine, so that every build follows the same orbit.
  const double sa = sine(kamangle);
  const double ca = cosine(kamangle);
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
