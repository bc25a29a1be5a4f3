// The DOS build's own run-time pieces, built natively and held against the host's C
// library: text to double (strtod and from_chars), formatted output, 64-bit division.
#include <gtest/gtest.h>

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "runtime/runtime.h"

namespace {

using runtime::NumberForm;

// Comparing the bits instead of the doubles tells -0 from +0 and lets a NaN equal itself, which ==
// would not.
uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

// The sink passed to runtime::format: the context is the std::string to grow. Pieces are added by
// length, so a piece needs no terminating NUL and the pieces join up in the order they arrive.
void append(void* context, const char* text, size_t length) {
  static_cast<std::string*>(context)->append(text, length);
}

// Our formatter's text, and its count checked against the text.
std::string ours(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  const int n = runtime::format(append, &s, fmt, ap);
  va_end(ap);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A result
  // of -1 fails here too: as a size_t it is the largest value there is, never the size of the
  // string.
  EXPECT_EQ(static_cast<size_t>(n), s.size()) << fmt;
  return s;
}

// Our formatter's text and its result, whatever that is.
std::pair<std::string, int> ours_result(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  // The count is handed back unchecked, since a failed format returns -1 while the text written up
  // to that point is still in s.
  const int n = runtime::format(append, &s, fmt, ap);
  va_end(ap);
  return {s, n};
}

std::string host(const char* fmt, ...) {
  // vsnprintf cuts what does not fit, so a longer text would compare as a false mismatch. The
  // longest asked of it here is 5e-324 with "%.1074f", 1076 characters. Fields that run to 4095
  // are checked against texts or sizes given in the test, not through this function.
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Doubles at the edges: zeros, subnormals, the normal range's ends, ties of printing,
// and values whose digits carry all the way up.
const double kEdgeDoubles[] = {
    0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
    1.7976931348623157e308, -1.7976931348623157e308, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375,
    9.5, 99.5, 999999.5, 9.9999995, 0.00001, 0.0001, 0.000099999996, 123456789.0, 1e15, 1e16,
    1e21, 1e22, 1e23, 1.3, 1.4, 0.3, 0.1, 1.0 / 3.0, 2.0 / 3.0, 3.141592653589793,
    __builtin_bit_cast(double, uint64_t{0x3FF4CCCCCCCCCCCC}), 6.02214076e23, 1e-300, 4.9e-321,
    HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""),
};

TEST(DosFormat, DoublesMatchHostLibrary) {
  const char* formats[] = {"%g", "%.17g", "%.0g", "%#.3g", "%.3e", "%e", "%.0e", "%#.0e",
                           "%f", "%.0f", "%#.0f", "%.2f", "%12.4f", "%-12.3g|", "%+g",
                           "% g", "%012.3f", "%012g", "%G", "%E", "%.20e", "%.40f", "%F", "%-+9.2e|",
                           "%a", "%A", "%.0a", "%#.0a", "%.1a", "%.3A", "%.12a", "%.13a", "%.20a",
                           "%#a", "%+a", "% a", "%24a|", "%-24a|", "%024a", "%-+#12.2A|"};
  for (double v : kEdgeDoubles)
    for (const char* f : formats) EXPECT_EQ(ours(f, v), host(f, v)) << f << " " << v;
  // "%#g" keeps its zeros also where rounding carries into a new digit (the host library
  // drops them there).
  EXPECT_EQ(ours("%#g|%#g|%#g", 1.0, 0.0001, 999999.5), "1.00000|0.000100000|1.00000e+06");

  // Random bit patterns and random short decimals, in the forms the program prints.
  std::mt19937_64 rng(7);
  // The generator is seeded with a constant and its sequence is fixed by the C++ standard, so
  // every run tries the same values and a failure can be repeated.
  for (int i = 0; i < 20000; ++i) {
    // Any 64 bits make a double, so this reaches all exponents, subnormals, infinities and NaNs.
    const double v = __builtin_bit_cast(double, rng());
    // Thousandths from -1000 to 1000: a draw that leaves 1500250 gives 1500.25 - 1000 = 500.25.
    const double w = static_cast<double>(rng() % 2000001) / 1000.0 - 1000.0;
    for (const char* f : {"%g", "%.17g", "%.3e", "%.5f", "%a", "%.2a"}) {
      // ASSERT ends the test at the first mismatch; a broken conversion could otherwise report up
      // to 240000 of them.
      ASSERT_EQ(ours(f, v), host(f, v)) << f << " " << std::hex << bits(v);
      ASSERT_EQ(ours(f, w), host(f, w)) << f << " " << w;
    }
  }
}

TEST(DosFormat, IntegersStringsAndDirectivesMatchHostLibrary) {
  // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int, and the minus
  // sign is applied only after the literal has its type.
  const long long values[] = {0, 1, -1, 7, 42, -42, 255, 65535, 2147483647, -2147483647 - 1,
                              4294967295LL, INT64_MAX, INT64_MIN};
  const char* int_formats[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%.0d",
                               "%8.3d", "%i", "%hd", "%hhd", "%u", "%x", "%#x", "%X", "%#o",
                               "%o", "%#.0o", "%08.3x", "%hhx"};
  for (long long v : values) {
    // The formats in int_formats read an int, so the argument has to be one. Narrowing keeps the
    // low 32 bits: 4294967295 and INT64_MAX become -1, INT64_MIN becomes 0. The 64-bit values go
    // through whole in the "ll", "j" and "z" forms below.
    const int i = static_cast<int>(v);
    for (const char* f : int_formats) EXPECT_EQ(ours(f, i), host(f, i)) << f << " " << v;
    EXPECT_EQ(ours("%lld|%llx|%20lld", v, v, v), host("%lld|%llx|%20lld", v, v, v));
    EXPECT_EQ(ours("%jd %zu", static_cast<intmax_t>(v), static_cast<size_t>(v)),
              host("%jd %zu", static_cast<intmax_t>(v), static_cast<size_t>(v)));
  }
  // Standard C leaves "%s" with a null pointer undefined, so that case below has a written-out
  // expectation instead of the host's text. With a precision of 3, too short for "(null)", nothing
  // is printed.
  const char* null_text = nullptr;
  int x = 0;
  // Both texts are made while the array is initialised and compared in the loop after it. In the
  // "%*d" case a width of -6 means left-justified in 6 columns: "3" and five spaces.
  struct Case {
    std::string got, want;
  } cases[] = {
      {ours("[%s][%10s][%-10s][%.2s][%c][%3c][%%]", "abc", "abc", "abc", "abc", 'x', 'y'),
       host("[%s][%10s][%-10s][%.2s][%c][%3c][%%]", "abc", "abc", "abc", "abc", 'x', 'y')},
      {ours("[%*d][%-*d][%.*f][%*.*e]", 6, 1, 6, 2, 2, 1.25, 12, 3, 1e5),
       host("[%*d][%-*d][%.*f][%*.*e]", 6, 1, 6, 2, 2, 1.25, 12, 3, 1e5)},
      {ours("[%*d]", -6, 3), host("[%*d]", -6, 3)},
      {ours("[%s][%.3s]", null_text, null_text), "[(null)][]"},
      {ours("[%p][%8p]", static_cast<void*>(nullptr), static_cast<void*>(nullptr)),
       host("[%p][%8p]", static_cast<void*>(nullptr), static_cast<void*>(nullptr))},
      {ours("%p", static_cast<void*>(&x)), host("%p", static_cast<void*>(&x))},
      {ours("Enter angle parameter for KAM torus (currently %g)\n", 1.3),
       "Enter angle parameter for KAM torus (currently 1.3)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  // %n stores the count so far, in the size its length names.
  signed char n_hh = 0;
  short n_h = 0;
  int n_i = 0, h_i = 0;
  long n_l = 0;
  long long n_ll = 0;
  // The counts run so: "ab" makes 2, the 5-column field 7, the bar 8, and "1.5" brings it to 11
  // for both of the last two. The directives that store a count print nothing, so the host's
  // format for the same text leaves them out.
  EXPECT_EQ(ours("ab%hhn%5d%hn|%n%g%ln%lln.", &n_hh, 3, &n_h, &n_i, 1.5, &n_l, &n_ll),
            host("ab%5d|%g.", 3, 1.5));
  host("ab%5d|%n", 3, &h_i);
  EXPECT_EQ(n_hh, 2);
  EXPECT_EQ(n_h, 7);
  EXPECT_EQ(n_i, h_i);
  EXPECT_EQ(n_l, 11);
  EXPECT_EQ(n_ll, 11);
}

// A directive it does not know ends the output there, written as it stands, and the
// result is printf's error: its argument's size is unknown, so nothing after it can be
// read. Long doubles are not among the conversions.
TEST(DosFormat, UnknownDirectivesShowAndFail) {
  struct Case {
    std::pair<std::string, int> got;
    std::string text;
  } cases[] = {
      {ours_result("a%yb%d", 5), "a%y"},
      {ours_result("x=%g %Lf %d", 1.5, 2.0L, 3), "x=1.5 %Lf"},
      {ours_result("%-08.3Lg", 2.0L), "%-08.3Lg"},
      {ours_result("%La", 2.0L), "%La"},
      {ours_result("100%"), "100%"},
      {ours_result("%5.2"), "%5.2"},
      {ours_result("%w%d", 1), "%w"},
  };
  // In "x=%g %Lf %d" the 1.5 is still converted, then "%Lf" is copied and the 3 is never printed.
  // Flags, width and precision are copied with the directive, and a lone "%" at the end of the
  // format counts as unknown too.
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.first, c.text);
    EXPECT_EQ(c.got.second, -1) << c.text;
  }
}

TEST(DosFormat, LongOutputGoesOutWhole) {
  const std::string wide = ours("%300d|%.300f", 5, 1.0);
  EXPECT_EQ(wide, host("%300d|%.300f", 5, 1.0));
  // 1e308 has 309 digits before the point, so even a plain "%f" gives 316 characters.
  EXPECT_EQ(ours("%f", 1e308), host("%f", 1e308));
  // 5e-324 stands for 2 to the power -1074, which has exactly 1074 decimals: every digit is
  // printed and none is rounded away.
  EXPECT_EQ(ours("%.1074f", 5e-324), host("%.1074f", 5e-324));
  // Fields past 4095 are held there, so no length arithmetic can overflow.
  EXPECT_EQ(ours("%.*f", 2147483647, 1.0), "1." + std::string(4095, '0'));
  // A negative width is a left-justify flag and a positive width, but this one has no positive
  // counterpart in an int.
  EXPECT_EQ(ours("%*d", -2147483647 - 1, 7).size(), 4095u);
  // Here the width is in the format's own digits and is already too large for an int while it is
  // being read.
  EXPECT_EQ(ours("%99999999999d", 7).size(), 4095u);
}

TEST(DosDecimal, StringToDoubleMatchesHostLibrary) {
  const char* texts[] = {
      "0", "-0", "1.4", "0.3", "1.3", "  +2.5e3xyz", "-.5", "5.", ".", "e5", "1e", "1e+",
      "1e-5", "1E5", "123456789012345678901234567890", "0.000000000000000000000000000001",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
      "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
      "2.4703282292062328e-324", "1e-400", "0e999999999", "1e-99999999999", "inf", "-Infinity",
      "infinit", "nan", "NaN(abc_1)", "nan(", "0x1p3", "0X1.8P-1", "0x", "0x.8", "0xinf", "0XINFINITY", "0xnan", "-0xNaN(1)", "0x.p1",
      "0xg", "-0x1.fffffffffffffp1023",
      "0x1p-1074", "0x1p-1075", "0x1.000001p-1075", "9007199254740993", "9007199254740992.5",
  };
  for (const char* t : texts) {
    char* host_end = nullptr;
    const char* our_end = nullptr;
    const double want = std::strtod(t, &host_end);
    const double got = runtime::string_to_double(t, &our_end);
    EXPECT_EQ(bits(got), bits(want)) << t;
    // The end pointers are compared as offsets, which shows how much of the text was taken: "1e+"
    // gives 1, as the exponent has no digits, "  +2.5e3xyz" gives 8, and "." gives 0, as there is
    // no number.
    EXPECT_EQ(our_end - t, host_end - t) << t;
  }

  // Half the smallest subnormal, exactly, is a tie that goes to 0; a 1 far past the
  // digits kept (the 900th) tips it up.
  char tie[1100];
  std::snprintf(tie, sizeof tie, "%.1000e", std::ldexp(1.0, -1075));
  std::string above = tie;
  above[901] = '1';
  for (const char* t : {static_cast<const char*>(tie), above.c_str()})
    EXPECT_EQ(bits(runtime::string_to_double(t, nullptr)), bits(std::strtod(t, nullptr)));
  EXPECT_EQ(runtime::string_to_double(tie, nullptr), 0.0);

  // Every double printed with 17 digits reads back as itself; short decimals round as
  // the host rounds them.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const double v = __builtin_bit_cast(double, rng());
    // "%.17g" needs at most 24 characters for a finite double: sign, 17 digits, point and an
    // exponent such as e+308.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    // The expected value is strtod's reading of the same text and not v, because the payload of a
    // NaN need not survive printing.
    ASSERT_EQ(bits(runtime::string_to_double(text, nullptr)), bits(std::strtod(text, nullptr)))
        << text;
    // Up to 11 digits with an exponent from -350 to 349, so the values run past both ends of the
    // range, to infinity and to 0. The order in which the two draws are made is up to the
    // compiler, so the pairs can differ between builds.
    std::snprintf(text, sizeof text, "%" PRIu64 "e%d", static_cast<uint64_t>(rng() % 100000000000ULL),
                  static_cast<int>(rng() % 700) - 350);
    ASSERT_EQ(bits(runtime::string_to_double(text, nullptr)), bits(std::strtod(text, nullptr)))
        << text;
  }
}

TEST(DosDecimal, CharsToDoubleFollowsFromChars) {
#ifndef __cpp_lib_to_chars
  GTEST_SKIP() << "this C++ library has no from_chars for doubles to compare with";
#else
  // The form decides where reading stops. As fixed, "1e5" is 1 and ends at the "e"; as scientific,
  // "1.5" is invalid for want of an exponent; as hex no prefix is taken, so "0x1p1" is 0 and ends
  // at the "x".
  struct Case {
    const char* text;
    NumberForm form;
    std::chars_format host_form;
  } cases[] = {
      {"1.4", NumberForm::general, std::chars_format::general},
      {"-2.5e-3", NumberForm::general, std::chars_format::general},
      {"+1", NumberForm::general, std::chars_format::general},  // no plus sign
      {"1e5", NumberForm::fixed, std::chars_format::fixed},
      {"1.5", NumberForm::scientific, std::chars_format::scientific},
      {"1.5e1", NumberForm::scientific, std::chars_format::scientific},
      {"1.8p1", NumberForm::hex, std::chars_format::hex},
      {"0x1p1", NumberForm::hex, std::chars_format::hex},
      {"1e400", NumberForm::general, std::chars_format::general},
      {"-1e-400", NumberForm::general, std::chars_format::general},
      {"1e-310", NumberForm::general, std::chars_format::general},
      {"inf", NumberForm::general, std::chars_format::general},
      {"", NumberForm::general, std::chars_format::general},
  };
  for (const Case& c : cases) {
    const char* last = c.text + std::strlen(c.text);
    // Both start from the same odd value because from_chars leaves its result untouched on an
    // error: after "+1" both must still hold 7.
    double want = 7.0, got = 7.0;
    const std::from_chars_result r = std::from_chars(c.text, last, want, c.host_form);
    // -1 is none of the expected codes, so a call that never sets the error is caught.
    int error = -1;
    const char* end = runtime::chars_to_double(c.text, last, &got, c.form, &error);
    EXPECT_EQ(end, r.ptr) << c.text;
    EXPECT_EQ(bits(got), bits(want)) << c.text;
    // The codes are 0 for success, 1 for text that is no number and 2 for a value out of range,
    // such as "1e400".
    const int host_error = r.ec == std::errc{} ? 0 : r.ec == std::errc::invalid_argument ? 1 : 2;
    EXPECT_EQ(error, host_error) << c.text;
  }
#endif
}

TEST(DosDecimal, ExactDigits) {
  char d[runtime::kMaxExactDigits];
  int e = 0;
  struct Case {
    // The digits are those of the exact binary value, without sign, point or trailing zeros, and
    // exp10 is the power of ten of the first one: -1536 is 1.536e3, so "1536" and 3. The double
    // nearest 1e23 lies just below it, hence 22.
    double v;
    const char* digits;
    int exp10;
  } cases[] = {
      {1.0, "1", 0},
      {0.5, "5", -1},
      {1.4, "1399999999999999911182158029987476766109466552734375", 0},
      {-1536.0, "1536", 3},
      {1e23, "99999999999999991611392", 22},
  };
  for (const Case& c : cases) {
    const int n = runtime::exact_digits(c.v, d, &e);
    // The string is built from the returned count, so the digits need no terminating NUL.
    EXPECT_EQ(std::string(d, static_cast<size_t>(n)), c.digits);
    EXPECT_EQ(e, c.exp10);
  }
  // The smallest subnormal has the most digits of any double.
  EXPECT_EQ(runtime::exact_digits(5e-324, d, &e), 751);
  EXPECT_EQ(e, -324);
}

TEST(DosDivision, SixtyFourBits) {
  // The values sit on both sides of the 32-bit boundary and at the top of the range. Read as
  // signed, the last three are -1, -2 and INT64_MIN.
  const uint64_t values[] = {0, 1, 2, 3, 9, 10, 0xFFFFFFFFu, 0x100000000u, 0x123456789ABCDEFu,
                             UINT64_MAX, UINT64_MAX - 1, 1ull << 63};
  for (uint64_t n : values)
    for (uint64_t d : values) {
      // Division by zero is undefined for the host's own operators, which supply the expected
      // values.
      if (d == 0) continue;
      uint64_t r = 0;
      EXPECT_EQ(runtime::udivmod64(n, d, &r), n / d) << n << " / " << d;
      EXPECT_EQ(r, n % d);
      const auto sn = static_cast<int64_t>(n), sd = static_cast<int64_t>(d);
      if (sn == INT64_MIN && sd == -1) continue;  // the one quotient out of range
      int64_t sr = 0;
      EXPECT_EQ(runtime::sdivmod64(sn, sd, &sr), sn / sd) << sn << " / " << sd;
      // The remainder takes the sign of the dividend, as in C++: -2 divided by 3 gives 0 and
      // leaves -2.
      EXPECT_EQ(sr, sn % sd);
    }
}

}  // namespace
