// The sample scripts parse, and run the built-in demo to its clean end.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/demo_program.h"
#include "host_test_util.h"

namespace {

TEST(SampleScripts, RunTheDemoToItsEnd) {
  const std::filesystem::path samples =
      std::filesystem::path(MAPX_SOURCE_DIR) / "tests/host/scripts";
  const std::filesystem::path here = std::filesystem::current_path();
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    SCOPED_TRACE(entry.path().string());
    host_test::TempDir dir;
    host::Options o;
    o.headless_script = entry.path().string();
    // The samples write into the current folder.
    std::filesystem::current_path(dir.path());
    const int status = host::run(o, host::demo);
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
