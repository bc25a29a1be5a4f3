// The typed-number reader against its documented rule: leading white space, an
// optional sign, digits with an optional point (at least one digit in all), an
// optional exponent (e or E, an optional sign, at least one digit); reading stops at
// the first character that does not fit; the value is correctly rounded. The oracle
// finds that prefix by the rule alone and has the host's strtod, which rounds
// correctly, read exactly that text.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "explorer/number.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of s by the rule, white space included; 0 for none.
size_t accepted_prefix(const char* s) {
  size_t i = 0;
  while (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')) ++i;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t n = 0;
  while (digit(s[i])) ++i, ++n;
  if (s[i] == '.') {
    ++i;
    while (digit(s[i])) ++i, ++n;
  }
  if (n == 0) return 0;
  if (s[i] == 'e' || s[i] == 'E') {
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (digit(s[j])) {
      while (digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

[[noreturn]] void mismatch(const std::string& text, const char* what, double got, double want) {
  std::fprintf(stderr, "text_to_double(\"%s\"): %s: got %a, want %a\n", text.c_str(), what, got,
               want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // ends at a NUL
  const char* s = text.c_str();
  const size_t n = accepted_prefix(s);
  const std::string prefix(s, n);
  const double want = n == 0 ? 0.0 : std::strtod(prefix.c_str(), nullptr);

  const char* end = nullptr;
  const double got = explorer::text_to_double(s, &end);
  if (static_cast<size_t>(end - s) != n)
    mismatch(text, ("stopped after " + std::to_string(end - s) + " characters, not " +
                    std::to_string(n)).c_str(), got, want);
  if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want)) mismatch(text, "value", got, want);
  if (std::bit_cast<uint64_t>(explorer::text_to_double(s)) != std::bit_cast<uint64_t>(got))
    mismatch(text, "value without an end pointer", got, want);
  return 0;
}
