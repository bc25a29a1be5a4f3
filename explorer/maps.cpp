#include "explorer/maps.h"

#include <cmath>
#include <cstdint>

#include "explorer/trig.h"

namespace explorer {

namespace {

// Values at load by bit pattern: the angle is one unit in the last place below the
// double nearest to 1.3 ("%g" still shows it as 1.3).
constexpr double kKamangleAtLoad = __builtin_bit_cast(double, uint64_t{0x3FF4CCCCCCCCCCCC});
constexpr double kHenonAAtLoad = __builtin_bit_cast(double, uint64_t{0x3FF6666666666666});  // 1.4
constexpr double kHenonBAtLoad = __builtin_bit_cast(double, uint64_t{0x3FD3333333333333});  // 0.3

}  // namespace

double kamangle = kKamangleAtLoad;
double henon_a = kHenonAAtLoad;
double henon_b = kHenonBAtLoad;

void reset_parameters() {
  kamangle = kKamangleAtLoad;
  henon_a = kHenonAAtLoad;
  henon_b = kHenonBAtLoad;
}

void gingerbreadman(double* x, double* y) {
  const double x0 = *x;
  const double s = 1.0 - *y;
  *x = std::fabs(x0) + s;
  *y = x0;
}

void KAMtorus(double* x, double* y) {
  const double x0 = *x;
  const double t = (x0 * x0) - *y;
  // Fresh every call: the angle may have been typed since the last point. The
  // project's own sine and cosine, so that every build follows the same orbit.
  const double sa = sine(kamangle);
  const double ca = cosine(kamangle);
  *x = (sa * t) + (ca * x0);
  *y = (sa * x0) - (ca * t);
}

void henonstrange(double* x, double* y) {
  const double x0 = *x;
  const double q = (x0 * henon_a) * x0;
  *x = (*y + 1.0) - q;
  *y = henon_b * x0;
}

}  // namespace explorer
