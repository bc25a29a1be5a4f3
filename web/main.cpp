// The explorer in a web page: the session runner with the page as its live frontend,
// on the machine the page's options describe, and its end reported to the page.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "host/run.h"
#include "web/page.h"
#include "web/web_frontend.h"

namespace {

// clang-format off
// The page's texts: 0 the machine's options as command-line arguments, one a line;
// 1 the script to replay. Their length in UTF-8 (-1: none), then the text itself.
EM_JS(int, js_text_size, (int which), {
  const t = which == 0 ? Module.page.args.join("\n") : Module.page.script;
  return t === null ? -1 : lengthBytesUTF8(t);
});
EM_JS(void, js_text, (int which, char* out, int size), {
  stringToUTF8(which == 0 ? Module.page.args.join("\n") : Module.page.script, out, size);
});
// clang-format on

// None when the page has no such text.
std::optional<std::string> page_text(int which) {
  const int size = js_text_size(which);
  if (size < 0) return std::nullopt;
  std::vector<char> buf(static_cast<size_t>(size) + 1);
  js_text(which, buf.data(), size + 1);
  return std::string(buf.data(), static_cast<size_t>(size));
}

constexpr const char* kRecordPath = "/session.txt";

// The page as the session drives it: a replay of the page's script first, if it has
// one, then live; the program's end goes to the page.
class PageSession : public host::SessionFrontend {
 public:
  explicit PageSession(host::FrontendParts& s)
      : frontend_(s.recorder, std::move(s.script), s.transcript), transcript_(s.transcript) {}

  void attach(pcv::Machine& m) override {
    frontend_.attach(m);
    web::page_started();
  }
  void finished(const pcv::Machine&, int status, host::RunEnd end) override {
    if (end != host::RunEnd::failed) web::page_exited(status, web::last_line(transcript_));
  }

 private:
  web::WebFrontend frontend_;
  const host::TranscriptWriter& transcript_;
};

}  // namespace

int main() {
  std::vector<std::string> args;
  std::istringstream lines(page_text(0).value_or(""));
  for (std::string a; std::getline(lines, a);)
    if (!a.empty()) args.push_back(a);
  host::ParsedOptions p = host::parse_options(args);
  if (!p.ok()) {
    web::page_failed(p.error);
    return host::kExitUsage;
  }
  host::LiveFrontend page;
  page.make = [](host::FrontendParts& s) { return std::make_unique<PageSession>(s); };
  page.replay = page_text(1);
  page.report = web::page_failed;
  // The session is recorded as it goes: a link's replayed input, then the live input.
  p.options.record_path = kRecordPath;
  return host::run(p.options, explorer::main, page);
}
