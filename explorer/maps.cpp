#include "explorer/maps.h"

#include <cstdint>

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

}  // namespace explorer
