// The DOS build's run-time pieces, built natively, against the host's C library: the
// text-to-double readers (strtod and from_chars in every form) on any text, and the
// formatter on any double and integer in the conversions the program uses ("%g" for
// the prompts, "%d") and their kin with flags, width and precision.
//
// The first byte chooses the check; the rest is its text or its value and directive.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/runtime.h"

namespace {

using runtime::NumberForm;

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    char b[8];
    std::snprintf(b, sizeof b, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", static_cast<unsigned char>(c));
    out += b;
  }
  return out + "\"";
}

void check_strtod(const std::string& text) {
  const char* t = text.c_str();  // up to the first NUL, as strtod reads it
  char* host_end = nullptr;
  const double want = std::strtod(t, &host_end);
  const char* our_end = nullptr;
  const double got = runtime::string_to_double(t, &our_end);
  // What the letters in "nan(...)" mean is the library's own choice: the host makes a
  // payload of digits, ours gives the default NaN. A NaN of the same sign will do.
  const bool same_value = bits(got) == bits(want) ||
                          (std::isnan(got) && std::isnan(want) && std::signbit(got) == std::signbit(want));
  if (same_value && our_end == host_end) return;
  char b[160];
  std::snprintf(b, sizeof b, ": host %a (%016llX) after %td, ours %a (%016llX) after %td", want,
                static_cast<unsigned long long>(bits(want)), host_end - t, got,
                static_cast<unsigned long long>(bits(got)), our_end - t);
  fault("strtod(" + quoted(text) + ")" + b);
}

void check_from_chars(const std::string& text, uint8_t selector) {
  static const std::pair<NumberForm, std::chars_format> forms[] = {
      {NumberForm::general, std::chars_format::general},
      {NumberForm::fixed, std::chars_format::fixed},
      {NumberForm::scientific, std::chars_format::scientific},
      {NumberForm::hex, std::chars_format::hex},
  };
  const auto [form, host_form] = forms[selector % 4];
  const char* first = text.data();
  const char* last = first + text.size();
  double want = 7.0, got = 7.0;
  const std::from_chars_result r = std::from_chars(first, last, want, host_form);
  int error = -1;
  const char* end = runtime::chars_to_double(first, last, &got, form, &error);
  const int host_error = r.ec == std::errc{} ? 0 : r.ec == std::errc::invalid_argument ? 1 : 2;
  // The host's hexadecimal reader gives every NaN the payload 1 and drops its sign
  // ("-nan" reads as +NaN); its other readers keep the sign and give the default NaN,
  // as ours does in every form. In that form a NaN is only a NaN.
  const bool same_value = bits(got) == bits(want) ||
                          (form == NumberForm::hex && std::isnan(got) && std::isnan(want));
  if (end == r.ptr && same_value && error == host_error) return;
  // The host's hexadecimal reader takes "p+-6" as the exponent -6, where an exponent is
  // one sign at most and the number ends before the 'p' (as ours ends it): not ours to
  // follow.
  if (form == NumberForm::hex) {
    const std::string taken(first, r.ptr);
    if (taken.find("p+-") != std::string::npos || taken.find("P+-") != std::string::npos) return;
  }
  char b[200];
  std::snprintf(b, sizeof b,
                " form %d: host %a (%016llX) after %td (error %d), ours %a (%016llX) after %td (error %d)",
                selector % 4, want, static_cast<unsigned long long>(bits(want)), r.ptr - first,
                host_error, got, static_cast<unsigned long long>(bits(got)), end - first, error);
  fault("from_chars(" + quoted(text) + ")" + b);
}

void append(void* context, const char* text, size_t length) {
  static_cast<std::string*>(context)->append(text, length);
}

std::string ours(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  const int n = runtime::format(append, &s, fmt, ap);
  va_end(ap);
  if (static_cast<size_t>(n) != s.size()) fault(std::string("count differs from the text for ") + fmt);
  return s;
}

std::string host(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buf) fault("host output too long");
  return buf;
}

// A directive from four bytes: flags, width (0 to 40), precision (none or 0 to 40) and
// conversion; the value from the next eight.
void check_format(const uint8_t* d, size_t n) {
  if (n < 12) return;
  static const char conversions[] = "geEfFGdi";
  const char conv = conversions[d[3] % 8];
  const bool integer = conv == 'd' || conv == 'i';
  std::string fmt = "[%";
  // "%#g" keeps its trailing zeros also where rounding carries into a new digit, which
  // the host library does not: the program never asks for it, so it is left out.
  const char* flags = integer || conv == 'e' || conv == 'E' || conv == 'f' || conv == 'F' ? "-+ #0" : "-+ 0";
  for (int i = 0; flags[i] != '\0'; ++i)
    if (d[0] & (1 << i)) fmt += flags[i];
  if (d[1] % 41 != 0) fmt += std::to_string(d[1] % 41);
  if (d[2] < 205) fmt += "." + std::to_string(d[2] % 41);
  fmt += conv;
  fmt += ']';
  uint64_t raw = 0;
  std::memcpy(&raw, d + 4, 8);
  if (integer) {
    const int v = static_cast<int>(static_cast<uint32_t>(raw));
    if (ours(fmt.c_str(), v) != host(fmt.c_str(), v))
      fault(fmt + " of " + std::to_string(v) + ": host " + host(fmt.c_str(), v) + ", ours " +
            ours(fmt.c_str(), v));
  } else {
    const double v = std::bit_cast<double>(raw);
    if (ours(fmt.c_str(), v) != host(fmt.c_str(), v)) {
      char b[40];
      std::snprintf(b, sizeof b, "%a", v);
      fault(fmt + " of " + b + ": host " + host(fmt.c_str(), v) + ", ours " + ours(fmt.c_str(), v));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: check_strtod(rest); break;
    case 1: check_from_chars(rest, static_cast<uint8_t>(data[0] / 3)); break;
    default: check_format(data + 1, size - 1); break;
  }
  return 0;
}
