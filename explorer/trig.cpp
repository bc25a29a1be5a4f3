// The argument is brought to r = x - q pi/2, |r| <= pi/4, as a double-double: below
// pi/4 r is x itself; above, x is an integer times a power of two, and that integer
// times a window of bits of 2/pi gives x 2/pi mod 4 in fixed point (no cancellation
// can lose what the window's 222 fraction bits hold). Then Taylor series in r^2,
// summed in double-double where a term is above 2^-50 or so and in doubles below,
// for a result within about 2^-100 relative before its one final rounding.
#include "explorer/trig.h"

#include <bit>
#include <cstdint>

namespace explorer {

namespace {

// An unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DD {
  double hi, lo;
};

// Exact sums and products (Knuth, Dekker): the rounded result and its error.
DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
DD fast_two_sum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}
DD two_prod(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1: halves of 26 bits
  const double p = a * b;
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fast_two_sum(p.hi, p.lo);
}
DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return fast_two_sum(s.hi, s.lo);
}

double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
// 2^k for a normal power.
double pow2(int k) { return from_bits(static_cast<uint64_t>(1023 + k) << 52); }

// Bits 1 to 1248 of 2/pi after the binary point, the first at the top of word 2;
// words 0 and 1 stand for the bits at and above the point (zero), so that a window
// may begin there.
constexpr uint32_t kTwoOverPi[] = {
    0x00000000, 0x00000000,
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
    0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
    0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
    0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D,
    0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08,
    0x56033046, 0xFC7B6BAB, 0xF0CFBC20,
};
// Bit i of 2/pi (i = 1 the first after the point) sits at position i + 63 of the table.
constexpr int kTableOffset = 63;

// The 32 table bits from position p on.
uint32_t table_bits(int p) {
  const int w = p >> 5, s = p & 31;
  if (s == 0) return kTwoOverPi[w];
  return (kTwoOverPi[w] << s) | (kTwoOverPi[w + 1] >> (32 - s));
}

constexpr int kWindowWords = 7;  // 2 quadrant bits and 222 fraction bits
constexpr DD kPiOver2 = {std::bit_cast<double>(uint64_t{0x3FF921FB54442D18}),
                         std::bit_cast<double>(uint64_t{0x3C91A62633145C07})};

// Bits [top - 63, top] of the little-endian words f (bits below 0 read as 0).
uint64_t bits_below(const uint32_t* f, int top) {
  const int low = top - 63;
  auto word = [&](int i) -> uint64_t { return i >= 0 && i < kWindowWords ? f[i] : 0; };
  const int k = low >= 0 ? low >> 5 : -((-low + 31) >> 5);
  const int s = low - 32 * k;
  const uint64_t v = word(k) | (word(k + 1) << 32);
  return s == 0 ? v : (v >> s) | (word(k + 2) << (64 - s));
}

struct Reduced {
  unsigned quadrant;  // x = quadrant pi/2 + r (mod 2 pi)
  DD r;
};

// x >= pi/4 or so, finite.
Reduced reduce(double x) {
  if (x < 0.78) return {0, {x, 0.0}};
  const uint64_t b = std::bit_cast<uint64_t>(x);
  const int e = static_cast<int>(b >> 52) - 1075;  // x = m 2^e
  const uint64_t m = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // Bits of 2/pi from e - 1 on: those before weigh m 2^(e - i), multiples of 4.
  uint32_t window[kWindowWords];  // little-endian
  const int start = e - 1 + kTableOffset;
  for (int j = 0; j < kWindowWords; ++j) window[kWindowWords - 1 - j] = table_bits(start + 32 * j);
  // m times the window, its low 224 bits: x 2/pi mod 4 with 222 bits after the point.
  uint32_t f[kWindowWords] = {};
  const uint32_t m_words[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; i + j < kWindowWords; ++j) {
      const uint64_t t = static_cast<uint64_t>(m_words[i]) * window[j] + f[i + j] + carry;
      f[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  unsigned quadrant = f[kWindowWords - 1] >> 30;
  f[kWindowWords - 1] &= 0x3FFFFFFF;
  // A fraction of a half or more is the next quadrant less the rest.
  const bool negative = (f[kWindowWords - 1] >> 29) != 0;
  if (negative) {
    ++quadrant;
    uint32_t borrow = 0;  // 2^222 - fraction, in place
    for (int j = 0; j < kWindowWords; ++j) {
      const uint64_t t = 0 - static_cast<uint64_t>(f[j]) - borrow;
      f[j] = static_cast<uint32_t>(t);
      borrow = (t >> 32) != 0 ? 1 : 0;
    }
    f[kWindowWords - 1] &= 0x3FFFFFFF;
  }
  int top = 32 * kWindowWords - 1;
  while (top >= 0 && ((f[top >> 5] >> (top & 31)) & 1) == 0) --top;
  if (top < 0) return {quadrant & 3, {0.0, 0.0}};
  // The leading 53 bits and the 53 after them, each exactly a double.
  const auto hi = static_cast<int64_t>(bits_below(f, top) >> 11);
  const auto lo = static_cast<int64_t>(bits_below(f, top - 53) >> 11);
  const int scale = top - 52 - 222;  // weight of the last bit of hi
  DD frac = {static_cast<double>(hi) * pow2(scale), static_cast<double>(lo) * pow2(scale - 53)};
  if (negative) frac = {-frac.hi, -frac.lo};
  return {quadrant & 3, mul(frac, kPiOver2)};
}

// Taylor coefficients as double-doubles: (-1)^k / (2k+1)! and (-1)^k / (2k)!, k = 1..7,
// then k = 8..14 as doubles.
constexpr uint64_t kSinDD[7][2] = {
    {0xBFC5555555555555, 0xBC65555555555555}, {0x3F81111111111111, 0x3C01111111111111},
    {0xBF2A01A01A01A01A, 0xBB6A01A01A01A01A}, {0x3EC71DE3A556C734, 0xBB6C154F8DDC6C00},
    {0xBE5AE64567F544E4, 0x3AFC062E06D1F209}, {0x3DE6124613A86D09, 0x3A8F28E0CC748EBE},
    {0xBD6AE7F3E733B81F, 0xB9E1D8656B0EE8CB},
};
constexpr uint64_t kSinTail[7] = {0x3CE952C77030AD4A, 0xBC62F49B46814157, 0x3BD71B8EF6DCF572,
                                  0xBB4761B41316381A, 0x3AB3F3CCDD165FA9, 0xBA1D1AB1C2DCCEA3,
                                  0x398259F98B4358AD};
constexpr uint64_t kCosDD[7][2] = {
    {0xBFE0000000000000, 0x0000000000000000}, {0x3FA5555555555555, 0x3C45555555555555},
    {0xBF56C16C16C16C17, 0x3BEF49F49F49F49F}, {0x3EFA01A01A01A01A, 0x3B3A01A01A01A01A},
    {0xBE927E4FB7789F5C, 0xBB3CBBC05B4FA99A}, {0x3E21EED8EFF8D898, 0xBAC2AEC959E14C06},
    {0xBDA93974A8C07C9D, 0xBA305D6F8A2EFD1F},
};
constexpr uint64_t kCosTail[7] = {0x3D2AE7F3E733B81F, 0xBCA6827863B97D97, 0x3C1E542BA4020225,
                                  0xBB90CE396DB7F853, 0x3AFF2CF01972F578, 0xBA688E85FC6A4E5A,
                                  0x39D0A18A2635085D};

// c_1 + c_2 z + c_3 z^2 + ... for the tables above.
DD series(const uint64_t (&dd)[7][2], const uint64_t (&tail)[7], DD z) {
  double t = from_bits(tail[6]);
  for (int k = 5; k >= 0; --k) t = from_bits(tail[k]) + z.hi * t;
  DD p = {t, 0.0};
  for (int k = 6; k >= 0; --k) p = add({from_bits(dd[k][0]), from_bits(dd[k][1])}, mul(p, z));
  return p;
}

// sin r = r + r z S(z) and cos r = 1 + z C(z), z = r^2, |r| <= pi/4.
double sin_reduced(DD r) {
  const DD z = mul(r, r);
  const DD w = mul(z, series(kSinDD, kSinTail, z));
  return add(r, mul(r, w)).hi;
}
double cos_reduced(DD r) {
  const DD z = mul(r, r);
  return add({1.0, 0.0}, mul(z, series(kCosDD, kCosTail, z))).hi;
}

double magnitude(double x) { return from_bits(std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63)); }

}  // namespace

double sine(double x) {
  const double a = magnitude(x);
  if (!(a <= 1.7976931348623157e308)) return x - x;  // NaN for infinities and NaN
  // Below 2^-26, x^3/6 is under half an ulp of x: sin x rounds to x.
  if (a < 1.4901161193847656e-08) return x;
  const Reduced red = reduce(a);
  double s = (red.quadrant & 1) != 0 ? cos_reduced(red.r) : sin_reduced(red.r);
  if ((red.quadrant & 2) != 0) s = -s;
  return x < 0 ? -s : s;
}

double cosine(double x) {
  const double a = magnitude(x);
  if (!(a <= 1.7976931348623157e308)) return x - x;
  // Below 2^-27, x^2/2 is under half an ulp below 1.
  if (a < 7.4505805969238281e-09) return 1.0;
  const Reduced red = reduce(a);
  double c = (red.quadrant & 1) != 0 ? sin_reduced(red.r) : cos_reduced(red.r);
  if (((red.quadrant + 1) & 2) != 0) c = -c;
  return c;
}

}  // namespace explorer
