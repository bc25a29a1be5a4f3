// The standard names the compiled code links against, for the DOS build only: memory
// routines, strtod and from_chars, the few maths functions, and the 64-bit division
// helpers the compiler calls (there is no libgcc for real mode). Sine and cosine are
// the explorer's own (explorer/trig.cpp), the same bits as on Linux.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "runtime/runtime.h"

namespace {

using runtime::NumberForm;

uint64_t bits_of(double v) { return __builtin_bit_cast(uint64_t, v); }
double double_of(uint64_t b) { return __builtin_bit_cast(double, b); }

}  // namespace

extern "C" {

void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  for (size_t i = n; i > 0; --i) d[i - 1] = s[i - 1];
  return dst;
}

void* memset(void* dst, int value, size_t n) {
  void* d = dst;
  __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

double strtod(const char* text, char** end) {
  const char* e = nullptr;
  const double v = runtime::string_to_double(text, &e);
  if (end) *end = const_cast<char*>(e);
  return v;
}

double fabs(double x) { return double_of(bits_of(x) & ~(uint64_t{1} << 63)); }

double copysign(double x, double y) {
  constexpr uint64_t kSign = uint64_t{1} << 63;
  return double_of((bits_of(x) & ~kSign) | (bits_of(y) & kSign));
}

// Towards zero by clearing the fraction bits below the point; NaN, infinities and
// integers (exponent 52 and up) come back as they are.
double trunc(double x) {
  const uint64_t b = bits_of(x);
  const int e = static_cast<int>((b >> 52) & 0x7FF) - 1023;
  if (e >= 52) return x;
  if (e < 0) return double_of(b & (uint64_t{1} << 63));
  return double_of(b & ~((uint64_t{1} << (52 - e)) - 1));
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return runtime::udivmod64(n, d, nullptr); }
uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r = 0;
  runtime::udivmod64(n, d, &r);
  return r;
}
int64_t __divdi3(int64_t n, int64_t d) { return runtime::sdivmod64(n, d, nullptr); }
int64_t __moddi3(int64_t n, int64_t d) {
  int64_t r = 0;
  runtime::sdivmod64(n, d, &r);
  return r;
}

}  // extern "C"

namespace std {

from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format fmt) {
  NumberForm form = NumberForm::general;
  if (fmt == chars_format::fixed) form = NumberForm::fixed;
  else if (fmt == chars_format::scientific) form = NumberForm::scientific;
  else if (fmt == chars_format::hex) form = NumberForm::hex;
  int error = 0;
  const char* end = runtime::chars_to_double(first, last, &value, form, &error);
  return {end, error == 0   ? errc{}
               : error == 1 ? errc::invalid_argument
                            : errc::result_out_of_range};
}

}  // namespace std
