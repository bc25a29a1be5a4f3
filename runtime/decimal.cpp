// Exact conversions between text and doubles, with big integers: a number D x 10^e
// (or D x 2^e for hexadecimal text) becomes the double nearest to it, and a double
// becomes all of its decimal digits. Round to nearest, ties to even, as the host's
// library does, so that typed parameters and printed values match it bit for bit.
#include <bit>

#include "runtime/bignum.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

// Significant digits kept from the text. A double is decided by at most 768 of them;
// the rest only say whether anything nonzero follows (a final digit 1 stands for that).
constexpr int kKeptDigits = 800;
// Explicit exponents are clamped here; far beyond any finite or nonzero result.
constexpr int32_t kExponentClamp = 100000000;

constexpr uint64_t kInfBits = 0x7FF0000000000000u;
constexpr uint64_t kNanBits = 0x7FF8000000000000u;

BigNum num, den;  // the conversions' work space (the DOS stack is small)

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The word `w` (lower case) at p, in any case.
bool word_at(const char* p, const char* end, const char* w) {
  for (; *w != '\0'; ++p, ++w)
    if (p == end || lower(*p) != *w) return false;
  return true;
}

// Rounds q (64 bits, top bit set; plus `sticky` below it) times 2^(e - 63) to a double.
uint64_t round_to_double(uint64_t q, bool sticky, int32_t e) {
  if (e > 1023) return kInfBits;
  // Significant bits the result can hold: 53 for a normal number, fewer below.
  const int32_t keep = e >= -1022 ? 53 : e + 1075;
  if (keep <= 0) {
    // Below half the smallest subnormal, or exactly half (a tie to the even 0).
    return keep == 0 && (q > (uint64_t{1} << 63) || sticky) ? 1 : 0;
  }
  const int drop = 64 - keep;
  uint64_t m = q >> drop;
  const uint64_t rest = q & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) ++m;
  if (keep < 53) return m;  // subnormal (a carry into bit 52 makes it the least normal)
  if (m == (uint64_t{1} << 53)) {
    m >>= 1;
    ++e;
    if (e > 1023) return kInfBits;
  }
  return (static_cast<uint64_t>(e + 1023) << 52) | (m & ((uint64_t{1} << 52) - 1));
}

// num x 5^e10 x 2^(e10 + e2), num nonzero, as the bits of the nearest double.
uint64_t to_double_bits(int32_t e10, int32_t e2) {
  den.set(1);
  if (e10 >= 0) num.mul_pow5(e10);
  else den.mul_pow5(-e10);
  int32_t e = e10 + e2;
  // Scale to den <= num < 2 den; then num / den is 1.f and the value is 1.f x 2^e.
  const int ln = num.bit_length(), ld = den.bit_length();
  if (ln > ld) {
    den.shift_left(ln - ld);
    e += ln - ld;
  } else if (ld > ln) {
    num.shift_left(ld - ln);
    e -= ld - ln;
  }
  if (compare(num, den) < 0) {
    num.shift_left(1);
    --e;
  }
  uint64_t q = 0;
  for (int i = 0; i < 64; ++i) {
    q <<= 1;
    if (compare(num, den) >= 0) {
      num.subtract(den);
      q |= 1;
    }
    num.shift_left(1);
  }
  return round_to_double(q, !num.is_zero(), e);
}

}  // namespace

ScanResult scan_real(const char* p, const char* const end, NumberForm form) {
  const char* const start = p;
  if (word_at(p, end, "inf")) {
    p += word_at(p, end, "infinity") ? 8 : 3;
    return {p, __builtin_bit_cast(double, kInfBits), false};
  }
  if (word_at(p, end, "nan")) {
    p += 3;
    if (p != end && *p == '(') {
      const char* q = p + 1;
      while (q != end && (digit_value(*q, 36) >= 0 || (lower(*q) >= 'a' && lower(*q) <= 'z') ||
                          *q == '_'))
        ++q;
      if (q != end && *q == ')') p = q + 1;
    }
    return {p, __builtin_bit_cast(double, kNanBits), false};
  }

  const int base = form == NumberForm::hex ? 16 : 10;
  num.set(0);
  int kept = 0;
  int32_t places = 0;  // digit positions to move the point by (kept digits x base^places)
  bool any = false, sticky = false;
  for (; p != end && digit_value(*p, base) >= 0; ++p) {
    any = true;
    const int d = digit_value(*p, base);
    if (kept == 0 && d == 0) continue;
    if (kept < kKeptDigits) {
      num.mul_add(static_cast<uint32_t>(base), static_cast<uint32_t>(d));
      ++kept;
    } else {
      ++places;
      sticky |= d != 0;
    }
  }
  if (p != end && *p == '.') {
    const char* q = p + 1;
    for (; q != end && digit_value(*q, base) >= 0; ++q) {
      any = true;
      const int d = digit_value(*q, base);
      if (kept == 0 && d == 0) {
        --places;
      } else if (kept < kKeptDigits) {
        num.mul_add(static_cast<uint32_t>(base), static_cast<uint32_t>(d));
        ++kept;
        --places;
      } else {
        sticky |= d != 0;
      }
    }
    if (any) p = q;
  }
  if (!any) return {start, 0.0, false};

  int32_t exponent = 0;
  const char letter = form == NumberForm::hex ? 'p' : 'e';
  bool has_exponent = false;
  if (form != NumberForm::fixed && p != end && lower(*p) == letter) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q != end && digit_value(*q, 10) >= 0) {
      for (; q != end && digit_value(*q, 10) >= 0; ++q)
        if (exponent < kExponentClamp) exponent = exponent * 10 + (*q - '0');
      if (negative) exponent = -exponent;
      p = q;
      has_exponent = true;
    }
  }
  if (form == NumberForm::scientific && !has_exponent) return {start, 0.0, false};

  if (kept == 0) return {p, 0.0, false};
  if (sticky) {
    num.mul_add(static_cast<uint32_t>(base), 1);
    ++kept;
    --places;
  }
  // Out of range long before the big integers would be: the decimal digits of the
  // value, or its binary digits, against the double's range.
  int32_t e10 = 0, e2 = exponent;
  if (base == 10) {
    e10 = places + exponent;
    e2 = 0;
    const int32_t magnitude = kept + e10;  // value in [10^(magnitude-1), 10^magnitude)
    if (magnitude > 310) return {p, __builtin_bit_cast(double, kInfBits), true};
    if (magnitude < -324) return {p, 0.0, true};
  } else {
    e2 = 4 * places + exponent;
    const int32_t magnitude = num.bit_length() + e2;  // value in [2^(magnitude-1), 2^magnitude)
    if (magnitude > 1025) return {p, __builtin_bit_cast(double, kInfBits), true};
    if (magnitude < -1076) return {p, 0.0, true};
  }
  const uint64_t bits = to_double_bits(e10, e2);
  return {p, __builtin_bit_cast(double, bits), bits == 0 || bits == kInfBits};
}

double string_to_double(const char* text, const char** end) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* const stop = p + __builtin_strlen(p);
  ScanResult r{p, 0.0, false};
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // Only digits or a point may follow the prefix (no words: "0xinf" is 0 and
    // letters); "0x" with no hexadecimal digits after it is the number 0 and a letter.
    if (digit_value(p[2], 16) >= 0 || p[2] == '.') r = scan_real(p + 2, stop, NumberForm::hex);
    if (r.end == p || r.end == p + 2) r = {p + 1, 0.0, false};
  } else {
    r = scan_real(p, stop, NumberForm::general);
  }
  if (r.end == p) {
    if (end) *end = text;
    return 0.0;
  }
  if (end) *end = r.end;
  return negative ? -r.value : r.value;
}

const char* chars_to_double(const char* first, const char* last, double* value, NumberForm form,
                            int* error) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  const ScanResult r = scan_real(p, last, form);
  if (r.end == p) {
    *error = 1;
    return first;
  }
  if (r.out_of_range) {
    *error = 2;
    return r.end;
  }
  *error = 0;
  *value = negative ? -r.value : r.value;
  return r.end;
}

int exact_digits(double v, char* digits, int* exp10) {
  const uint64_t bits = __builtin_bit_cast(uint64_t, v);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= uint64_t{1} << 52;
  // m x 2^e exactly: an integer m << e, or (m x 5^-e) x 10^e.
  num.set(static_cast<uint32_t>(m >> 32));
  num.shift_left(32);
  num.mul_add(1, static_cast<uint32_t>(m));
  int scale10 = 0;
  if (e >= 0) {
    num.shift_left(e);
  } else {
    num.mul_pow5(-e);
    scale10 = e;
  }
  // Nine digits at a time, lowest first, into the far end of the buffer.
  constexpr uint32_t kChunk = 1000000000u;
  char tmp[kMaxExactDigits + 9 + 9];
  int n = 0;
  while (!num.is_zero()) {
    uint32_t chunk = num.div_small(kChunk);
    for (int i = 0; i < 9; ++i) {
      tmp[n++] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (n > 0 && tmp[n - 1] == '0') --n;  // leading zeros of the top chunk
  int low = 0;
  while (low < n && tmp[low] == '0') ++low;  // trailing zeros
  *exp10 = n - 1 + scale10;
  int count = 0;
  for (int i = n - 1; i >= low; --i) digits[count++] = tmp[i];
  return count;
}

uint64_t udivmod64(uint64_t n, uint64_t d, uint64_t* rem) {
  uint64_t q = 0;
  if ((d >> 32) == 0) {
    const uint32_t d32 = static_cast<uint32_t>(d);
    const uint32_t hi = static_cast<uint32_t>(n >> 32);
    const uint32_t qhi = hi / d32;
    uint32_t r = 0;
    const uint32_t qlo = div_rem(hi % d32, static_cast<uint32_t>(n), d32, &r);
    q = (static_cast<uint64_t>(qhi) << 32) | qlo;
    if (rem) *rem = r;
    return q;
  }
  // A divisor of 33 bits or more: the quotient has at most 32, found bit by bit.
  int shift = std::countl_zero(d) - std::countl_zero(n);
  if (shift < 0) {
    if (rem) *rem = n;
    return 0;
  }
  d <<= shift;
  for (; shift >= 0; --shift, d >>= 1) {
    q <<= 1;
    if (n >= d) {
      n -= d;
      q |= 1;
    }
  }
  if (rem) *rem = n;
  return q;
}

int64_t sdivmod64(int64_t n, int64_t d, int64_t* rem) {
  // Magnitudes in unsigned arithmetic, so that INT64_MIN has one too.
  const uint64_t un = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const uint64_t ud = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
  uint64_t ur = 0;
  uint64_t uq = udivmod64(un, ud, &ur);
  if ((n < 0) != (d < 0)) uq = 0 - uq;
  if (n < 0) ur = 0 - ur;
  if (rem) *rem = static_cast<int64_t>(ur);
  return static_cast<int64_t>(uq);
}

}  // namespace runtime
