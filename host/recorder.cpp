#include "host/recorder.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "host/options.h"
#include "pc/virtual/dos/mouse_driver.h"

namespace host {

namespace {
const char* button_word(uint8_t b) {
  return b == pcv::kRight ? "right" : b == pcv::kMiddle ? "middle" : "left";
}
}  // namespace

std::string script_key_word(pcv::Key k) {
  // Printable characters stand for themselves (the space has a name: a lone blank
  // would vanish from the line).
  if (k.ch > 0x20 && k.ch < 0x7F && pcv::key_for_char(static_cast<char>(k.ch)) == k)
    return std::string(1, static_cast<char>(k.ch));
  // Every other key the frontends deliver has a name in the keyboard's table.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"space", "enter", "esc",  "backspace", "tab",
                                  "up",    "down",  "left", "right",     "home",
                                  "end",   "pgup",  "pgdn", "ins",       "del"};
    for (int i = 1; i <= 12; ++i) n.push_back(std::string("f").append(std::to_string(i)));
    for (char c = 'a'; c <= 'z'; ++c) {
      n.push_back(std::string("alt+") + c);
      n.push_back(std::string("ctrl+") + c);
    }
    return n;
  }();
  for (const std::string& name : names)
    if (pcv::key_by_name(name) == k) return name;
  return {};
}

Recorder::Recorder(const std::string& path, const pcv::Config& machine)
    : out_(path, "record"),
      header_(std::string(kRecordHeader) + "\nmachine " + machine_options(machine) + "\n") {}

void Recorder::start() {
  if (header_.empty()) return;
  out_.write(header_);
  header_.clear();
}

void Recorder::line(const std::string& text) {
  start();
  out_.write(text + "\n");
}

void Recorder::at(InputTime t) {
  // A replay ends a wait when the program blocks on a key, and counts the block as
  // one poll: input that came during a block is one poll on from the poll before it.
  // Input at the poll right after a block still needs its wait, if only of 0 polls.
  const uint64_t time = t.blocked ? t.polls + 1 : t.polls;
  if (time > last_ || (last_blocked_ && !t.blocked)) line("wait " + std::to_string(time - last_));
  last_ = time;
  last_blocked_ = t.blocked;
}

void Recorder::key(InputTime t, pcv::Key k) {
  const std::string word = script_key_word(k);
  if (word.empty()) return;
  at(t);
  line("key " + word);
}

void Recorder::mouse(InputTime t, int x, int y) {
  at(t);
  line("mouse " + std::to_string(x) + " " + std::to_string(y));
}

void Recorder::press(InputTime t, uint8_t button) {
  at(t);
  line(std::string("press ") + button_word(button));
}

void Recorder::release(InputTime t, uint8_t button) {
  at(t);
  line(std::string("release ") + button_word(button));
}

void Recorder::screenshot(InputTime t, const std::string& file, bool as_shown) {
  // Input that came earlier in this block is only queued when a replay gets here: the
  // picture comes once the program has read it and blocks again, which ends a wait.
  // The wait leaves the replay's count where it was.
  if (t.blocked && last_blocked_ && t.polls + 1 == last_) line("wait 1");
  at(t);
  line("# screenshot " + file + (as_shown ? " as shown" : ""));
}

void Recorder::finish(uint64_t polls, bool interrupted) {
  if (finished_) return;
  finished_ = true;
  if (interrupted) {
    // The polls since the last input: a replay comes to where the session ended, and
    // ends there too. A session that ended in the block its last input came in (no
    // poll since) ends at that block's end in the replay: wait 0 from there.
    at(InputTime{std::max(polls, last_), false});
    line("end");
  }
  line(kRecordEnd);
  out_.close();
}

}  // namespace host
