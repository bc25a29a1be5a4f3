// The explorer's sine and cosine on any doubles (each 8 bytes of the input one argument,
// and the same argument's neighbours, so that the input can sit on an edge): the
// results must be MPFR's, correctly rounded, bit for bit, and NaN for infinities and
// NaN.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mpfr.h>

#include "explorer/trig.h"

namespace {

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

// The double nearest to sin x or cos x: 200 bits, rounded once more, cannot round
// otherwise (no sine or cosine of a double is that close to a tie).
double reference(double x, bool cosine) {
  static mpfr_t m, v;
  static const bool ready = (mpfr_inits2(200, m, v, static_cast<mpfr_ptr>(nullptr)), true);
  (void)ready;
  mpfr_set_d(m, x, MPFR_RNDN);
  if (cosine) mpfr_cos(v, m, MPFR_RNDN);
  else mpfr_sin(v, m, MPFR_RNDN);
  return mpfr_get_d(v, MPFR_RNDN);
}

void check(double x) {
  const double s = explorer::sine(x), c = explorer::cosine(x);
  if (!std::isfinite(x)) {
    if (std::isnan(s) && std::isnan(c)) return;
    std::fprintf(stderr, "%a: sine %a, cosine %a, not NaN\n", x, s, c);
    std::abort();
  }
  const double ws = reference(x, false), wc = reference(x, true);
  if (bits(s) != bits(ws) || bits(c) != bits(wc)) {
    std::fprintf(stderr, "%a: sine %a (rounded %a), cosine %a (rounded %a)\n", x, s, ws, c, wc);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    double x;
    std::memcpy(&x, data + i, 8);
    check(x);
    check(std::nextafter(x, 0.0));
    check(std::nextafter(x, x > 0 ? HUGE_VAL : -HUGE_VAL));
  }
  return 0;
}
