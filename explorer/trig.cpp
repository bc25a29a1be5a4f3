// Two ways to one result. The quick one: the argument brought to r = x - q pi/2 with
// |r| <= pi/4 (three pieces of pi/2 below 2^20, the exact reduction above), then
// sin r and cos r from a table of sines and cosines at multiples of 1/64 and short
// series in the rest, within about 2^-66 relative; a test tells whether that is close
// enough to decide the rounding. When it is not (about 0.15% of calls), the
// slow one: the exact reduction (x is an integer times a power of two, and that
// integer times a window of bits of 2/pi gives x 2/pi mod 4 in fixed point, no
// cancellation losing what the window's 222 fraction bits hold) and Taylor series in
// r^2 summed in double-double, within about 2^-100 relative before the final rounding.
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

double from_bits(uint64_t b) { return __builtin_bit_cast(double, b); }
double magnitude(double x) { return from_bits(__builtin_bit_cast(uint64_t, x) & ~(uint64_t{1} << 63)); }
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
constexpr DD kPiOver2 = {__builtin_bit_cast(double, uint64_t{0x3FF921FB54442D18}),
                         __builtin_bit_cast(double, uint64_t{0x3C91A62633145C07})};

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

// x >= 0, finite: the exact reduction.
Reduced reduce(double x) {
  if (x < 0.78) return {0, {x, 0.0}};
  const uint64_t b = __builtin_bit_cast(uint64_t, x);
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
double sin_series(DD r) {
  const DD z = mul(r, r);
  const DD w = mul(z, series(kSinDD, kSinTail, z));
  return add(r, mul(r, w)).hi;
}
double cos_series(DD r) {
  const DD z = mul(r, r);
  return add({1.0, 0.0}, mul(z, series(kCosDD, kCosTail, z))).hi;
}

// The quick reduction below 2^20: r = ((x - k C1) - k C2) - k C3, where C1 and C2 hold
// 31 and 32 bits of pi/2 (so that k C1 and k C2 are exact and x - k C1 cancels
// exactly) and C3 the next 53; the pieces miss pi/2 by 2^-122. r is within 2^-96;
// false where that is too little of r (x near a multiple of pi/2).
constexpr double kQuickLimit = 1048576.0;  // 2^20
bool reduce_quick(double x, Reduced* out) {
  if (x < 0.78) {
    *out = {0, {x, 0.0}};
    return true;
  }
  if (x >= kQuickLimit) return false;
  constexpr double kTwoOverPiD = __builtin_bit_cast(double, uint64_t{0x3FE45F306DC9C883});
  constexpr double kC1 = __builtin_bit_cast(double, uint64_t{0x3FF921FB54400000});
  constexpr double kC2 = __builtin_bit_cast(double, uint64_t{0x3DD0B4611A600000});
  constexpr double kC3 = __builtin_bit_cast(double, uint64_t{0x3BA3198A2E037073});
  const auto k = static_cast<int32_t>(x * kTwoOverPiD + 0.5);
  const double kd = k;
  const DD r2 = two_sum(x - kd * kC1, -(kd * kC2));
  const DD r = fast_two_sum(r2.hi, r2.lo - kd * kC3);
  if (magnitude(r.hi) < 9.5367431640625e-07) return false;  // 2^-20
  *out = {static_cast<unsigned>(k) & 3, r};
  return true;
}

// sin and cos of i/64, i = 0..51, as double-doubles: sin hi, lo, cos hi, lo.
constexpr uint64_t kTable[52][4] = {
    {0x0000000000000000, 0x0000000000000000, 0x3FF0000000000000, 0x0000000000000000},
    {0x3F8FFFAAAAEEEED5, 0xBC02AB639A9F0776, 0x3FEFFF000155549F, 0x3C828A28A03A5EF3},
    {0x3F9FFEAAAEEEE86F, 0xBC3CD406FB224AE2, 0x3FEFFC00155527D3, 0xBC83B54492D89B5B},
    {0x3FA7FDC01032FBA9, 0xBC4599BDF46E997A, 0x3FEFF7006BFDF99F, 0xBC78B3B560648D5F},
    {0x3FAFFAAAEEED4EDB, 0xBC42D16D32684B69, 0x3FEFF0015549F4D3, 0x3C8328387B99426F},
    {0x3FB3FACB12D1755B, 0xBC5921915299468B, 0x3FEFE7034129EF6F, 0xBC6CBF4337C96F97},
    {0x3FB7F701032550E4, 0x3C3AFC2D1800501A, 0x3FEFDC06BF7E6B9B, 0x3C831902B535F8DB},
    {0x3FBBF1B78568391D, 0x3C5E91841DEA4CC8, 0x3FEFCF0C800E99B1, 0x3C6EA3D786D186AC},
    {0x3FBFEAAEEE86EE36, 0xBC4AFCB2BCC6F03B, 0x3FEFC015527D5BD3, 0x3C8B68F35094EFB8},
    {0x3FC1F0D3D7AFCEAF, 0xBC66EF95099769A5, 0x3FEFAF22263C4BD3, 0xBC552ACE133A2769},
    {0x3FC3EB312C5D66CB, 0x3C647D666B66CB91, 0x3FEF9C340A7CC428, 0x3C8C5B6B063B7462},
    {0x3FC5E44FCFA126F3, 0xBC66F443063F89B6, 0x3FEF874C2E1EECF6, 0xBC8C6514E1332B16},
    {0x3FC7DC102FBAF2B5, 0x3C45AB50E23C97C3, 0x3FEF706BDF9ECE1C, 0xBC8698C80C36DCB4},
    {0x3FC9D252D0CEC312, 0x3C59C43D80B1137D, 0x3FEF57948CFF6797, 0x3C6E3A0D3E03B1D4},
    {0x3FCBC6F84EDC6199, 0x3C69C1A56A7B0CAB, 0x3FEF3CC7C3B3D16E, 0xBC621A3AD28A3494},
    {0x3FCDB9E15FB5A5D0, 0xBC632E20D6CC6FC2, 0x3FEF20073086649F, 0x3C7B940416C1984B},
    {0x3FCFAAEED4F31577, 0xBC615D88508E32B8, 0x3FEF01549F7DEEA1, 0x3C8D3C1E99E5CAFD},
    {0x3FD0CD00CEF36436, 0xBC79FB0A0C93E2B4, 0x3FEEE0B1FBC0F11C, 0xBC4BFD2380BBC3B1},
    {0x3FD1C37D64C6B876, 0x3C746076FE0DCFF4, 0x3FEEBE214F76EFA8, 0xBC802F9F12BA543E},
    {0x3FD2B8DDC43EB49F, 0x3C61553899F2D807, 0x3FEE99A4C3A7CD83, 0xBC82264B1BC53CE8},
    {0x3FD3AD129769D3D8, 0x3C003D550487839A, 0x3FEE733EA0193D40, 0xBC86428B3546CE13},
    {0x3FD4A00C9B0F3D20, 0x3C7823BA6BB08EAD, 0x3FEE4AF14B2A449C, 0xBC868CA02E8A6833},
    {0x3FD591BC9FA2F597, 0x3C67C74BAC3FE0CB, 0x3FEE20BF49ACD6C1, 0xBC5660AEC7EF636B},
    {0x3FD682138A38D7F7, 0xBC7D889202444AAD, 0x3FEDF4AB3EBD875E, 0xBC8E2D8A7E6736C4},
    {0x3FD7710255764214, 0xBC66EAD7314BB6CE, 0x3FEDC6B7EB995912, 0x3C54B364776DCD35},
    {0x3FD85E7A12826949, 0x3C78A40E9B5FACE0, 0x3FED96E82F71A9DC, 0x3C8FF61BD5D2039D},
    {0x3FD94A6BE9F546C5, 0xBC769CE13E683F58, 0x3FED653F073E4040, 0xBC876236434BEC37},
    {0x3FDA34C91CC50CCA, 0xBC5A310E3B50CECD, 0x3FED31BF8D8D7C06, 0x3C7E60DD3089CBDD},
    {0x3FDB1D8305321617, 0xBC7AE242CB99F519, 0x3FECFC6CFA52AD9F, 0x3C88B5B5508F2A0D},
    {0x3FDC048B17B140A3, 0x3C619FE6757E9FA7, 0x3FECC54AA2B2972E, 0x3C64EE162BA83A98},
    {0x3FDCE9D2E3D4A51F, 0xBC62FC8A12DAE298, 0x3FEC8C5BF8CE1A84, 0x3C7AB3D1A1590123},
    {0x3FDDCD4C15329C9A, 0x3C70D4C6E171FD9A, 0x3FEC51A48B8B175E, 0xBC61BBB43B9AA880},
    {0x3FDEAEE8744B05F0, 0xBC5789B43C9B027D, 0x3FEC1528065B7D50, 0xBC8892111312E828},
    {0x3FDF8E99E76ABC97, 0x3C59D950AF2D00A3, 0x3FEBD6EA310294F5, 0x3C731BBCC88C109D},
    {0x3FE0362939C69955, 0xBC82D8CD78397B01, 0x3FEB96EEEF58840E, 0x3C545A3CC78FADE0},
    {0x3FE0A4021E9E1001, 0xBC86F643A13914F6, 0x3FEB553A410C104E, 0x3C58FF7947027A15},
    {0x3FE110D0C4B69C3B, 0x3C8D918998809981, 0x3FEB11D04162A4C6, 0x3C71DD561EFBC0C2},
    {0x3FE17C8E5F2EEDB0, 0x3C635E57102E2488, 0x3FEACCB526F69DE5, 0x3C88FB6A8DD6B6CC},
    {0x3FE1E7343236574C, 0x3C722A3FA4F41D5A, 0x3FEA85ED4373E02D, 0x3C69BE06385EC792},
    {0x3FE250BB93788BBB, 0x3C7EA3D02457BCCE, 0x3FEA3D7D0352BDCF, 0xBC868DBAECA19669},
    {0x3FE2B91DEA88421E, 0xBC8FA371DB216AB0, 0x3FE9F368ED912F85, 0xBC81D200C5791606},
    {0x3FE32054B148BC4F, 0x3C8F6B42095A135B, 0x3FE9A7B5A36A6514, 0x3C8722CFCC9FA7A9},
    {0x3FE386597456282B, 0xBC710FADA93B07A8, 0x3FE95A67E00CB1FD, 0xBC80BEFDA21F862D},
    {0x3FE3EB25D36CD53A, 0xBC5BE570E1570FC0, 0x3FE90B84784DDAF7, 0xBC70FEB10AB93B87},
    {0x3FE44EB381CF386B, 0xBC83ED6C1E6A5505, 0x3FE8BB105A5DC900, 0x3C8863E03E9474C1},
    {0x3FE4B0FC46AAB761, 0x3C20DA05738CC59C, 0x3FE869108D77A6C6, 0x3C7338FFE2BFE9DD},
    {0x3FE511F9FD7B351C, 0xBC85C0E861C48831, 0x3FE8158A31916D5D, 0xBC6DE8B90B8228DE},
    {0x3FE571A6966D59B3, 0x3C5C843B4D0FB197, 0x3FE7C0827F09E54F, 0xBC6C73D6D72AEE68},
    {0x3FE5CFFC16BF8F0D, 0x3C896CB370EB578A, 0x3FE769FEC655211F, 0xBC6827D5CF8C68C5},
    {0x3FE62CF49921AC79, 0xBC8EDD9855B6241A, 0x3FE712046FA77678, 0x3C8425B0A5029C81},
    {0x3FE6888A4E134B2F, 0xBC86B7D37644D5E6, 0x3FE6B898FA9EFB5D, 0x3C715AC786CCF4B2},
    {0x3FE6E2B77C40BDE1, 0xBC70E729857FAD53, 0x3FE65DC1FDEB8CBA, 0xBC597C1B47337C77},
};

// The rows the quick path reads, one for each i: the sine's P, its low part, then Q in
// two pieces, the leading one of 26 bits (so that its products with 26- and 27-bit
// numbers are exact) and the rest; then the same for the cosine. sin(a + t) =
// Sa cos t + Ca sin t and cos(a + t) = Ca cos t - Sa sin t are both P cos t + Q sin t,
// with (P, Q) = (Sa, Ca) for the sine and (Ca, -Sa) for the cosine: one formula, and
// which of the two is taken is an offset, not a branch (the quadrant is as good as random
// from one angle to the next).
struct Row {
  double v[8];
};
constexpr double leading26(double v) {
  return __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, v) & ~((uint64_t{1} << 27) - 1));
}
constexpr Row make_row(const uint64_t (&t)[4]) {
  const double sa = __builtin_bit_cast(double, t[0]), sal = __builtin_bit_cast(double, t[1]);
  const double ca = __builtin_bit_cast(double, t[2]), cal = __builtin_bit_cast(double, t[3]);
  // hi - leading26(hi) is exact; adding lo rounds it within 2^-79 of Q.
  const double cah = leading26(ca), sah = leading26(sa);
  return {{sa, sal, cah, (ca - cah) + cal, ca, cal, -sah, -((sa - sah) + sal)}};
}
struct Rows {
  Row row[52];
};
constexpr Rows make_rows() {
  Rows rows{};
  for (int i = 0; i < 52; ++i) rows.row[i] = make_row(kTable[i]);
  return rows;
}
constexpr Rows kRows = make_rows();

uint64_t bits_of(double v) { return __builtin_bit_cast(uint64_t, v); }
// v with its sign bit flipped when s is 1.
double flip_sign(double v, uint64_t s) { return from_bits(bits_of(v) ^ (s << 63)); }

// The quick sin(r + q pi/2): sin r, cos r, -sin r or -cos r. With a = i/64 nearest to
// |r| and t = |r| - a = th + tl (th exact: i is 0 below 1/128), P cos t + Q sin t =
// P + Q th + Q tl + P (cos th - 1) - P th tl + Q (sin th - th), to within 2^-66 of the
// result. Q th is Qh th1 + Qh th2 + Qt th with th = th1 + th2 split in 26 and 27 bits, the
// first two exact, and P + Qh th1 is an exact sum of two (|P| >= |Qh th1|, or P = 0).
// False when the rounding is not decided by that.
bool quick(DD r, unsigned q, double* out) {
  const uint64_t r_negative = bits_of(r.hi) >> 63;
  const double rh = magnitude(r.hi), rl = flip_sign(r.lo, r_negative);
  const unsigned use_cos = q & 1;
  // sin is odd, cos even; the quadrant's half turn negates either.
  const uint64_t negative = ((q >> 1) & 1) ^ (r_negative & (use_cos ^ 1));
  // rh 64 rounded to the nearest integer (ties to even) by the sum with 1.5 2^52: exact,
  // unlike rh 64 + 0.5 truncated, which can round up from just below a half.
  constexpr double kRound = 6755399441055744.0;  // 1.5 2^52
  const double n = (rh * 64.0 + kRound) - kRound;
  if (!(n <= 51.0)) return false;
  const double* row = kRows.row[static_cast<int>(n)].v + 4 * use_cos;
  const double p = row[0], pl = row[1], qh = row[2], qt = row[3];
  const double th = rh - n * 0.015625, tl = rl;
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double c = kSplit * th;
  const double th1 = c - (c - th), th2 = th - th1;
  const double z = th * th;
  const double cm1 = z * (-0.5 + z * (4.1666666666666664e-02 +
                                      z * (-1.3888888888888889e-03 + z * 2.4801587301587302e-05)));
  const double sm = th * z * (-1.6666666666666666e-01 +
                              z * (8.3333333333333332e-03 +
                                   z * (-1.9841269841269841e-04 + z * 2.7557319223985893e-06)));
  const double qf = qh + qt;
  const DD head = fast_two_sum(p, qh * th1);
  const double rest =
      ((((pl + qh * th2) + (qt * th + qf * tl)) + head.lo) - p * th * tl + qf * sm) + p * cm1;
  // Both ends of the interval the true value lies in must round alike.
  const double err = magnitude(head.hi) * 1.0842021724855044e-19;  // 2^-63
  const double up = head.hi + (rest + err), down = head.hi + (rest - err);
  if (up != down) return false;
  *out = flip_sign(up, negative);
  return true;
}

// sin(x + shift pi/2) for x >= 2^-27, finite, shift 0 (the sine) or 1 (the cosine).
double evaluate(double a, unsigned shift) {
  Reduced red;
  if (!reduce_quick(a, &red)) red = reduce(a);
  double v = 0.0;
  if (!quick(red.r, red.quadrant + shift, &v)) {
    red = reduce(a);
    const unsigned q = red.quadrant + shift;
    v = (q & 1) != 0 ? cos_series(red.r) : sin_series(red.r);
    if ((q & 2) != 0) v = -v;
  }
  return v;
}

}  // namespace

double sine(double x) {
  const double a = magnitude(x);
  if (!(a <= 1.7976931348623157e308)) return x - x;  // NaN for infinities and NaN
  // Below 2^-26, x^3/6 is under half an ulp of x: sin x rounds to x.
  if (a < 1.4901161193847656e-08) return x;
  return flip_sign(evaluate(a, 0), bits_of(x) >> 63);
}

double cosine(double x) {
  const double a = magnitude(x);
  if (!(a <= 1.7976931348623157e308)) return x - x;
  // Below 2^-27, x^2/2 is under half an ulp below 1.
  if (a < 7.4505805969238281e-09) return 1.0;
  return evaluate(a, 1);
}

}  // namespace explorer
