// The pieces of the C and C++ run-time library that the DOS build writes for itself,
// behind plain names so that they also build natively and are tested there against
// the host's library: text to double, double to exact decimal digits, the formatted
// output engine and 64-bit division. pc/dos/libc.cpp puts the standard names on them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace runtime {

// The forms of std::chars_format.
enum class NumberForm : uint8_t { general, fixed, scientific, hex };

struct ScanResult {
  const char* end;    // past the number; the start when there was none
  double value;       // correctly rounded (round to nearest, ties to even)
  bool out_of_range;  // the value overflowed to infinity or a nonzero value became 0
};

// An unsigned number at [p, end) with no prefix: digits of the form with an optional
// point (at least one digit in all), then the exponent the form allows (e/E with
// decimal digits; p/P for hex; required for scientific, not taken for fixed, and only
// when digits follow the letter and its sign); or the words inf, infinity, nan and
// nan(letters, digits, _), in any case. Infinities and NaN are no range errors.
ScanResult scan_real(const char* p, const char* end, NumberForm form);

// strtod: leading white space, an optional sign, then a number of the general form or
// 0x/0X and a hexadecimal one. No number: 0, and *end (when given) is `text`.
double string_to_double(const char* text, const char** end);

// from_chars for doubles: an optional '-', then a number of `form`. Returns the end of
// the number (`first` when there is none, with *error = 1); a range error leaves *value
// as it was and sets *error = 2; otherwise *error = 0.
const char* chars_to_double(const char* first, const char* last, double* value, NumberForm form,
                            int* error);

// The digits of a finite, nonzero |v| exactly: ASCII digits, no leading or trailing
// zeros. Returns their count (at most kMaxExactDigits); *exp10 is the power of ten of
// the first digit (|v| = d1.d2d3... x 10^exp10).
constexpr int kMaxExactDigits = 768;
int exact_digits(double v, char* digits, int* exp10);

// printf's formatting: flags - + space # 0, width and precision (or *), lengths hh h l
// ll j z t, conversions d i u o x X c s p n f F e E g G a A %. Output goes to `emit`
// in pieces; returns the number of characters. A directive outside these (L with a
// floating conversion among them: there is no long double) is written out as it
// stands and ends the output there, and the result is -1.
using Emit = void (*)(void* context, const char* text, size_t length);
int format(Emit emit, void* context, const char* fmt, va_list args);

// 64-bit unsigned division, d nonzero; *rem gets the remainder when given.
uint64_t udivmod64(uint64_t n, uint64_t d, uint64_t* rem);
int64_t sdivmod64(int64_t n, int64_t d, int64_t* rem);

}  // namespace runtime
