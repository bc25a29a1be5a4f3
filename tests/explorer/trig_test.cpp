// The explorer's own sine and cosine against MPFR's, correctly rounded by construction
// (and kept to 200 bits for the error in ulps): correctly rounded for every argument
// tried, and equal to the host's double library wherever that one is correctly rounded.
// MAPX_TRIG_SAMPLES sets the number of random arguments (default 200000).
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include <mpfr.h>

#include "explorer/trig.h"

namespace {

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

// sin x or cos x to 200 bits, and that rounded to the nearest double.
class Reference {
 public:
  Reference() { mpfr_inits2(200, x_, value_, scratch_, static_cast<mpfr_ptr>(nullptr)); }
  ~Reference() { mpfr_clears(x_, value_, scratch_, static_cast<mpfr_ptr>(nullptr)); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  // The double nearest to sin x (or cos x): the 200-bit value rounded once more cannot
  // round otherwise, since no sine or cosine of a double is that close to a tie.
  double set(double x, bool cosine) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    if (cosine) mpfr_cos(value_, x_, MPFR_RNDN);
    else mpfr_sin(value_, x_, MPFR_RNDN);
    return mpfr_get_d(value_, MPFR_RNDN);
  }
  // Error of v against the last value set, in units in the last place of v.
  double ulp_error(double v) {
    const double a = std::fabs(v);
    const double ulp = std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
    mpfr_set_d(scratch_, v, MPFR_RNDN);
    mpfr_sub(scratch_, scratch_, value_, MPFR_RNDN);
    return mpfr_get_d(scratch_, MPFR_RNDN) / ulp;
  }

 private:
  mpfr_t x_, value_, scratch_;
};

struct Tally {
  long count = 0, ours_wrong = 0, host_wrong = 0, differ = 0, differ_host_right = 0;
  double ours_max = 0, host_max = 0;
};

// One function on one argument: ours must be the reference rounded; a difference from
// the host's library is allowed only where the host's result is not.
void check(Tally& t, double x, bool cosine, double ours, double host) {
  static Reference ref;
  const double want = ref.set(x, cosine);
  ++t.count;
  t.ours_max = std::max(t.ours_max, std::fabs(ref.ulp_error(ours)));
  t.host_max = std::max(t.host_max, std::fabs(ref.ulp_error(host)));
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
  check(s, x, false, explorer::sine(x), std::sin(vx));
  check(c, x, true, explorer::cosine(x), std::cos(vx));
}

// MAPX_TRIG_SAMPLES, or the default: a count that is not a positive whole number fails
// the test (0 when it does), rather than testing no argument.
long samples() {
  const char* env = std::getenv("MAPX_TRIG_SAMPLES");
  if (env == nullptr || *env == '\0') return 200000;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(env, &end, 10);
  if (errno != 0 || end == env || *end != '\0' || n <= 0 || !std::isdigit(static_cast<unsigned char>(*env))) {
    ADD_FAILURE() << "MAPX_TRIG_SAMPLES=" << env << " is not a positive whole number of arguments";
    return 0;
  }
  return n;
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
  const long n = (samples() + 3) / 4;  // at least one for any positive count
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

  // Where the quick path once went wrong by 1.47 ulp: just below 1/128, the nearest
  // table entry was taken as the one at 1/64.
  EXPECT_EQ(bits(explorer::sine(0x1.fffffffffffffp-8)), bits(0x1.fffeaaaaeeeeep-8));
  EXPECT_EQ(bits(explorer::sine(-0x1.fffffffffffffp-8)), bits(-0x1.fffeaaaaeeeeep-8));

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

// The edges of tables and of the reduction, a few ulps either side: multiples of 1/64
// and the points half-way between them, multiples of pi/256 and the points half-way
// between them (four turns' worth), both signs.
TEST(Trig, TableEdgesCorrectlyRounded) {
  Tally s, c;
  auto around = [&](double x) {
    double below = x, above = x;
    check_argument(s, c, x);
    check_argument(s, c, -x);
    for (int k = 0; k < 4; ++k) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 8.0 * x + 1.0);
      for (double v : {below, above}) {
        check_argument(s, c, v);
        check_argument(s, c, -v);
      }
    }
  };
  for (int i = 1; i <= 128; ++i) around(i / 128.0);
  const double pi = __builtin_bit_cast(double, uint64_t{0x400921FB54442D18});
  for (int j = 1; j <= 2 * 1024; ++j) around(j * (pi / 512));
  report("sine, table edges", s);
  report("cosine, table edges", c);
}

}  // namespace
