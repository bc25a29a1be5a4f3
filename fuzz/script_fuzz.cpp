// The headless script parser on any text: a script parses, or the first bad line is
// reported as "FILE:LINE: reason" with a line that exists and nothing unprintable in
// the message; never a crash. What parses is checked for what every command needs, and
// parsed as it runs (a page's link) gives the same commands and header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless_frontend.h"

namespace {

[[noreturn]] void fault(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  try {
    const host::Script s = host::parse_script(text, "fuzz.txt");
    int last_line = 0;
    for (const host::Command& c : s.commands) {
      if (c.line <= last_line || static_cast<size_t>(c.line) > lines) fault("line numbers out of order");
      last_line = c.line;
      using Op = host::Command::Op;
      if ((c.op == Op::key && c.keys.size() != 1) || (c.op == Op::type && c.keys.empty()))
        fault("a key command without its keys");
      if ((c.op == Op::shot || c.op == Op::vram) && c.path.empty()) fault("an action without a file");
      if (c.x < -32768 || c.x > 32767 || c.y < -32768 || c.y > 32767) fault("coordinate out of range");
    }
    host::Script streamed = host::parse_script_streamed(std::string(text), "fuzz.txt");
    if (streamed.size() != s.commands.size() || streamed.has_machine != s.has_machine ||
        streamed.closed != s.closed || streamed.unfinished_line != s.unfinished_line)
      fault("parsed as it runs: another header or count");
    size_t at = 0;
    for (const host::Command& want : s.commands) {
      const host::Command* got = streamed.next(at);
      std::vector<pcv::Key> keys;
      if (got != nullptr) keys = got->keys;
      // A long type line's characters come as it is typed.
      for (std::vector<pcv::Key> more; streamed.type_more(more);) keys.insert(keys.end(), more.begin(), more.end());
      if (got == nullptr || got->op != want.op || got->line != want.line ||
          keys != want.keys || got->x != want.x || got->y != want.y ||
          got->button != want.button || got->count != want.count || got->path != want.path)
        fault("parsed as it runs: another command");
    }
    if (streamed.more(at) || streamed.next(at) != nullptr)
      fault("parsed as it runs: more commands");
  } catch (const host::ScriptError& e) {
    const std::string m = e.what();
    const std::string head = "fuzz.txt:";
    size_t i = head.size();
    size_t line = 0;
    while (i < m.size() && m[i] >= '0' && m[i] <= '9') line = line * 10 + static_cast<size_t>(m[i++] - '0');
    if (!m.starts_with(head) || i == head.size() || m.compare(i, 2, ": ") != 0 || m.size() == i + 2)
      fault("not FILE:LINE: reason: " + m);
    if (line == 0 || line > lines) fault("no such line: " + m);
    for (const char c : m)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        fault("unprintable byte in the message");
  }
  return 0;
}
