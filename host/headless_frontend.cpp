#include "host/headless_frontend.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/png_writer.h"
#include "host/recorder.h"
#include "host/script_input.h"
#include "host/signals.h"
#include "host/vram_dump.h"

namespace host {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !is_blank(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Script text as a message shows it: bytes that are not printable ASCII (a NUL would
// end the message where it is printed) as \xNN.
std::string shown(std::string_view s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 0x0F];
    }
  }
  return out;
}

// Script text as a message shows it: a long one cut, with its length.
std::string shown_word(std::string_view s) {
  constexpr size_t kShown = 40;
  if (s.size() <= kShown) return shown(s);
  return shown(s.substr(0, kShown)) + "... (" + std::to_string(s.size()) + " bytes in all)";
}

// A word of the script in quotes, its closing one included; a long one cut, with its
// length after the quotes.
std::string quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  if (s.size() <= kShown) return shown(s) + "'";
  return shown(s.substr(0, kShown)) + "...' (" + std::to_string(s.size()) + " bytes in all)";
}

}  // namespace

std::string shown_text(std::string_view s) { return shown(s); }

namespace {

template <typename T>
bool number(std::string_view s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return !s.empty() && ec == std::errc() && p == end;
}

uint8_t button_from_name(std::string_view s) {
  if (s == "left") return pcv::kLeft;
  if (s == "right") return pcv::kRight;
  if (s == "middle") return pcv::kMiddle;
  return 0;
}

struct LineParser {
  const std::string& file;
  int line;

  [[noreturn]] void fail(const std::string& why) const {
    throw ScriptError(shown(file) + ":" + std::to_string(line) + ": " + why);
  }
  void want_args(const std::vector<std::string_view>& w, size_t n, const char* form) const {
    if (w.size() != n + 1) fail(std::string("expected '") + form + "'");
  }
  int coordinate(std::string_view s) const {
    int v = 0;
    if (!number(s, v) || v < -32768 || v > 32767) fail("bad coordinate '" + quoted(s) + " (from -32768 to 32767)");
    return v;
  }
  uint8_t button(std::string_view s) const {
    const uint8_t b = button_from_name(s);
    if (b == 0) fail("unknown button '" + quoted(s) + " (left, right or middle)");
    return b;
  }

  Command parse(std::string_view text) const {
    Command c;
    c.line = line;
    const std::vector<std::string_view> w = words(text);
    const std::string_view op = w[0];
    if (op == "key") {
      c.op = Command::Op::key;
      want_args(w, 1, "key K");
      const auto k = pcv::key_by_name(w[1]);
      if (!k) fail("unknown key '" + quoted(w[1]));
      c.keys.push_back(*k);
    } else if (op == "type") {
      c.op = Command::Op::type;
      // The text is the rest of the line after one separating blank, as written.
      std::string_view rest = text.substr(op.size());
      while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
      if (!rest.empty()) rest.remove_prefix(1);
      for (const char ch : rest) {
        const auto k = pcv::key_for_char(ch);
        if (!k) fail("cannot type the character code " + std::to_string(static_cast<uint8_t>(ch)));
        c.keys.push_back(*k);
      }
      c.keys.push_back(*pcv::key_by_name("enter"));
    } else if (op == "mouse" || op == "click") {
      c.op = op == "mouse" ? Command::Op::mouse : Command::Op::click;
      want_args(w, 2, op == "mouse" ? "mouse X Y" : "click X Y");
      c.x = coordinate(w[1]);
      c.y = coordinate(w[2]);
      c.button = pcv::kLeft;
    } else if (op == "press" || op == "release") {
      c.op = op == "press" ? Command::Op::press : Command::Op::release;
      want_args(w, 1, op == "press" ? "press left|right|middle" : "release left|right|middle");
      c.button = button(w[1]);
    } else if (op == "wait") {
      c.op = Command::Op::wait;
      want_args(w, 1, "wait N");
      if (!number(w[1], c.count)) fail("bad poll count '" + quoted(w[1]));
    } else if (op == "end") {
      c.op = Command::Op::end;
      want_args(w, 0, "end");
    } else if (op == "shot" || op == "vram") {
      c.op = op == "shot" ? Command::Op::shot : Command::Op::vram;
      c.path = std::string(trim(text.substr(op.size())));
      if (c.path.empty()) fail(op == "shot" ? "expected 'shot FILE.png'" : "expected 'vram FILE'");
      if (op == "shot" && !(c.path.size() > 4 && c.path.ends_with(".png")))
        fail("a screenshot's file name ends in .png");
      // The system would take the name only up to the NUL: another file than written.
      if (c.path.find('\0') != std::string::npos)
        fail("a file name cannot hold a NUL byte: '" + quoted(c.path));
    } else {
      fail("unknown command '" + quoted(op));
    }
    return c;
  }
};

// The characters of a `type` line as keys, a piece at a time: carriage returns are
// held back until more text follows, as a line's last ones are its line end.
void type_keys(std::string_view text, int& held_cr, std::vector<pcv::Key>& keys,
               const LineParser& at) {
  for (const char ch : text) {
    if (ch == '\r') {
      ++held_cr;
      continue;
    }
    for (; held_cr > 0; --held_cr) keys.push_back(*pcv::key_for_char('\r'));
    const auto k = pcv::key_for_char(ch);
    if (!k) at.fail("cannot type the character code " + std::to_string(static_cast<uint8_t>(ch)));
    keys.push_back(*k);
  }
}

constexpr size_t kTypedAtOnce = 4096;  // characters of a long type line read at a time

}  // namespace

// One command at a time from the script's input, its other lines taken into `s` as
// they pass.
struct ScriptReader {
  ScriptInput& in;
  int line = 0;
  bool whole = false;  // parsed whole: a long type line's keys all go into its command

  // False at the end of the text. `seen` says the script's lines have been checked
  // already, so the header is known and only commands are wanted.
  bool next(Script& s, Command& out, bool seen = false) {
    std::string head;
    bool more = false;
    while (in.line(head, more)) {
      ++line;
      const std::string_view raw = head;
      std::string_view t = trim(raw);
      if (more && long_line(s, raw, t, out, seen)) return true;
      if (more) continue;
      const bool ended = in.ended();
      if (line == 1 && t == kRecordHeader) s.record = true;
      if (t == kRecordEnd) s.closed = true;
      if (t.empty() || t.front() == '#') continue;
      // A record's unfinished last line (the process was killed as it wrote) is no
      // input that was made: it would replay as something else.
      if (unfinished(s, ended, seen)) continue;
      const std::vector<std::string_view> w = words(t);
      if (w[0] == "machine") {
        if (seen) continue;
        const LineParser at{s.file, line};
        if (s.has_machine || s.any_command) at.fail("'machine' comes once, before the first input");
        const std::vector<std::string> options(w.begin() + 1, w.end());
        if (std::string why = parse_machine_options(options, s.machine, s.machine_given);
            !why.empty())
          at.fail(shown_word(why));
        s.has_machine = true;
        continue;
      }
      // From the first word on; the end stays as written (it is text for `type`).
      out = LineParser{s.file, line}.parse(raw.substr(static_cast<size_t>(t.data() - raw.data())));
      s.any_command = true;
      return true;
    }
    return false;
  }

 private:
  bool unfinished(Script& s, bool ended, bool seen) const {
    const bool cut = seen ? line == s.unfinished_line : !ended && s.record && !s.closed;
    if (cut) s.unfinished_line = line;
    return cut;
  }

  // A line longer than is held at once: a comment is passed over, a `type` line's
  // characters are read as they are typed (checked whole the first time), and any
  // other line is a command followed by blanks only. True with a `type` in `out`;
  // false when the line gives no command (`t` then holds the command to parse, if any).
  bool long_line(Script& s, std::string_view raw, std::string_view& t, Command& out, bool seen) {
    const LineParser at{s.file, line};
    if (!t.empty() && t.front() == '#') {
      in.skip_rest();
      t = {};
      return false;
    }
    const std::vector<std::string_view> w = words(t);
    if (w.empty() || w[0] != "type") {
      if (!in.skip_rest() || w.empty() || w[0] == "machine")
        at.fail("a line of " + std::to_string(in.length()) + " bytes: only a 'type' line may be longer than " +
                std::to_string(ScriptInput::kHeld) + " bytes");
      // A command and blanks: parsed as any other line, once its end is known.
      t = {};
      if (unfinished(s, in.ended(), seen)) return false;
      out = LineParser{s.file, line}.parse(trim(raw));
      s.any_command = true;
      return true;
    }
    Command c;
    c.op = Command::Op::type;
    c.line = line;
    c.continued = true;
    // The text after one separating blank, as written.
    std::string_view text = raw.substr(static_cast<size_t>(t.data() - raw.data()) + 4);
    if (!text.empty()) text.remove_prefix(1);
    int held_cr = 0;
    type_keys(text, held_cr, c.keys, at);
    t = {};
    if (!seen) {
      // The check: every character of the line must be one that can be typed.
      std::vector<pcv::Key> scratch;
      for (std::string_view r = in.rest(kTypedAtOnce); !r.empty(); r = in.rest(kTypedAtOnce)) {
        if (!whole) scratch.clear();
        type_keys(r, held_cr, whole ? c.keys : scratch, at);
      }
      if (unfinished(s, in.ended(), seen)) return false;
      if (whole) {
        c.keys.push_back(*pcv::key_by_name("enter"));
        c.continued = false;
      } else {
        c.keys.clear();
      }
    } else if (line == s.unfinished_line) {
      in.skip_rest();
      return false;
    } else {
      s.typed_cr_ = held_cr;
    }
    out = std::move(c);
    s.any_command = true;
    return true;
  }
};

Script parse_script(std::string_view text, const std::string& file) {
  Script s;
  s.file = file;
  ScriptInput input{std::string(text)};
  ScriptReader reader{input, 0, true};
  for (Command c; reader.next(s, c);) s.commands.push_back(std::move(c));
  return s;
}

Script Script::checked(std::shared_ptr<ScriptInput> input, const std::string& file,
                       const CommandCheck& check) {
  Script s;
  s.file = file;
  ScriptReader reader{*input};
  for (Command c; reader.next(s, c);) {
    if (check) check(c);
    ++s.streamed_count_;
  }
  input->rewind();
  s.input_ = std::move(input);
  s.streaming_ = true;
  return s;
}

Script parse_script_streamed(std::string text, const std::string& file) {
  return Script::checked(std::make_shared<ScriptInput>(std::move(text)), file, {});
}

Script load_script(const std::string& path, const CommandCheck& check) {
  return Script::checked(ScriptInput::open(path), path, check);
}

void Script::read_ahead() const {
  ahead_known_ = true;
  auto& self = const_cast<Script&>(*this);
  // What is left of a long type line that was not typed to its end.
  if (self.typing_) {
    input_->skip_rest();
    self.typing_ = false;
  }
  ScriptReader reader{*input_, streamed_line_};
  has_ahead_ = reader.next(self, ahead_, true);
  streamed_line_ = reader.line;
}

const Command* Script::next(size_t& at) {
  if (!streaming_) return at < commands.size() ? &commands[at++] : nullptr;
  if (!ahead_known_) read_ahead();
  if (!has_ahead_) return nullptr;
  std::swap(current_, ahead_);
  ahead_known_ = false;
  typing_ = current_.continued;
  ++at;
  return &current_;
}

bool Script::more(size_t at) const {
  if (!streaming_) return at < commands.size();
  if (!ahead_known_) read_ahead();
  return has_ahead_;
}

bool Script::type_more(std::vector<pcv::Key>& keys) {
  if (!typing_) return false;
  keys.clear();
  const LineParser at{file, current_.line};
  while (keys.empty()) {
    const std::string_view r = input_->rest(kTypedAtOnce);
    if (r.empty()) {
      keys.push_back(*pcv::key_by_name("enter"));
      typing_ = false;
      break;
    }
    type_keys(r, typed_cr_, keys, at);
  }
  return true;
}

namespace {
// Input polls are key tests and mouse driver calls.
uint64_t mouse_calls(const pcv::Machine& m) { return m.input_polls() - m.key_tests(); }
}  // namespace

void HeadlessFrontend::attach(pcv::Machine& m) {
  m.set_frontend(this);
  advance(m, false);
}

void HeadlessFrontend::execute(pcv::Machine& m, const Command& c) {
  switch (c.op) {
    case Command::Op::key:
    case Command::Op::type:
      keys_ = c.keys;
      key_pos_ = 0;
      break;
    case Command::Op::mouse:
      m.mouse_driver.host_move(c.x, c.y);
      break;
    case Command::Op::press:
      held_ = static_cast<uint8_t>(held_ | c.button);
      m.mouse_driver.host_buttons(held_);
      break;
    case Command::Op::release:
      held_ = static_cast<uint8_t>(held_ & ~c.button);
      m.mouse_driver.host_buttons(held_);
      break;
    case Command::Op::click:
      m.mouse_driver.host_move(c.x, c.y);
      held_ = static_cast<uint8_t>(held_ | c.button);
      m.mouse_driver.host_buttons(held_);
      release_ = c.button;
      release_after_ = mouse_calls(m) + 2;
      break;
    case Command::Op::wait: {
      // A block that ended the previous wait counts as one poll (see advance).
      const uint64_t from = m.input_polls() + (m.input_polls() == stalled_at_ ? 1 : 0);
      waiting_ = true;
      wait_until_ = c.count > UINT64_MAX - from ? UINT64_MAX : from + c.count;
      stalled_at_ = UINT64_MAX;
      break;
    }
    case Command::Op::shot:
    case Command::Op::vram:
      // A failure names the script's line and its command before the file's reason.
      try {
        if (c.op == Command::Op::vram) {
          write_vram(c.path, m);
        } else {
          pcv::Frame f;
          pcv::render_still(m, f);
          write_png(c.path, f);
        }
      } catch (const std::runtime_error& e) {
        throw std::runtime_error(shown(script_.file) + ":" + std::to_string(c.line) + ": " +
                                 (c.op == Command::Op::vram ? "vram " : "shot ") + e.what());
      }
      break;
    case Command::Op::end:
      // The recorded session ended at this poll: so does its replay, as a script used
      // up (the page goes on live from here).
      ended_with_record_ = true;
      throw pcv::InputExhausted{};
  }
}

void HeadlessFrontend::advance(pcv::Machine& m, bool blocked) {
  for (;;) {
    // A program blocked on a key with none queued makes no progress: whatever waits
    // for its progress is over.
    const bool stalled = blocked && m.keyboard.empty();
    while (key_pos_ < keys_.size() && m.keyboard.push(keys_[key_pos_])) {
      ++key_pos_;
      key_stalled_ = false;
    }
    // A long type line's next characters, once those before are in the queue.
    if (key_pos_ >= keys_.size() && script_.type_more(keys_)) {
      key_pos_ = 0;
      continue;
    }
    if (key_pos_ < keys_.size()) {  // the queue is full: the rest as the program reads
      if (!key_stalled_ || m.keyboard.size() < queued_) {
        key_stalled_ = true;
        key_stalled_at_ = m.input_polls();
        queued_ = m.keyboard.size();
      }
      if (m.input_polls() - key_stalled_at_ < kKeyPatience) {
        m.set_poll_alarm(m.input_polls() + 1);
        return;
      }
      // The program takes no keys (the zoom box waits for a click): the key is lost,
      // as on a PC, and the script goes on.
      std::fprintf(stderr,
                   "map-explorer: %s:%d: the keyboard queue stayed full for %llu polls: "
                   "key '%s' dropped\n",
                   shown(script_.file).c_str(), line_,
                   static_cast<unsigned long long>(kKeyPatience),
                   script_key_word(keys_[key_pos_]).c_str());
      ++key_pos_;
      key_stalled_ = false;
      continue;
    }
    if (release_ != 0) {
      if (!stalled && mouse_calls(m) < release_after_) {
        m.set_poll_alarm(m.input_polls() + 1);
        return;
      }
      held_ = static_cast<uint8_t>(held_ & ~release_);
      m.mouse_driver.host_buttons(held_);
      release_ = 0;
    }
    if (waiting_) {
      if (m.input_polls() < wait_until_) {
        if (!stalled) {
          m.set_poll_alarm(wait_until_);
          return;
        }
        // Ended by the block, which counts as one poll for the next wait: so input
        // that came during a block in a recorded run comes at the same place.
        stalled_at_ = m.input_polls();
      }
      waiting_ = false;
    }
    if (!script_.more(next_)) {
      // Used up: the next key test that finds no key ends the run.
      exhausted_key_tests_ = m.key_tests();
      exhausted_polls_ = m.input_polls();
      m.set_poll_alarm(m.input_polls() + 1);
      return;
    }
    const Command& c = *script_.next(next_);
    line_ = c.line;
    execute(m, c);
  }
}

void HeadlessFrontend::frame(pcv::Machine&) {
  // Frames come by the host's clock; the script keeps to the program's polls alone.
  // A signal ends the session here, as a closed window would.
  if (SessionSignals::received() != 0) throw Signalled{};
}

void HeadlessFrontend::input_poll(pcv::Machine& m) {
  if (used_up()) {
    if (m.key_tests() != exhausted_key_tests_ && !m.console.key_waiting(m))
      throw pcv::InputExhausted{};
    if (m.input_polls() - exhausted_polls_ > kMouseOnlyPolls) throw pcv::InputExhausted{};
    exhausted_key_tests_ = m.key_tests();
    return;
  }
  advance(m, false);
}

bool HeadlessFrontend::wait_input(pcv::Machine& m, int) {
  advance(m, true);
  return !m.keyboard.empty();
}

std::string cut_record(const Script& script) {
  // Only a last line without its end shows a cut: a record without its closing line
  // whose lines are whole may as well be older than the closing line.
  if (!script.record || script.unfinished_line == 0) return {};
  return shown(script.file) + ": the record was cut short as its line " +
         std::to_string(script.unfinished_line) +
         " was written: that unfinished line is left out, and the replay goes up to the "
         "line before it";
}

void take_recorded_machine(const Script& script, Options& o) {
  if (!script.has_machine) return;
  const pcv::Config& r = script.machine;
  pcv::Config& c = o.config;
  std::string recorded, given;
  const auto differs = [&](bool named, bool same, const std::string& rec, const std::string& cmd) {
    if (!named || same) return false;
    recorded += (recorded.empty() ? "" : " ") + rec;
    given += (given.empty() ? "" : " ") + cmd;
    return true;
  };
  const auto size = [](const pcv::Config& k) {
    return "--user-mode " + std::to_string(k.user_width) + "x" + std::to_string(k.user_height);
  };
  const auto mouse = [](bool on) { return std::string(on ? "a mouse driver" : "--no-mouse"); };
  const auto ansi = [](bool on) { return std::string(on ? "--ansi" : "no ANSI driver"); };
  if (!differs(o.given.adapter, r.adapter == c.adapter,
               std::string("--adapter ") + pcv::adapter_name(r.adapter),
               std::string("--adapter ") + pcv::adapter_name(c.adapter)))
    c.adapter = r.adapter;
  if (!differs(o.given.user_mode, r.user_width == c.user_width && r.user_height == c.user_height,
               size(r), size(c))) {
    c.user_width = r.user_width;
    c.user_height = r.user_height;
  }
  if (!differs(o.given.mouse, r.mouse == c.mouse, mouse(r.mouse), mouse(c.mouse))) c.mouse = r.mouse;
  if (!differs(o.given.ansi, r.ansi == c.ansi, ansi(r.ansi), ansi(c.ansi))) c.ansi = r.ansi;
  if (!recorded.empty())
    std::fprintf(stderr, "map-explorer: %s was recorded with %s; the command line's %s holds\n",
                 script.file.c_str(), recorded.c_str(), given.c_str());
}

}  // namespace host
