// The shared test helpers (tests/support): what the other tests rely on them for.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#if __has_include(<png.h>)  // not in the WebAssembly build, whose suites read no PNG files
#include "support/png.h"
#endif

namespace {

using testsupport::TempDir;

// Each folder is new and empty, and goes with everything in it at the end: no test
// sees another's files, whichever checkout or run it belongs to.
TEST(TestSupport, TempDirsAreFreshAndGoAway) {
  std::filesystem::path kept;
  {
    TempDir a, b;
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(std::filesystem::is_empty(a.path()));
    testsupport::write_file(a.file("x.txt"), "x");
    EXPECT_EQ(testsupport::read_file(a.file("x.txt")), "x");
    EXPECT_TRUE(std::filesystem::is_directory(a.folder("sub")));
    kept = a.path();
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

#if __has_include(<png.h>)
// A picture the test expects but that is missing, or no PNG, fails the test with its
// path instead of reading as a 0 x 0 picture.
TEST(TestSupport, AMissingPngFailsWithItsPath) {
  TempDir dir;
  const std::string missing = dir.file("none.png"), text = dir.file("text.png");
  testsupport::write_file(text, "not a picture");
  EXPECT_NONFATAL_FAILURE(testsupport::read_png(missing), missing);
  EXPECT_NONFATAL_FAILURE(testsupport::read_png(text), text);
  EXPECT_FALSE(testsupport::try_read_png(missing).has_value());
}
#endif

}  // namespace
