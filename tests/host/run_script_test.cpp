// scripts/run.sh runs the program in the folder the user started it from: relative
// paths in its options, F12's pictures, --record, --transcript and --tour files are
// there. The script runs in a copy of the repository's layout whose setup, build tool
// and program only say where they were run, and with what.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fault_process.h"
#include "host_test_util.h"

namespace {

using fault_test::Process;
using fault_test::Spawn;
using host_test::read_file;
using host_test::TempDir;
using host_test::write_file;

void executable(const std::string& path, const std::string& text) {
  write_file(path, text);
  ::chmod(path.c_str(), 0755);
}

TEST(RunScript, RunsTheProgramInTheUsersFolder) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string ran;  // the program's folder is the user's, then its arguments
  };
  const Case cases[] = {
      {{"--headless", "henon.txt", "--transcript", "t.txt"}, {{"DISPLAY", ":0"}},
       "--headless henon.txt --transcript t.txt"},
      {{"--record", "my session.txt"}, {{"DISPLAY", ":0"}}, "--record my session.txt"},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "--tour map-explorer-tour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    const std::string repo = dir.file("repo"), user = dir.file("user folder");
    std::filesystem::create_directories(repo + "/scripts");
    std::filesystem::create_directories(repo + "/build-release");
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(user);
    std::filesystem::copy_file(std::string(MAPX_SOURCE_DIR) + "/scripts/run.sh", repo + "/scripts/run.sh");
    executable(repo + "/scripts/setup-deps.sh", "#!/bin/sh\n");
    executable(dir.file("bin/cmake"), "#!/bin/sh\n");
    executable(repo + "/build-release/map-explorer",
               "#!/bin/sh\n{ pwd; echo \"$*\"; } > '" + dir.file("ran.txt") + "'\n");
    Spawn s;
    s.args = {"/bin/bash", repo + "/scripts/run.sh"};
    s.args.insert(s.args.end(), c.args.begin(), c.args.end());
    s.dir = user;
    s.env = c.env;
    s.env["PATH"] = dir.file("bin") + ":/usr/bin:/bin";
    Process p(s);
    EXPECT_EQ(p.wait(60), 0);
    EXPECT_EQ(read_file(dir.file("ran.txt")), user + "\n" + c.ran + "\n");
  }
}

}  // namespace
