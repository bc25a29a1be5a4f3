/*
 * Checks that each listed adapter name converts to a value and back unchanged, and which screen
 * sizes check_user_size lets through.
 */
#include <gtest/gtest.h>

#include "pc/virtual/machine/config.h"

namespace pcv {
namespace {

TEST(Config, AdapterNamesRoundTrip) {
  for (const char* name : {"vga", "vga-mono", "ega", "ega-enhanced", "ega-mono",
                           "ega-mono+hercules", "cga", "hercules", "mda", "none"}) {
    auto a = adapter_from_name(name);
    ASSERT_TRUE(a.has_value()) << name;
    EXPECT_STREQ(adapter_name(*a), name);
  }
  EXPECT_FALSE(adapter_from_name("svga").has_value());
  EXPECT_FALSE(adapter_from_name("").has_value());
}

TEST(Config, UserSizeLimits) {
  // 808x600 is refused although 808 divides by 8; 800 divides by 16 and passes. 1024x512 passes
  // where 1024x768 does not.
  struct Case {
    uint32_t w, h;
    bool ok;
  } cases[] = {{800, 600, true}, {1024, 512, true}, {0, 600, false}, {800, 0, false},
               {1024, 768, false}, {808, 600, false}, {801, 600, false},
               {16, 1, true},     {64, 1024, true},   {64, 1025, false}};
  // An empty result means the size is accepted.
  for (const Case& c : cases)
    EXPECT_EQ(check_user_size(c.w, c.h).empty(), c.ok) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace pcv
