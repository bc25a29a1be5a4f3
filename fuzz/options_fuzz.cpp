// The option parser on any command line (the input's NUL bytes separate the
// arguments): it accepts the line or says why not, never crashes; what it accepts is
// a machine that can be built.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

[[noreturn]] void fault(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  if (size == 0) args.clear();
  const host::ParsedOptions p = host::parse_options(args);
  if (!p.ok()) return 0;  // the error is said (its wording is the parser's own)
  const host::Options& o = p.options;
  if (!pcv::check_user_size(o.config.user_width, o.config.user_height).empty())
    fault("accepted a user-mode size the machine refuses");
  if (o.scale < 0 || o.scale > 16) fault("accepted a scale out of range");
  if (o.config.pace > 100000000) fault("accepted a pace out of range");
  if (!o.record_path.empty() && !o.headless_script.empty()) fault("--record with --headless");
  if (!o.tour_dir.empty() && (!o.headless_script.empty() || !o.record_path.empty()))
    fault("--tour with a script of its own");
  return 0;
}
