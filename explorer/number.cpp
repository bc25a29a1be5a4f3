#include "explorer/number.h"

#include <cmath>
#include <cstdint>

#include "runtime/runtime.h"

namespace explorer {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double text_to_double(const char* text, const char** end) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';

  // Mantissa; `scale` is the decimal exponent of the leading nonzero digit, which is
  // all that is needed to tell an overflow from an underflow below. It counts digits
  // exactly (a text cannot hold more than int64_t of them) and the exponent saturates
  // far beyond any digit count, so the sign of the sum is right for any length.
  const char* const digits = p;
  int64_t mantissa_digits = 0;
  int64_t scale = 0;
  bool seen_nonzero = false;
  for (; is_digit(*p); ++p, ++mantissa_digits) {
    if (*p != '0') seen_nonzero = true;
    if (seen_nonzero) ++scale;
  }
  if (*p == '.') {
    ++p;
    for (; is_digit(*p); ++p, ++mantissa_digits) {
      if (*p != '0') seen_nonzero = true;
      if (!seen_nonzero) --scale;
    }
  }
  if (mantissa_digits == 0) {
    if (end) *end = text;
    return 0.0;
  }

  // Exponent, taken only when at least one digit follows the letter and its sign.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool exp_negative = false;
    if (*q == '+' || *q == '-') exp_negative = *q++ == '-';
    if (is_digit(*q)) {
      constexpr int64_t kExponentCap = 100'000'000'000'000'000;  // e * 10 + 9 stays in range
      int64_t e = 0;
      for (; is_digit(*q); ++q)
        if (e < kExponentCap) e = e * 10 + (*q - '0');
      scale += exp_negative ? -e : e;
      p = q;
    }
  }
  if (end) *end = p;

  // The run-time library's correctly rounded reader (not every C++ library has
  // from_chars for doubles); a range error leaves `value` alone.
  double value = 0.0;
  int error = 0;
  runtime::chars_to_double(digits, p, &value, runtime::NumberForm::general, &error);
  if (error == 2) value = scale > 0 ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

}  // namespace explorer
