#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "explorer/number.h"

namespace {

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

struct NumberCase {
  const char* text;
  double value;
  int used;  // characters taken as the number; 0 when there was none
};

TEST(TextToDouble, AcceptsExactlyTheDecimalForms) {
  const NumberCase cases[] = {
      {"0", 0.0, 1},
      {"-0", -0.0, 2},
      {"0.0", 0.0, 3},
      {"2.5", 2.5, 3},
      {"2.5abc", 2.5, 3},
      {"  \t+7", 7.0, 5},
      {"-1.25e2", -125.0, 7},
      {"1E-2", 0.01, 4},
      {"1e+3x", 1000.0, 4},
      {".5", 0.5, 2},
      {"5.", 5.0, 2},
      {"-.5e1", -5.0, 5},
      {"1e", 1.0, 1},       // an exponent needs a digit
      {"1e+", 1.0, 1},
      {"3.e-", 3.0, 2},
      {"1.3", 1.3, 3},
      {"0.1", 0.1, 3},
      {"1e400", HUGE_VAL, 5},
      {"-1e400", -HUGE_VAL, 6},
      {"1e-400", 0.0, 6},
      {"-1e-400", -0.0, 7},
      {"4.9406564584124654e-324", 4.9406564584124654e-324, 23},
      {"0.000000000000000000001e99999999999999999999", HUGE_VAL, 44},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
      {"0x10", 0.0, 1},     // hexadecimal is not a number here: "0" then "x"
      {"abc", 0.0, 0},
      {"", 0.0, 0},
      {"inf", 0.0, 0},
      {"-infinity", 0.0, 0},
      {"nan", 0.0, 0},
      {"NAN(1)", 0.0, 0},
      {".", 0.0, 0},
      {"-", 0.0, 0},
      {"+.e5", 0.0, 0},
      {"e5", 0.0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const char* end = nullptr;
    const double v = explorer::text_to_double(c.text, &end);
    EXPECT_EQ(bits(v), bits(c.value));
    EXPECT_EQ(end - c.text, c.used);
  }
}

// Correct rounding on the last bit, including a halfway case broken to even.
TEST(TextToDouble, RoundsCorrectly) {
  EXPECT_EQ(bits(explorer::text_to_double("1.2999999999999998")), 0x3FF4CCCCCCCCCCCCu);
  EXPECT_EQ(bits(explorer::text_to_double("9007199254740993")), bits(9007199254740992.0));
  EXPECT_EQ(bits(explorer::text_to_double("9007199254740993.0000000001")),
            bits(9007199254740994.0));
  EXPECT_EQ(bits(explorer::text_to_double("2.2250738585072014e-308")), 0x0010000000000000u);
}

// Long texts: the digits count in full against the exponent, however many there are,
// both for the magnitude beyond the range and for values back inside it.
TEST(TextToDouble, AnyNumberOfDigits) {
  const std::string zeros(150000, '0');
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1" + zeros.substr(1) + "e-100000", HUGE_VAL},         // 1e49999
      {"0." + zeros + "1e100001", 0.0},                       // 1e-50000
      {"1" + zeros.substr(1) + "e-149990", 1e9},
      {"0." + zeros + "1e150000", 0.1},
      {"-0." + zeros + "15e150309", -1.5e308},
      {"3" + zeros.substr(1) + "e-150323", 4.9406564584124654e-324},
      {"1" + zeros.substr(1) + "e-150323", 0.0},
      {"0." + zeros + "1e99999999999999999999999", HUGE_VAL},
      {"1" + zeros + "e-99999999999999999999999", 0.0},
      {"1e+11110000000000000000000012646344259371037115", HUGE_VAL},  // no overflow counting
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + "... " + std::to_string(c.text.size()) + " characters");
    const char* end = nullptr;
    EXPECT_EQ(bits(explorer::text_to_double(c.text.c_str(), &end)), bits(c.value));
    EXPECT_EQ(end, c.text.c_str() + c.text.size());
  }
}

}  // namespace
