/*
 * Turns the command line into an Options value, or into a one-line message for the user. Each
 * argument is split into a name and perhaps a value; valued options are checked and stored by one
 * helper, plain switches are set in the loop, and the finished set is then tested for frontends
 * that cannot go together. The frontend table supplies option names, the fields their paths go
 * into, conflict messages and help lines. The machine part of the options can also be written out
 * as text and read back through the same parser.
 */
#include "host/options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "host/frontends.h"

namespace host {

namespace {

// A whole decimal number in [lo, hi], nothing else around it.
bool parse_number(std::string_view s, uint32_t lo, uint32_t hi, uint32_t& out) {
  // Parsing into an unsigned type refuses a minus sign, and from_chars skips no blanks and takes
  // no plus. A number too big for 32 bits comes back as an error instead of wrapping. `out` is
  // written only on success.
  uint32_t v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || p != end || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Options that take a value.
bool takes_value(std::string_view name) {
  // A name accepted here must also have its branch in apply, whose last branch takes whatever is
  // left as --record.
  for (const FrontendRow& f : kFrontends)
    if (f.option != nullptr && name == f.option) return true;
  return name == "--adapter" || name == "--user-mode" || name == "--pace" || name == "--scale" ||
         name == "--transcript" || name == "--record";
}

const FrontendRow* frontend_option(std::string_view name) {
  for (const FrontendRow& f : kFrontends)
    if (f.option != nullptr && name == f.option) return &f;
  return nullptr;
}

// Checks one value and stores it, returning an empty string on success or the message to show. On
// an error the option's own field is left as it was.
std::string apply(Options& o, std::string_view name, std::string_view value) {
  const std::string v(value);
  if (name == "--adapter") {
    auto a = pcv::adapter_from_name(value);
    if (!a) return "unknown adapter '" + v + "'";
    o.config.adapter = *a;
    // Set even when the value equals the default, so `--adapter vga` still counts as named by the
    // user.
    o.given.adapter = true;
  } else if (name == "--user-mode") {
    // Splits at the first x: 800x600 gives 800 and 600, while 800x600x2 leaves "600x2", which
    // parse_number refuses for its tail.
    const size_t x = value.find('x');
    uint32_t w = 0, h = 0;
    if (x == std::string_view::npos || !parse_number(value.substr(0, x), 1, 65535, w) ||
        !parse_number(value.substr(x + 1), 1, 65535, h))
      return "--user-mode wants WIDTHxHEIGHT, not '" + v + "'";
    if (std::string why = pcv::check_user_size(w, h); !why.empty()) return why;
    // The casts lose nothing, since both numbers were held to 65535 above.
    o.config.user_width = static_cast<uint16_t>(w);
    o.config.user_height = static_cast<uint16_t>(h);
    o.given.user_mode = true;
  } else if (name == "--pace") {
    uint32_t n = 0;
    if (!parse_number(value, 0, 100000000, n))
      return "--pace wants a number of key tests per second (0 for no limit), not '" + v + "'";
    o.config.pace = n;
  } else if (name == "--scale") {
    uint32_t n = 0;
    if (!parse_number(value, 1, 16, n))
      return "--scale wants a whole number from 1 to 16, not '" + v + "'";
    o.scale = static_cast<int>(n);
  } else if (value.empty()) {
    // Every branch below stores a path, and an empty path means "not given" to the frontend
    // checks, so it must be refused here.
    return std::string(name) + " wants a file name";
  } else if (const FrontendRow* f = frontend_option(name)) {
    o.*(f->argument) = v;
  } else if (name == "--transcript") {
    o.transcript_path = v;
  } else {
    o.record_path = v;
  }
  return {};
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg, value;
    bool has_value = false;
    // Only the first equals sign splits, so `--record=a=b` names the file a=b.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    if (takes_value(name)) {
      if (!has_value) {
        if (i + 1 >= args.size()) {
          r.error = std::string(name) + " wants a value";
          return r;
        }
        // The next word is taken whatever it looks like, even with leading dashes, and the
        // increment keeps the loop from reading it again as an option.
        value = args[++i];
      }
      r.error = apply(o, name, value);
      if (!r.ok()) return r;
      continue;
    }
    if (has_value) {
      r.error = "option " + std::string(name) + " takes no value";
      return r;
    }
    if (name == "--no-mouse")
      o.config.mouse = false, o.given.mouse = true;
    else if (name == "--ansi")
      o.config.ansi = true, o.given.ansi = true;
    else if (name == "--fullscreen")
      o.fullscreen = true;
    else if (name == "--sharp")
      o.sharp = true;
    else if (name == "--help" || name == "-h")
      o.help = true;
    else if (name == "--version")
      o.version = true;
    else {
      r.error = "unknown option '" + std::string(arg) + "'";
      return r;
    }
  }
  // Tested only after the loop, so the order of the options does not affect the result.
  r.error = frontend_conflict(o);
  return r;
}

// The first row is the one no option chooses.
static_assert(kFrontends[0].kind == FrontendKind::live && kFrontends[0].argument == nullptr);

// Takes the first row in table order whose path is set. parse_options reports an error when two
// are set, so after a successful parse at most one matches.
const FrontendRow& chosen_frontend(const Options& o) {
  for (const FrontendRow& f : kFrontends)
    if (f.argument != nullptr && !(o.*(f.argument)).empty()) return f;
  return kFrontends[0];
}

std::string frontend_conflict(const Options& o) {
  const auto given = [&o](const FrontendRow& f) {
    return f.argument != nullptr && !(o.*(f.argument)).empty();
  };
  const bool record = !o.record_path.empty();
  // --record with a frontend that does not record, where no rule of its own says more.
  for (const FrontendRow& f : kFrontends)
    if (given(f) && record && !f.takes_record && f.alone == nullptr)
      return std::string("--record records the window: it does not go with ") + f.option;
  const FrontendRow* first = nullptr;
  for (const FrontendRow& f : kFrontends) {
    if (!given(f)) continue;
    // A row with its own message tolerates neither a recording nor a frontend found earlier in the
    // table.
    if (f.alone != nullptr && (record || first != nullptr)) return f.alone;
    if (first == nullptr) first = &f;
  }
  for (const FrontendRow& f : kFrontends) {
    if (!given(f) || &f == first) continue;
    // Needed when the row that must stand alone comes first: the loop above met it with nothing
    // before it and went on, so the clash shows only at the second row.
    if (first->alone != nullptr) return first->alone;
    return std::string(first->option) + " and " + f.option + " choose two frontends: give one of them";
  }
  return {};
}

// Writes text that parse_machine_options can read back once split into words, such as `--adapter
// vga --user-mode 800x600 --no-mouse`. The mouse and ANSI switches appear only when they differ
// from the state no option can ask for.
std::string machine_options(const pcv::Config& c) {
  std::string s = std::string("--adapter ") + pcv::adapter_name(c.adapter) + " --user-mode " +
                  std::to_string(c.user_width) + "x" + std::to_string(c.user_height);
  if (!c.mouse) s += " --no-mouse";
  if (c.ansi) s += " --ansi";
  return s;
}

std::string parse_machine_options(const std::vector<std::string>& words, pcv::Config& config,
                                  MachineGiven& given) {
  // Refuses other options first, because parse_options would accept the whole command line's set,
  // such as --record.
  for (const std::string& w : words) {
    const std::string_view name = std::string_view(w).substr(0, w.find('='));
    if (!name.starts_with("-")) continue;  // a value
    if (name != "--adapter" && name != "--user-mode" && name != "--no-mouse" && name != "--ansi")
      return "'" + w + "' is not a machine option (--adapter, --user-mode, --no-mouse, --ansi)";
  }
  ParsedOptions p = parse_options(words);
  if (!p.ok()) return p.error;
  // Copied field by field so that the caller's pace survives. Machine options the words leave out
  // take the defaults of a fresh Options, not what `config` held before; on an error above,
  // neither output is touched.
  config.adapter = p.options.config.adapter;
  config.user_width = p.options.config.user_width;
  config.user_height = p.options.config.user_height;
  config.mouse = p.options.config.mouse;
  config.ansi = p.options.config.ansi;
  given = p.options.given;
  return {};
}

namespace {

std::string frontend_usage() {
  std::string lines;
  for (const FrontendRow& f : kFrontends)
    if (f.usage != nullptr) lines += f.usage;
  return lines;
}

}  // namespace

std::string usage() {
  return "Usage: map-explorer [OPTION]...\n"
         "Runs the program on a virtual PC, in a window or headless from a script.\n"
         "\n"
         "  --adapter NAME     display adapter and display (default vga):\n" +
         pcv::adapter_name_list("                     ", 80) +
         "  --no-mouse         no mouse driver installed\n"
         "  --ansi             an ANSI console driver is installed\n"
         "  --user-mode WxH    size of the user-resolution modes 31h and 32h (default 800x600)\n"
         "  --pace N           at most N key tests per second (default 0: no limit)\n"
         "  --scale N          window size as N times the screen (1 to 16)\n"
         "  --fullscreen       start the window in full screen\n"
         "  --sharp            sharp pixels: the screen at the largest whole factor of its\n"
         "                     own pixels, square, with bars (default: the picture at 4:3)\n" +
         frontend_usage() +
         "  --transcript FILE  write the console text to FILE as it goes\n"
         "  --record FILE      record the window's input as a headless script\n"
         "  --help             show this text and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "In the window: F11 full screen, Ctrl+F11 sharp pixels or the picture at 4:3,\n"
         "F12 screenshot of the screen's own pixels, Shift+F12 screenshot as the window\n"
         "shows it (PNG files in the current folder), Pause to pause and resume,\n"
         "Ctrl+F10 to grab and release the mouse.\n"
         "Exit status: the program's own (0 when the window is closed); 2 for a bad\n"
         "option or script, no display, or an output that cannot be written; 3 when\n"
         "the script is used up and the program still asks for a key; 128+N after\n"
         "signal N (129 SIGHUP, 130 SIGINT, 141 SIGPIPE, 143 SIGTERM).\n"
         "\n"
         "The manual page (man map-explorer) describes it all, the script language too;\n"
         "in full in docs/host.md among the installed documents, /usr/share/doc/map-explorer.\n";
}

}  // namespace host
