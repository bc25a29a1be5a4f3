// The explorer in a web page: the machine the page's options describe, the program on
// it, and its end reported to the page.
#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "explorer/menu.h"
#include "host/headless_frontend.h"
#include "host/options.h"
#include "host/recorder.h"
#include "pc/virtual/machine.h"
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

// False when the page has no such text.
bool page_text(int which, std::string& out) {
  const int size = js_text_size(which);
  if (size < 0) return false;
  std::vector<char> buf(static_cast<size_t>(size) + 1);
  js_text(which, buf.data(), size + 1);
  out.assign(buf.data(), static_cast<size_t>(size));
  return true;
}

constexpr const char* kRecordPath = "/session.txt";

}  // namespace

int main() {
  std::vector<std::string> args;
  std::string arg_text;
  page_text(0, arg_text);
  std::istringstream lines(arg_text);
  for (std::string a; std::getline(lines, a);)
    if (!a.empty()) args.push_back(a);
  host::ParsedOptions p = host::parse_options(args);
  if (!p.ok()) {
    web::page_failed(p.error);
    return 2;
  }

  // A script is parsed whole before the machine starts: a bad one starts nothing.
  std::unique_ptr<host::HeadlessFrontend> replay;
  if (std::string text; page_text(1, text)) {
    try {
      host::Script script = host::parse_script(text, "script");
      host::take_recorded_machine(script, p.options);
      replay = std::make_unique<host::HeadlessFrontend>(std::move(script));
    } catch (const host::ScriptError& e) {
      web::page_failed(e.what());
      return 2;
    }
  }

  std::unique_ptr<pcv::Machine> machine;
  std::unique_ptr<host::Recorder> recorder;
  try {
    machine = std::make_unique<pcv::Machine>(p.options.config);
    // A replay is its own record; a live session is recorded as it goes.
    if (!replay) recorder = std::make_unique<host::Recorder>(kRecordPath, p.options.config);
  } catch (const std::exception& e) {
    web::page_failed(e.what());
    return 2;
  }
  pcv::Machine& m = *machine;
  web::WebFrontend frontend(recorder.get(), std::move(replay));

  int status = 0;
  pcv::install(&m);
  try {
    frontend.attach(m);
    web::page_started();
    status = explorer::main();
  } catch (const pcv::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    web::page_failed(e.what());
    return 2;
  }
  if (recorder) recorder->finish(m.input_polls(), false);
  web::page_exited(status, web::last_line(m.console.transcript()));
  return status;
}
