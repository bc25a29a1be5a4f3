// What the frontends share and how a session drives them: the key mapping of the live
// frontends, the picture key, the changed-row diff, the table of frontends with the
// command line's rules for them, and the session runner's steps with a live frontend.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/frontend_common.h"
#include "host/frontends.h"
#include "host/run.h"
#include "host_test_util.h"
#include "pc/pc.h"
#include "pc/virtual/bios/bios_data.h"

namespace {

using host_test::read_file;
using host_test::TempDir;

// Each row goes through map_key_name, whose bool says whether the machine has such a key and whose
// last argument receives it. The wanted key is written as a name and looked up with key_by_name,
// so the rows hold no key codes.
TEST(SharedKeys, NamesAndCharactersMapToPcKeys) {
  struct Case {
    const char* name;
    bool alt, ctrl;
    const char* key;  // as the keyboard's table names it; nullptr: not the machine's
  };
  const Case cases[] = {
      {"esc", false, false, "esc"},
      {"enter", false, true, "enter"},  // no Ctrl+Enter on the keyboard: Enter
      {"f1", true, false, "f1"},        // nor Alt+F1: F1
      {"pgdn", false, false, "pgdn"},
      {"a", false, false, "a"},
      {"A", false, false, "A"},         // a character is itself, shifted or not
      {"?", false, false, "?"},
      {"a", true, false, "alt+a"},
      {"A", true, false, "alt+a"},      // Shift+Alt+A is Alt+A
      {"z", false, true, "ctrl+z"},
      {"1", true, false, nullptr},      // no Alt+digit on the keyboard, and a digit is
      {"1", false, true, nullptr},      // not typed as text with a modifier held
      {"-", true, false, nullptr},
      {"\xE9", false, false, nullptr},  // no code-page mapping beyond ASCII
      {"f13", false, false, nullptr},
      {"", false, false, nullptr},
  };
  for (const Case& c : cases) {
    pcv::Key k{};
    const bool mapped = host::map_key_name(c.name, c.alt, c.ctrl, k);
    EXPECT_EQ(mapped, c.key != nullptr) << c.name << " alt " << c.alt << " ctrl " << c.ctrl;
    // Both conditions are needed: a row that maps against expectation has already failed above,
    // and its null name must not reach key_by_name.
    if (mapped && c.key != nullptr) {
      EXPECT_EQ(k, *pcv::key_by_name(c.key)) << c.name;
    }
  }
}

// The vector replaces whatever pixels resize made, so the caller must pass exactly w * h values,
// row by row; nothing here checks the count.
pcv::Frame frame_of(int w, int h, std::vector<uint32_t> pixels) {
  pcv::Frame f;
  f.resize(w, h);
  f.pixels = std::move(pixels);
  return f;
}

TEST(SharedRows, ChangedRowsSpanEveryDifference) {
  // Row y holds the value y + 1 twice, so a changed value's place in the list gives its row: index
  // / 2.
  const pcv::Frame base = frame_of(2, 4, {1, 1, 2, 2, 3, 3, 4, 4});
  struct Case {
    const char* what;
    pcv::Frame other;
    pcv::RowSpan want;
  };
  // A span is the first changed row and one past the last. In "rows apart" the values at indexes 3
  // and 6 differ, which are rows 1 and 3, so the span is {1, 4} and takes in the equal row 2.
  // Equal frames give the empty span {4, 4}. A frame of another size counts as changed in full,
  // even with the same eight values.
  const Case cases[] = {
      {"the same", base, {4, 4}},
      {"top row", frame_of(2, 4, {9, 1, 2, 2, 3, 3, 4, 4}), {0, 1}},
      {"bottom row", frame_of(2, 4, {1, 1, 2, 2, 3, 3, 4, 9}), {3, 4}},
      {"rows apart", frame_of(2, 4, {1, 1, 2, 9, 3, 3, 9, 4}), {1, 4}},
      {"another size", frame_of(4, 2, {1, 1, 2, 2, 3, 3, 4, 4}), {0, 4}},
      {"no picture yet", pcv::Frame{}, {0, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(host::changed_rows(base, c.other), c.want) << c.what;
}

// A VGA in text mode 3 with the mouse cursor at the top left cell, page 1's first
// cell unlike page 0's.
class PictureKeys : public testing::Test {
 protected:
  // The order matters. The machine is installed first because the pc:: calls act on the installed
  // one. The mode set comes before the pokes, since it clears the text memory, and the driver
  // reset before host_move, since a reset places the pointer itself. Page 1 of this mode starts at
  // offset 0x1000, so the two pokes are the character and the attribute of its first cell.
  PictureKeys() : m_(pcv::Config{}) {
    pcv::install(&m_);
    call(0x10, 0x0003);
    call(0x33, 0x0000);
    pc::pokeb(0xB800, 0x1000, 'X');
    pc::pokeb(0xB800, 0x1001, 0x1F);
    m_.mouse_driver.host_move(0, 0);
  }
  // The body runs before m_ is destroyed, so the installed pointer never outlives the machine.
  ~PictureKeys() override { pcv::install(nullptr); }
  // Only AX is set, which is enough for the mode set and for the mouse functions 0, 1 and 2 used
  // here. The results overwrite r and are dropped.
  static void call(uint8_t n, uint16_t ax) {
    pc::Regs r;
    r.ax = ax;
    pc::int86(n, r, r);
  }
  // Renders anew at each call and never consults the picture key, so the tests can hold the key
  // against what is really drawn.
  pcv::Frame picture() const {
    pcv::Frame f;
    pcv::render_frame(m_, f);
    return f;
  }
  pcv::Machine m_;
};

TEST_F(PictureKeys, FollowWhatTheCursorDrawingDependsOn) {
  struct Case {
    const char* what;
    bool cursor_shown;
    void (*change)(pcv::Machine&);
  };
  // The page start is changed only in the BIOS data, not in the adapter's registers, so the
  // displayed page stays where it was and only the drawing of the mouse cursor can differ. That is
  // why page 1's first cell has to be unlike page 0's: with equal cells the first row would show
  // no change.
  const Case cases[] = {
      {"the BIOS page start", true,
       [](pcv::Machine& m) { m.set_bda_word(pcv::bda::page_start, 0x1000); }},
      {"the BIOS page start, no cursor", false,
       [](pcv::Machine& m) { m.set_bda_word(pcv::bda::page_start, 0x1000); }},
      {"a pointer move", true, [](pcv::Machine& m) { m.mouse_driver.host_move(40, 16); }},
      {"a pointer move, no cursor", false, [](pcv::Machine& m) { m.mouse_driver.host_move(40, 16); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one machine, so each starts by undoing what the row before it changed.
    m_.set_bda_word(pcv::bda::page_start, 0);
    m_.mouse_driver.host_move(0, 0);
    // The driver counts hides, so the order of the rows matters. Shown and hidden rows alternate
    // here, and one call is enough each time. After two hidden rows in succession a single show
    // would leave the cursor hidden, and the assertion below would stop the test.
    call(0x33, c.cursor_shown ? 0x0001 : 0x0002);
    ASSERT_EQ(m_.mouse_driver.cursor_visible(), c.cursor_shown);
    // The key and the picture are both taken before the change and again after it, so that each
    // pair describes the same two states.
    const host::PictureKey before = host::picture_key(m_, false);
    const pcv::Frame was = picture();
    c.change(m_);
    const bool picture_changed = picture().pixels != was.pixels;
    // A picture that changed has a new key (else a frontend would show the old one);
    // a hidden cursor's changes leave both as they were (a page's cache stays good).
    EXPECT_EQ(picture_changed, c.cursor_shown);
    EXPECT_EQ(host::picture_key(m_, false) != before, c.cursor_shown);
  }
}

TEST_F(PictureKeys, BlinkPhaseOnlyWhenThePictureBlinks) {
  // The second argument says whether the picture blinks. Both keys are taken at the same moment,
  // so the frames advanced below are all that separates them from the later ones.
  const host::PictureKey still = host::picture_key(m_, false), blinking = host::picture_key(m_, true);
  // Eight frames are enough to reach another blink phase. The key of a still picture must not
  // follow it, or an unchanged picture would count as new.
  for (int i = 0; i < 8; ++i) m_.advance_frame();
  EXPECT_EQ(host::picture_key(m_, false), still);
  EXPECT_NE(host::picture_key(m_, true), blinking);
}

using Args = std::vector<std::string>;

// Walks the table itself, so a row added to kFrontends is tested without a change here. With no
// options at all the live frontend is chosen.
TEST(FrontendTable, EachRowsOptionChoosesIt) {
  EXPECT_EQ(host::chosen_frontend(host::Options{}).kind, host::FrontendKind::live);
  for (const host::FrontendRow& row : host::kFrontends) {
    if (row.option == nullptr) continue;
    SCOPED_TRACE(row.option);
    const host::ParsedOptions p = host::parse_options({row.option, "arg"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(host::chosen_frontend(p.options).kind, row.kind);
    // row.argument is a pointer to the member of Options that the row's option fills, so one line
    // checks a different field for each row.
    EXPECT_EQ(p.options.*(row.argument), "arg");
    // "--option=" with nothing after it must be an error, not the same as leaving the option out.
    const host::ParsedOptions empty = host::parse_options({std::string(row.option) + "="});
    EXPECT_NE(empty.error.find("wants a file name"), std::string::npos) << empty.error;
    const host::ParsedOptions recorded = host::parse_options({row.option, "arg", "--record", "r"});
    EXPECT_EQ(recorded.ok(), row.takes_record) << recorded.error;
  }
}

TEST(FrontendTable, OneFrontendAtATime) {
  const char* const tour = "--tour runs its own script: it goes with neither --headless nor --record";
  const char* const record = "--record records the window: it does not go with --headless";
  // The messages are compared whole, and an empty one means the command line is accepted. Each
  // conflicting pair stands in both orders where order could matter, as the answer must not depend
  // on it. With --record, --headless and --tour together, the clash of the first two is the one
  // reported.
  const std::pair<Args, const char*> cases[] = {
      {{"--record", "r.txt"}, ""},
      {{"--headless", "s.txt", "--transcript", "t.txt"}, ""},
      {{"--record", "r.txt", "--headless", "s.txt"}, record},
      {{"--headless", "s.txt", "--record", "r.txt"}, record},
      {{"--record", "r.txt", "--headless", "s.txt", "--tour", "d"}, record},
      {{"--headless", "s.txt", "--tour", "d"}, tour},
      {{"--tour", "d", "--headless", "s.txt"}, tour},
      {{"--tour", "d", "--record", "r.txt"}, tour},
  };
  for (const auto& [args, why] : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(host::parse_options(args).error, why);
  }
}

// A live frontend that notes the session's moments; it takes no input.
struct Moments {
  // The calls the session made, in order, with the status and the end's number where they were
  // given.
  std::vector<std::string> seen;
  // The messages that came through the live frontend's report function, kept apart from the calls.
  std::vector<std::string> said;
  bool had_script = false;
  size_t script_commands = 0;
};

// Has two sides: the session drives it as a SessionFrontend, and attach registers the same object
// with the machine as its pcv::Frontend.
class NotingFrontend : public host::SessionFrontend, public pcv::Frontend {
 public:
  explicit NotingFrontend(Moments& n) : n_(n) {}
  void attach(pcv::Machine& m) override {
    m.set_frontend(this);
    n_.seen.push_back("attach");
  }
  void program_ended(pcv::Machine&, int status, host::RunEnd end) override {
    n_.seen.push_back("ended " + std::to_string(status) + " " + std::to_string(static_cast<int>(end)));
  }
  void finished(const pcv::Machine&, int status, host::RunEnd) override {
    n_.seen.push_back("finished " + std::to_string(status));
  }
  void frame(pcv::Machine&) override {}
  bool wait_input(pcv::Machine&, int) override { return false; }

 private:
  // A reference, because the frontend is handed over as a unique_ptr while the test reads the
  // notes after the run.
  Moments& n_;
};

// Both functions capture n by reference, so n must outlive the returned object and every run that
// uses it.
host::LiveFrontend noting(Moments& n) {
  host::LiveFrontend live;
  live.make = [&n](host::Session& s) {
    // The script is noted at this point to show that a replay is already parsed when the frontend
    // is made.
    n.had_script = s.script.has_value();
    if (s.script) n.script_commands = s.script->size();
    n.seen.push_back("make");
    return std::make_unique<NotingFrontend>(n);
  };
  live.report = [&n](const std::string& m) { n.said.push_back(m); };
  return live;
}

TEST(SessionRunner, LiveFrontendSeesEveryStepInOrder) {
  // Writes a RunEnd as its number, the same way program_ended does, so the expected strings can be
  // compared directly.
  const auto end = [](host::RunEnd e) { return std::to_string(static_cast<int>(e)); };
  struct Case {
    const char* what;
    host::Program program;
    int status;
    host::RunEnd end;
    const char* said;  // nullptr: nothing
  };
  // The four ways a program can end: returning, exiting from within, the window closing, and an
  // exception from the host. Closing counts as success with status 0; only the exception produces
  // a message.
  const Case cases[] = {
      {"returns", [] { pc::con_puts("hello\r\n"); return 7; }, 7, host::RunEnd::returned, nullptr},
      {"ends itself", []() -> int { pc::exit_process(5); }, 5, host::RunEnd::exited, nullptr},
      {"closed", []() -> int { throw host::WindowClosed{}; }, 0, host::RunEnd::closed, nullptr},
      {"the host fails", []() -> int { throw std::runtime_error("boom"); }, host::kExitUsage,
       host::RunEnd::failed, "boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Moments n;
    host::Options o;
    o.transcript_path = dir.file("transcript.txt");
    EXPECT_EQ(host::run(o, c.program, noting(n)), c.status);
    const std::string s = std::to_string(c.status);
    // The same four moments must come in the same order however the program ended, so a frontend
    // can rely on both closing calls even after a failure.
    EXPECT_EQ(n.seen, (std::vector<std::string>{"make", "attach", "ended " + s + " " + end(c.end),
                                                "finished " + s}));
    EXPECT_EQ(n.said, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    EXPECT_FALSE(n.had_script);
    EXPECT_TRUE(std::filesystem::exists(o.transcript_path));
  }
}

TEST(SessionRunner, LiveReplayIsParsedBeforeAnythingStarts) {
  Moments n;
  host::LiveFrontend live = noting(n);
  live.replay = "key a\nwait 10\n";
  // The program returns without reading a key, so the status is 0 although the script's two
  // commands may still be waiting.
  EXPECT_EQ(host::run(host::Options{}, [] { return 0; }, live), 0);
  EXPECT_TRUE(n.had_script);
  EXPECT_EQ(n.script_commands, 2u);
}

// What stops a session before its program starts: said once, status 2, and nothing
// left behind in the folder of its outputs (no empty record, no tour folder).
TEST(SessionRunner, WhatStopsASessionBeforeTheProgramStarts) {
  // Which live frontend the row's run is given: the noting one, one whose make throws, or none at
  // all.
  enum class Live { noting, unavailable, none };
  struct Case {
    const char* what;
    Live live;
    const char* replay;     // nullptr: none
    const char* record;     // a file name in the folder, or nullptr
    const char* tour;       // a folder name in the folder, or nullptr
    const char* said;       // the message starts so
  };
  const Case cases[] = {
      {"a bad replay", Live::noting, "key a\nfrob\n", nullptr, nullptr, "script:2: "},
      {"no display", Live::unavailable, nullptr, "record.txt", nullptr, "no display here"},
      {"a tour folder its script cannot name", Live::none, nullptr, nullptr, "line\nbreak",
       "built-in tour:"},
      {"no live frontend in the program", Live::none, nullptr, nullptr, nullptr,
       "this program has no live frontend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Moments n;
    host::LiveFrontend live = noting(n);
    // Only make is cleared. report stays, so the refusal still arrives in n.said.
    if (c.live == Live::none) live.make = nullptr;
    if (c.live == Live::unavailable) {
      live.make = [](host::Session&) -> std::unique_ptr<host::SessionFrontend> {
        throw host::FrontendUnavailable("no display here");
      };
    }
    if (c.replay != nullptr) live.replay = c.replay;
    host::Options o;
    // The output paths lie inside the scratch folder, so a file or folder created too early is
    // found by the is_empty check at the end.
    if (c.record != nullptr) o.record_path = dir.file(c.record);
    if (c.tour != nullptr) o.tour_dir = dir.file(c.tour);
    bool ran = false;
    EXPECT_EQ(host::run(o, [&ran] { ran = true; return 0; }, live), host::kExitUsage);
    EXPECT_FALSE(ran);
    // Nothing may be noted, not even "make": the bad replay has to be refused before the frontend
    // is built.
    EXPECT_TRUE(n.seen.empty());
    ASSERT_EQ(n.said.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(n.said[0].rfind(c.said, 0), 0u) << n.said[0];
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
