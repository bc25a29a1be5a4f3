// Helpers of the host tests: scripted runs in a scratch folder (files and PNG decoding
// come from tests/support).
#pragma once

#include <string>

#include "host/run.h"
#include "support/files.h"
#if __has_include(<png.h>)  // not in the WebAssembly build, whose suites read no PNG files
#include "support/png.h"
#endif

namespace host_test {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;
#if __has_include(<png.h>)
using testsupport::Png;
using testsupport::read_png;
#endif

struct RunResult {
  int status = -1;
  std::string transcript;
};

// Runs `program` headless on a fresh machine from the script text, in which "@/"
// stands for the scratch folder.
inline RunResult run_script(const TempDir& dir, std::string script, const host::Program& program,
                            pcv::Adapter adapter = pcv::Adapter::vga) {
  for (size_t at = script.find("@/"); at != std::string::npos; at = script.find("@/", at))
    script.replace(at, 2, dir.path().string() + "/");
  host::Options o;
  o.config.adapter = adapter;
  o.headless_script = dir.file("script.txt");
  o.transcript_path = dir.file("transcript.txt");
  write_file(o.headless_script, script);
  RunResult r;
  r.status = host::run(o, program);
  r.transcript = read_file(o.transcript_path);
  return r;
}

}  // namespace host_test
