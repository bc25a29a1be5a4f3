// Two ways to one result. The quick one, below 2^20: the argument brought to
// x = m pi/256 + t with |t| <= pi/512 (two or three pieces of pi/256), then the sine and
// cosine of m pi/256 from a table of a quarter turn and short series in t, within about
// 2^-65 relative; a test tells whether that is close enough to decide the rounding.
// Where it is not (about 0.16% of calls), and above 2^20, the slow one: the exact
// reduction (x is an integer times a power of two, and that integer times a window of
// bits of 2/pi gives x 2/pi mod 4 in fixed point, no cancellation losing what the
// window's 222 fraction bits hold) and Taylor series in r^2 summed in double-double,
// within about 2^-100 relative before the final rounding.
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

uint64_t bits_of(double v) { return __builtin_bit_cast(uint64_t, v); }
// v with its sign bit flipped when s is 1.
double flip_sign(double v, uint64_t s) { return from_bits(bits_of(v) ^ (s << 63)); }

// sin(j pi/256), j = 0..128, as double-doubles (hi, lo), their bits.
constexpr uint64_t kSinTable[129][2] = {
    {0x0000000000000000, 0x0000000000000000}, {0x3F8921D1FCDEC784, 0x3C29878EBE836D9D},
    {0x3F992155F7A3667E, 0xBBFB1D63091A0130}, {0x3FA2D865759455CD, 0x3C2686F65BA93AC0},
    {0x3FA91F65F10DD814, 0xBC2912BD0D569A90}, {0x3FAF656E79F820E0, 0xBC22E1EBE392BFFE},
    {0x3FB2D52092CE19F6, 0xBC49A088A8BF6B2C}, {0x3FB5F6D00A9AA419, 0xBC4F4022D03F6C9A},
    {0x3FB917A6BC29B42C, 0xBC3E2718D26ED688}, {0x3FBC3785C79EC2D5, 0xBC24F39DF133FB21},
    {0x3FBF564E56A9730E, 0x3C4A2704729AE56D}, {0x3FC139F0CEDAF577, 0xBC6523434D1B3CFA},
    {0x3FC2C8106E8E613A, 0x3C513000A89A11E0}, {0x3FC45576B1293E5A, 0xBC5285A24119F7B1},
    {0x3FC5E214448B3FC6, 0x3C6531FF779DDAC6}, {0x3FC76DD9DE50BF31, 0x3C61D5EEEC501B2F},
    {0x3FC8F8B83C69A60B, 0xBC626D19B9FF8D82}, {0x3FCA82A025B00451, 0xBC687905FFD084AD},
    {0x3FCC0B826A7E4F63, 0xBC1AF1439E521935}, {0x3FCD934FE5454311, 0x3C675B92277107AD},
    {0x3FCF19F97B215F1B, 0xBC642DEEF11DA2C4}, {0x3FD04FB80E37FDAE, 0xBC0412CDB72583CC},
    {0x3FD111D262B1F677, 0x3C7824C20AB7AA9A}, {0x3FD1D3443F4CDB3E, 0xBC6720D41C13519E},
    {0x3FD294062ED59F06, 0xBC75D28DA2C4612D}, {0x3FD35410C2E18152, 0xBC73CB002F96E062},
    {0x3FD4135C94176601, 0x3C70C97C4AFA2518}, {0x3FD4D1E24278E76A, 0x3C62417218792858},
    {0x3FD58F9A75AB1FDD, 0xBC1EFDC0D58CF620}, {0x3FD64C7DDD3F27C6, 0x3C510D2B4A664121},
    {0x3FD7088530FA459F, 0xBC744B19E0864C5D}, {0x3FD7C3A9311DCCE7, 0x3C19A3F21EF3E8D9},
    {0x3FD87DE2A6AEA963, 0xBC672CEDD3D5A610}, {0x3FD9372A63BC93D7, 0x3C6684319E5AD5B1},
    {0x3FD9EF7943A8ED8A, 0x3C66DA81290BDBAB}, {0x3FDAA6C82B6D3FCA, 0xBC7D5F106EE5CCF7},
    {0x3FDB5D1009E15CC0, 0x3C65B362CB974183}, {0x3FDC1249D8011EE7, 0xBC7813AABB515206},
    {0x3FDCC66E9931C45E, 0x3C56850E59C37F8F}, {0x3FDD79775B86E389, 0x3C7550EC87BC0575},
    {0x3FDE2B5D3806F63B, 0x3C5E0D891D3C6841}, {0x3FDEDC1952EF78D6, 0xBC7DD0F7C33EDEE6},
    {0x3FDF8BA4DBF89ABA, 0xBC32EC1FC1B776B8}, {0x3FE01CFC874C3EB7, 0xBC734A35E7C2368C},
    {0x3FE073879922FFEE, 0xBC8A5A014347406C}, {0x3FE0C9704D5D898F, 0xBC88D3D7DE6EE9B2},
    {0x3FE11EB3541B4B23, 0xBC8EF23B69ABE4F1}, {0x3FE1734D63DEDB49, 0xBC87EEF2CCC50575},
    {0x3FE1C73B39AE68C8, 0x3C8B25DD267F6600}, {0x3FE21A799933EB59, 0xBC83A7B177C68FB2},
    {0x3FE26D054CDD12DF, 0xBC85DA743EF3770C}, {0x3FE2BEDB25FAF3EA, 0xBC514981C796EE46},
    {0x3FE30FF7FCE17035, 0xBC6EFCC626F74A6F}, {0x3FE36058B10659F3, 0xBC81FCB3A35857E7},
    {0x3FE3AFFA292050B9, 0x3C7E3E25E3954964}, {0x3FE3FED9534556D4, 0x3C836916608C5061},
    {0x3FE44CF325091DD6, 0x3C68076A2CFDC6B3}, {0x3FE49A449B9B0939, 0xBC827EE16D719B94},
    {0x3FE4E6CABBE3E5E9, 0x3C63C293EDCEB327}, {0x3FE5328292A35596, 0xBC7A12EB89DA0257},
    {0x3FE57D69348CECA0, 0xBC875720992BFBB2}, {0x3FE5C77BBE65018C, 0x3C8069EA9C0BC32A},
    {0x3FE610B7551D2CDF, 0xBC7251B352FF2A37}, {0x3FE6591925F0783D, 0x3C8C3D64FBF5DE23},
    {0x3FE6A09E667F3BCD, 0xBC8BDD3413B26456}, {0x3FE6E74454EAA8AF, 0xBC8DBC03C84E226E},
    {0x3FE72D0837EFFF96, 0x3C80D4EF0F1D915C}, {0x3FE771E75F037261, 0x3C75CFCE8D84068F},
    {0x3FE7B5DF226AAFAF, 0xBC70F537ACDF0AD7}, {0x3FE7F8ECE3571771, 0xBC89C8D8CE93C917},
    {0x3FE83B0E0BFF976E, 0xBC76F420F8EA3475}, {0x3FE87C400FBA2EBF, 0xBC82DABC0C3F64CD},
    {0x3FE8BC806B151741, 0xBC82C5E12ED1336D}, {0x3FE8FBCCA3EF940D, 0xBC66DFA99C86F2F1},
    {0x3FE93A22499263FB, 0x3C83D419A920DF0B}, {0x3FE9777EF4C7D742, 0xBC815479A240665E},
    {0x3FE9B3E047F38741, 0xBC830EE286712474}, {0x3FE9EF43EF29AF94, 0x3C7B1DFCB60445C2},
    {0x3FEA29A7A0462782, 0xBC7128BB015DF175}, {0x3FEA63091B02FAE2, 0xBC7E911152248D10},
    {0x3FEA9B66290EA1A3, 0x3C39F630E8B6DAC8}, {0x3FEAD2BC9E21D511, 0xBC847FBE07BEA548},
    {0x3FEB090A58150200, 0xBC8926DA300FFCCE}, {0x3FEB3E4D3EF55712, 0xBC8EB6B8BF11A493},
    {0x3FEB728345196E3E, 0xBC8BC69F324E6D61}, {0x3FEBA5AA673590D2, 0x3C87EA4E370753B6},
    {0x3FEBD7C0AC6F952A, 0xBC8825A732AC700A}, {0x3FEC08C426725549, 0x3C5B157FD80E2946},
    {0x3FEC38B2F180BDB1, 0xBC76E0B1757C8D07}, {0x3FEC678B3488739B, 0x3C6D86CAC7C5FF5B},
    {0x3FEC954B213411F5, 0xBC52FB761E946603}, {0x3FECC1F0F3FCFC5C, 0x3C7E57613B68F6AB},
    {0x3FECED7AF43CC773, 0xBC5E7B6BB5AB58AE}, {0x3FED17E7743E35DC, 0xBC5101DA3540130A},
    {0x3FED4134D14DC93A, 0xBC84EF5295D25AF2}, {0x3FED696173C9E68B, 0xBC7E8C61C6393D55},
    {0x3FED906BCF328D46, 0x3C7457E610231AC2}, {0x3FEDB6526238A09B, 0xBC7ADEE7EAE69460},
    {0x3FEDDB13B6CCC23C, 0x3C883C37C6107DB3}, {0x3FEDFEAE622DBE2B, 0xBC8514EA88425567},
    {0x3FEE212104F686E5, 0xBC8014C76C126527}, {0x3FEE426A4B2BC17E, 0x3C8A873889744882},
    {0x3FEE6288EC48E112, 0xBC616B56F2847754}, {0x3FEE817BAB4CD10D, 0xBC7D0AFE686B5E0A},
    {0x3FEE9F4156C62DDA, 0x3C8760B1E2E3F81E}, {0x3FEEBBD8C8DF0B74, 0x3C7C6C8C615E7277},
    {0x3FEED740E7684963, 0x3C7E82C791F59CC2}, {0x3FEEF178A3E473C2, 0x3C86310A67FE774F},
    {0x3FEF0A7EFB9230D7, 0x3C752C7ADC6B4989}, {0x3FEF2252F7763ADA, 0xBC820CB81C8D94AB},
    {0x3FEF38F3AC64E589, 0xBC7D7BAFB51F72E6}, {0x3FEF4E603B0B2F2D, 0xBC78EE01E695AC05},
    {0x3FEF6297CFF75CB0, 0x3C7562172A361FD3}, {0x3FEF7599A3A12077, 0x3C884F31D743195C},
    {0x3FEF8764FA714BA9, 0x3C7AB256778FFCB6}, {0x3FEF97F924C9099B, 0xBC8E2AE0EEA5963B},
    {0x3FEFA7557F08A517, 0xBC87A0A8CA13571F}, {0x3FEFB5797195D741, 0x3C71BFAC7397CC08},
    {0x3FEFC26470E19FD3, 0x3C81EC8668ECACEE}, {0x3FEFCE15FD6DA67B, 0xBC75DD6F830D4C09},
    {0x3FEFD88DA3D12526, 0xBC887DF6378811C7}, {0x3FEFE1CAFCBD5B09, 0x3C6A23E3202A884E},
    {0x3FEFE9CDAD01883A, 0x3C6521ECD0C67E35}, {0x3FEFF095658E71AD, 0x3C801A8CE18A4B9E},
    {0x3FEFF621E3796D7E, 0xBC6C57BC2E24AA15}, {0x3FEFFA72EFFEF75D, 0xBC88B4CDCDB25956},
    {0x3FEFFD886084CD0D, 0xBC81354D4556E4CB}, {0x3FEFFF62169B92DB, 0x3C85DDA3C81FBD0D},
    {0x3FF0000000000000, 0x0000000000000000},
};

// sin(j pi/256) for any j, from the quarter turn the table holds: sin(pi - y) = sin y,
// sin(y + pi) = -sin y.
struct SignedEntry {
  const uint64_t* e;  // hi, lo
  uint64_t negative;
};
SignedEntry entry(unsigned j) {
  const unsigned k = j & 255;
  return {kSinTable[k <= 128 ? k : 256 - k], (j >> 8) & 1};
}

// The quick sin(x + shift pi/2), 0 <= x < 2^20: sin x for shift 0, cos x for shift 1.
// x = m pi/256 + t, |t| <= pi/512, by three pieces of pi/256 (C1 and C2 of 26 bits, so
// that m C1 and m C2 are exact and x - m C1 cancels exactly, and C3 of 53: they miss
// pi/256 by 2^-111), or two below 50; t = th + tl within 2^-85. With
// a = (m + 128 shift) pi/256, P = sin a and Q = cos a:
//   sin(a + t) = P cos t + Q sin t
//              = P + Q th + Q tl + P (cos th - 1) - P th tl + Q (sin th - th)
// to within about 2^-65 of the result (2^-65.9 the most seen against MPFR). Q th is
// Qh th1 + Qh th2 + Qt th with th = th1 + th2 split in 26 and 27 bits and Qh the leading
// 26 bits of Q, the first two exact, and P + Qh th1 is an exact sum of two
// (|P| >= sin(pi/256) > |Q th|, or P = 0). No branch on the quadrant, which is as good as
// random from one angle to the next. False when the rounding is not decided by that
// (about 0.16% of angles), or where P = 0 and t is too small for the reduction's
// absolute error (x near a multiple of pi, or of pi/2 for the cosine).
constexpr double kQuickLimit = 1048576.0;  // 2^20
bool quick(double x, unsigned shift, double* out) {
  if (!(x < kQuickLimit)) return false;
  constexpr double k256OverPi = __builtin_bit_cast(double, uint64_t{0x40545F306DC9C883});
  constexpr double kC1 = __builtin_bit_cast(double, uint64_t{0x3F8921FB58000000});
  constexpr double kC2 = __builtin_bit_cast(double, uint64_t{0xBDDDDE9740000000});
  constexpr double kC3 = __builtin_bit_cast(double, uint64_t{0x3C21A62633145C07});
  // x 256/pi rounded to the nearest integer by the sum with 1.5 2^52, whose last bits
  // then hold it.
  constexpr double kRound = 6755399441055744.0;  // 1.5 2^52
  const double big = x * k256OverPi + kRound;
  const double md = big - kRound;
  const auto j = static_cast<unsigned>(bits_of(big)) + 128 * shift;
  // fast_two_sum below: the larger part may be the smaller only where t is tiny, which
  // matters only where P is 0, and there a tiny t goes to the exact reduction.
  double th, tl;
  if (x < 50.0) {
    // m < 2^12: two pieces, D1 of 41 bits (m D1 exact) and D2 of 53, missing pi/256
    // by 2^-103.
    constexpr double kD1 = __builtin_bit_cast(double, uint64_t{0x3F8921FB54443000});
    constexpr double kD2 = __builtin_bit_cast(double, uint64_t{0xBCD73DCB3B399D74});
    const DD v = fast_two_sum(x - md * kD1, -(md * kD2));
    th = v.hi;
    tl = v.lo;
  } else {
    const DD u = two_sum(x - md * kC1, -(md * kC2));
    const DD v = fast_two_sum(u.hi, -(md * kC3));
    th = v.hi;
    tl = u.lo + v.lo;
  }

  const SignedEntry ps = entry(j), qs = entry(j + 128);
  if (ps.e[0] == 0 && md != 0.0 && magnitude(th) < 1.52587890625e-05) return false;  // 2^-16
  const uint64_t p_sign = ps.negative << 63;
  const double p = from_bits(ps.e[0] ^ p_sign), pl = from_bits(ps.e[1] ^ p_sign);
  // Q as qh + qt: qh its leading 26 bits (so that its products with numbers of 26 and 27
  // bits are exact), qt the rest (qf - qh exact, plus lo rounded: within 2^-79 of Q).
  const uint64_t q_sign = qs.negative << 63;
  const double qf = from_bits(qs.e[0] ^ q_sign), ql = from_bits(qs.e[1] ^ q_sign);
  const double qh = from_bits((qs.e[0] & ~((uint64_t{1} << 27) - 1)) ^ q_sign);
  const double qt = (qf - qh) + ql;

  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double c = kSplit * th;
  const double th1 = c - (c - th), th2 = th - th1;
  // The series to z^3: the next terms are below 2^-73 of the result.
  const double z = th * th, z2 = z * z;
  const double cm1 = z * ((-0.5 + z * 4.1666666666666664e-02) + z2 * -1.3888888888888889e-03);
  const double sm = th * z * ((-1.6666666666666666e-01 + z * 8.3333333333333332e-03) +
                              z2 * -1.9841269841269841e-04);
  const DD head = fast_two_sum(p, qh * th1);
  const double rest =
      ((((pl + qh * th2) + (qt * th + qf * tl)) + head.lo) - p * th * tl + qf * sm) + p * cm1;
  // Both ends of the interval the true value lies in must round alike.
  const double err = magnitude(head.hi) * 1.0842021724855044e-19;  // 2^-63
  const double up = head.hi + (rest + err), down = head.hi + (rest - err);
  if (up != down) return false;
  *out = up;
  return true;
}

// sin(x + shift pi/2) for x >= 2^-27, finite, shift 0 (the sine) or 1 (the cosine).
double evaluate(double a, unsigned shift) {
  double v = 0.0;
  if (quick(a, shift, &v)) return v;
  const Reduced red = reduce(a);
  const unsigned q = red.quadrant + shift;
  v = (q & 1) != 0 ? cos_series(red.r) : sin_series(red.r);
  return (q & 2) != 0 ? -v : v;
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
