// Orbits compared by bit pattern against values worked out independently from the
// formulas (evaluated term by term in IEEE doubles outside this code base).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "explorer/map_table.h"
#include "explorer/maps.h"
#include "explorer/trig.h"

namespace {

using explorer::MapFn;

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }

// Puts the parameters back to their initial values after each test.
class Maps : public ::testing::Test {
 protected:
  void TearDown() override { explorer::reset_parameters(); }
};

TEST_F(Maps, InitialParametersByBitPattern) {
  EXPECT_EQ(bits(explorer::kamangle), 0x3FF4CCCCCCCCCCCCu);
  EXPECT_EQ(bits(explorer::henon_a), bits(1.4));
  EXPECT_EQ(bits(explorer::henon_b), bits(0.3));
  // The KAM torus' rotation at load is the angle's at load, as the functions give it.
  const explorer::KamRotation& r = explorer::kKamRotationAtLoad;
  EXPECT_EQ(r.angle_bits, 0x3FF4CCCCCCCCCCCCu);
  const volatile double angle = __builtin_bit_cast(double, r.angle_bits);
  EXPECT_EQ(bits(r.s), bits(explorer::sine(angle)));
  EXPECT_EQ(bits(r.c), bits(explorer::cosine(angle)));
}

// Whatever a test leaves in them goes back to the values at load.
TEST_F(Maps, ResetPutsTheParametersBackToTheirValuesAtLoad) {
  explorer::kamangle = -0.0;
  explorer::henon_a = std::nan("");
  explorer::henon_b = 1e300;
  explorer::reset_parameters();
  EXPECT_EQ(bits(explorer::kamangle), 0x3FF4CCCCCCCCCCCCu);
  EXPECT_EQ(bits(explorer::henon_a), 0x3FF6666666666666u);
  EXPECT_EQ(bits(explorer::henon_b), 0x3FD3333333333333u);
}

// Every parameter the menu asks for, as its table names them: one a new map brings is
// put back as well.
TEST_F(Maps, ResetPutsBackEveryParameterTheMenuAsks) {
  for (const explorer::MapEntry& entry : explorer::kMaps) {
    for (const explorer::Prompt& prompt : entry.prompts) {
      if (prompt.parameter == nullptr) continue;
      SCOPED_TRACE(prompt.format);
      const uint64_t at_load = bits(*prompt.parameter);
      *prompt.parameter = std::nan("");
      explorer::reset_parameters();
      EXPECT_EQ(bits(*prompt.parameter), at_load);
    }
  }
}

struct OrbitCase {
  const char* name;
  MapFn map;
  double x0, y0;
  std::vector<std::pair<uint64_t, uint64_t>> orbit;  // points after 1, 2, ... steps
};

TEST_F(Maps, OrbitsBitForBit) {
  const OrbitCase cases[] = {
      {"gingerbreadman period 6 from the origin", explorer::gingerbreadman, 0.0, 0.0,
       {{bits(1.0), bits(0.0)}, {bits(2.0), bits(1.0)}, {bits(2.0), bits(2.0)},
        {bits(1.0), bits(2.0)}, {bits(0.0), bits(1.0)}, {bits(0.0), bits(0.0)}}},
      {"gingerbreadman fixed point", explorer::gingerbreadman, 1.0, 1.0,
       {{bits(1.0), bits(1.0)}, {bits(1.0), bits(1.0)}}},
      {"gingerbreadman from (0.1, 0.2)", explorer::gingerbreadman, 0.1, 0.2,
       {{0x3FECCCCCCCCCCCCD, 0x3FB999999999999A},
        {0x3FFCCCCCCCCCCCCD, 0x3FECCCCCCCCCCCCD},
        {0x3FFE666666666666, 0x3FFCCCCCCCCCCCCD},
        {0x3FF1999999999999, 0x3FFE666666666666},
        {0x3FC9999999999998, 0x3FF1999999999999}}},
      {"gingerbreadman takes |x| of a negative x", explorer::gingerbreadman, -2.0, 0.5,
       {{bits(2.5), bits(-2.0)}}},
      {"KAM torus fixed at the origin", explorer::KAMtorus, 0.0, 0.0,
       {{bits(0.0), bits(0.0)}, {bits(0.0), bits(0.0)}}},
      {"KAM torus from (0.5, 0.2)", explorer::KAMtorus, 0.5, 0.2,
       {{0x3FC749650084EC0B, 0x3FDDFA5567C300E0},
        {0xBFD7BAD331E3D6A0, 0x3FD2ABE4D2C218E6},
        {0xBFCFB8C5656B0999, 0xBFD439593CA31A6D},
        {0x3FD30820CB62F87B, 0xBFD5BE874BBCB295},
        {0x3FDF7EFEA85F724B, 0x3FC603F51944C398}}},
      {"Henon from the origin", explorer::henonstrange, 0.0, 0.0,
       {{0x3FF0000000000000, 0x0000000000000000},
        {0xBFD9999999999998, 0x3FD3333333333333},
        {0x3FF1374BC6A7EF9E, 0xBFBEB851EB851EB6},
        {0xBFE7B5576541A339, 0x3FD4A8C154C985F1},
        {0x3FE1BD0213954195, 0xBFCC7335ACB52A44},
        {0x3FD63E49211AE4ED, 0x3FC54935B11981E6},
        {0x3FEFE8F632887152, 0x3FBAB1248E2045E9},
        {0xBFD26C7B35576C60, 0x3FD3256084B843FE}}},
  };
  for (const OrbitCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x = c.x0, y = c.y0;
    for (size_t i = 0; i < c.orbit.size(); ++i) {
      c.map(&x, &y);
      EXPECT_EQ(bits(x), c.orbit[i].first) << "x after step " << i + 1;
      EXPECT_EQ(bits(y), c.orbit[i].second) << "y after step " << i + 1;
    }
  }
}

// The maps read their parameters on every call: a new angle takes effect at once,
// with its sine and cosine.
TEST_F(Maps, ParametersReadOnEveryCall) {
  explorer::kamangle = 0.5;
  double x = 0.5, y = 0.2;
  explorer::KAMtorus(&x, &y);
  // t = 0.25 - 0.2; x' = sin(0.5) t + cos(0.5) 0.5; y' = sin(0.5) 0.5 - cos(0.5) t.
  const volatile double angle = 0.5;
  const double s = explorer::sine(angle), c = explorer::cosine(angle);
  const double t = 0.25 - 0.2;
  EXPECT_EQ(bits(x), bits(s * t + c * 0.5));
  EXPECT_EQ(bits(y), bits(s * 0.5 - c * t));

  // Whatever the angle went through before, a point takes the sine and cosine of the
  // angle as it is now, told by its bits: -0 from +0, and a NaN from itself.
  const double angles[] = {1.0, 0.0, -0.0, std::nan(""), std::nan(""), -std::nan("1"),
                           0.5, 0.5, __builtin_bit_cast(double, uint64_t{0x3FF4CCCCCCCCCCCC})};
  for (const double a : angles) {
    SCOPED_TRACE(testing::Message() << std::hex << bits(a));
    explorer::kamangle = a;
    const volatile double va = a;
    const double sa = explorer::sine(va), ca = explorer::cosine(va);
    // From (-0, 0) x' is the sign of the sine's zero: -0 + sin(a) * 0.
    for (const auto& [x0, y0] : {std::pair{0.5, 0.2}, std::pair{-0.0, 0.0}}) {
      x = x0, y = y0;
      explorer::KAMtorus(&x, &y);
      const double t0 = (x0 * x0) - y0;
      EXPECT_EQ(bits(x), bits(sa * t0 + ca * x0)) << x0;
      EXPECT_EQ(bits(y), bits(sa * x0 - ca * t0)) << x0;
    }
  }

  explorer::henon_a = 2.0;
  explorer::henon_b = -1.0;
  x = 3.0, y = 4.0;
  explorer::henonstrange(&x, &y);
  EXPECT_EQ(x, (4.0 + 1.0) - 18.0);
  EXPECT_EQ(y, -3.0);
}

// An escaping orbit runs on through infinities into NaNs; nothing traps.
TEST_F(Maps, EscapingHenonOrbitGoesOnThroughInfinityAndNaN) {
  explorer::henon_a = 10.0;
  explorer::henon_b = -1.0;
  double x = 1.0, y = 1.0;
  bool saw_inf = false, saw_nan = false;
  for (int i = 0; i < 40; ++i) {
    explorer::henonstrange(&x, &y);
    saw_inf = saw_inf || std::isinf(x) || std::isinf(y);
    saw_nan = saw_nan || std::isnan(x) || std::isnan(y);
  }
  EXPECT_TRUE(saw_inf);
  EXPECT_TRUE(saw_nan);
}

}  // namespace

// The sine and cosine, correctly rounded, pinned bit for bit where C libraries disagree
// (2.5 and 1.352 differ in the last bit between glibc and musl), so every build that
// runs this suite, the WebAssembly one included, computes the same KAM orbits.
TEST_F(Maps, SineAndCosineArePinned) {
  const struct { double angle; uint64_t sine, cosine; } cases[] = {
      {1.3, 0x3FEED577F9C51E4B, 0x3FD11EB3682A4C5F},
      {2.5, 0x3FE326AF0DCFCAB1, 0xBFE9A2F7EF858B7D},
      {1.352, 0x3FEF3CB2ADC8CC60, 0x3FCBC873A997386C},
      {-7.0, 0xBFE50608C26D0A08, 0x3FE81FF79ED92017},
      {1e22, 0xBFEB453AB76BF397, 0x3FE0BE2CEF01C8F4},
      {123456.789, 0xBFEFF50E60AB53F9, 0x3FAA74D27C41B22A},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(explorer::sine(c.angle)), c.sine) << c.angle;
    EXPECT_EQ(bits(explorer::cosine(c.angle)), c.cosine) << c.angle;
  }
}
