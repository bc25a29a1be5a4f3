// The explorer's own sine and cosine against a reference of 113 bits (the host's
// quadruple-precision library): correctly rounded for every argument tried, and equal
// to the host's double library wherever that one is correctly rounded.
// MAPX_TRIG_SAMPLES sets the number of random arguments (default 200000).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "explorer/trig.h"

extern "C" __float128 sinq(__float128);
extern "C" __float128 cosq(__float128);

namespace {

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

// Error of v against the reference, in units in the last place of v.
double ulp_error(double v, __float128 ref) {
  const double a = std::fabs(v);
  const double ulp = std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
  return static_cast<double>((static_cast<__float128>(v) - ref) / ulp);
}

struct Tally {
  long count = 0, ours_wrong = 0, host_wrong = 0, differ = 0, differ_host_right = 0;
  double ours_max = 0, host_max = 0;
};

// One function on one argument: ours must be the reference rounded; a difference from
// the host's library is allowed only where the host's result is not.
void check(Tally& t, double x, double ours, double host, __float128 ref) {
  const double want = static_cast<double>(ref);
  ++t.count;
  t.ours_max = std::max(t.ours_max, std::fabs(ulp_error(ours, ref)));
  t.host_max = std::max(t.host_max, std::fabs(ulp_error(host, ref)));
  if (bits(ours) != bits(want)) {
    if (++t.ours_wrong <= 5) ADD_FAILURE() << std::hexfloat << x << ": " << ours << ", rounded " << want;
  }
  if (bits(host) != bits(want)) ++t.host_wrong;
  if (bits(ours) != bits(host)) {
    ++t.differ;
    if (bits(host) == bits(want) && ++t.differ_host_right <= 5)
      ADD_FAILURE() << std::hexfloat << x << ": ours " << ours << ", host " << host;
  }
}

void report(const char* what, const Tally& t) {
  std::printf("%s: %ld arguments; ours max %.6f ulp, not correctly rounded %ld; host max %.6f ulp, "
              "not correctly rounded %ld; ours differs from host %ld times\n",
              what, t.count, t.ours_max, t.ours_wrong, t.host_max, t.host_wrong, t.differ);
  EXPECT_EQ(t.ours_wrong, 0) << what;
  EXPECT_EQ(t.differ_host_right, 0) << what << ": differs where the host is correctly rounded";
}

void check_argument(Tally& s, Tally& c, double x) {
  // Through a volatile so the compiler does not fold the host's calls.
  const volatile double vx = x;
  check(s, x, explorer::sine(x), std::sin(vx), sinq(x));
  check(c, x, explorer::cosine(x), std::cos(vx), cosq(x));
}

long samples() {
  const char* env = std::getenv("MAPX_TRIG_SAMPLES");
  return env != nullptr && *env != '\0' ? std::atol(env) : 200000;
}

TEST(Trig, RandomAnglesCorrectlyRounded) {
  std::mt19937_64 rng(20261223);
  std::uniform_real_distribution<double> angle(-2 * M_PI, 2 * M_PI);
  Tally s, c;
  const long n = samples();
  for (long i = 0; i < n; ++i) check_argument(s, c, angle(rng));
  report("sine, |x| < 2 pi", s);
  report("cosine, |x| < 2 pi", c);
}

// Every binade from 2^-30 to the largest doubles, both signs: the reduction's window of
// 2/pi at every offset.
TEST(Trig, AllMagnitudesCorrectlyRounded) {
  std::mt19937_64 rng(7);
  Tally s, c;
  const long n = samples() / 4;
  for (long i = 0; i < n; ++i) {
    const uint64_t exponent = 1023 - 30 + rng() % (30 + 1024);
    const uint64_t b = (rng() & 0x800FFFFFFFFFFFFFu) | (exponent << 52);
    check_argument(s, c, __builtin_bit_cast(double, b));
  }
  report("sine, 2^-30 <= |x| < 2^1024", s);
  report("cosine, 2^-30 <= |x| < 2^1024", c);
}

TEST(Trig, EdgeArguments) {
  Tally s, c;
  const double pio2 = __builtin_bit_cast(double, uint64_t{0x3FF921FB54442D18});
  const double cases[] = {
      5e-324, 2.2250738585072014e-308, 1e-300, 0x1p-27, 0x1.fffffffffffffp-28, 0x1p-26,
      0x1.fffffffffffffp-27, 0.78, std::nextafter(0.78, 0.0), M_PI_4, pio2, 2 * pio2, 3 * pio2,
      4 * pio2, std::nextafter(pio2, 0.0), std::nextafter(pio2, 4.0), 1e22, 0x1p63, 0x1p64,
      // The double nearest to a multiple of pi/2 of all.
      std::ldexp(6381956970095103.0, 797), 1.7976931348623157e308,
      __builtin_bit_cast(double, uint64_t{0x3FF4CCCCCCCCCCCC}),
  };
  for (double x : cases) {
    check_argument(s, c, x);
    check_argument(s, c, -x);
  }
  report("sine, edge arguments", s);
  report("cosine, edge arguments", c);

  EXPECT_EQ(bits(explorer::sine(0.0)), bits(0.0));
  EXPECT_EQ(bits(explorer::sine(-0.0)), bits(-0.0));
  EXPECT_EQ(explorer::cosine(-0.0), 1.0);
  EXPECT_EQ(bits(explorer::sine(-5e-324)), bits(-5e-324));
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(explorer::sine(x))) << x;
    EXPECT_TRUE(std::isnan(explorer::cosine(x))) << x;
  }
}

}  // namespace
