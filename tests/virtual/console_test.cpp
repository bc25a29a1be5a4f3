// The DOS console: output through the teletype and its transcript, the ANSI driver,
// INT 21h, line input with editing, blocking reads and the machine's poll counting.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

// Keys that arrive only when the program blocks for one; then no more.
class LateKeys : public Frontend {
 public:
  std::deque<Key> keys;
  int frames = 0, waits = 0;
  std::vector<uint64_t> alarms;  // input poll counts input_poll was called at
  bool rearm = true;

  void frame(Machine&) override { ++frames; }
  // Hands over keys until the queue is empty or the keyboard refuses one, which then stays at the
  // front for the next wait. The result is false once nothing is left to read, and the blocked
  // read then ends with InputExhausted.
  bool wait_input(Machine& m, int timeout_ms) override {
    ++waits;
    EXPECT_GE(timeout_ms, 1);
    while (!keys.empty() && m.keyboard.push(keys.front())) keys.pop_front();
    return !m.keyboard.empty();
  }
  // Records the count at which it was rung, then sets the next alarm three polls on: rung at 1, it
  // rings again at 4. UINT64_MAX puts the alarm out of reach.
  void input_poll(Machine& m) override {
    alarms.push_back(m.input_polls());
    m.set_poll_alarm(rearm ? m.input_polls() + 3 : UINT64_MAX);
  }
};

class Console : public testing::Test {
 protected:
  // m_ is built before the constructor's body runs, so install gets a finished machine; the
  // destructor uninstalls it before m_ is destroyed.
  explicit Console(bool ansi = false) : m_(config(ansi)) { install(&m_); }
  ~Console() override { install(nullptr); }
  static Config config(bool ansi) {
    Config c;
    c.ansi = ansi;
    return c;
  }

  void type(const std::string& keys) {
    for (char c : keys) ASSERT_TRUE(m_.keyboard.push(*key_for_char(c)));
  }
  void push(const char* name) { ASSERT_TRUE(m_.keyboard.push(*key_by_name(name))); }
  struct Cursor {
    int row, col;
    bool operator==(const Cursor&) const = default;
  };
  Cursor cursor() {
    pc::Regs r;
    r.ah() = 0x03;
    pc::int86(0x10, r, r);
    return {r.dh(), r.dl()};
  }
  void place(int row, int col) {
    pc::Regs r;
    r.ah() = 0x02;
    r.dh() = static_cast<uint8_t>(row);
    r.dl() = static_cast<uint8_t>(col);
    pc::int86(0x10, r, r);
  }
  // Characters and attributes of the 80-column text page at B800h.
  std::string text(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      // A cell takes two bytes, the character first and the attribute after it: row 1, column 2 is
      // cell 82, with its character at byte 164 and its attribute at 165.
      const auto cell = static_cast<uint16_t>(row * 80 + col + i);
      s.push_back(static_cast<char>(pc::peekb(0xB800, static_cast<uint16_t>(cell * 2))));
    }
    return s;
  }
  uint8_t attribute(int row, int col) {
    return pc::peekb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1));
  }
  // Returns the flags, because function 06h reports the lack of a key in the zero flag (40h); AL
  // is stored only if the caller asks for it.
  uint16_t dos(uint8_t ah, uint8_t dl = 0, uint8_t* al = nullptr) {
    pc::Regs r;
    r.ah() = ah;
    r.dl() = dl;
    const uint16_t flags = pc::int86(0x21, r, r);
    if (al) *al = r.al();
    return flags;
  }

  Machine m_;
};

class AnsiConsole : public Console {
 protected:
  AnsiConsole() : Console(true) {}
};

TEST_F(Console, TextStreamGoesOutAsCrLfAndRawBytesAsTheyAre) {
  // A line feed in con_puts, con_write and con_printf goes out as CR LF, so the CR LF given to
  // con_write becomes CR CR LF. con_printf still counts the 5 characters of its own text, without
  // the added CR.
  pc::con_puts("ab\ncd");
  pc::con_write("\r\n", 2);
  EXPECT_EQ(pc::con_printf("%d-%s\n", 42, "x"), 5);
  uint8_t al = 0;
  dos(0x02, '\n', &al);
  EXPECT_EQ(al, '\n');
  EXPECT_EQ(m_.console.transcript(), "ab\r\ncd\r\r\n42-x\r\n\n");
  // On the screen: "ab" on row 0, "cd" on row 1, "42-x" on row 2; the bare LF of
  // function 02h moves down without returning.
  EXPECT_EQ(text(0, 0, 2), "ab");
  EXPECT_EQ(text(1, 0, 2), "cd");
  EXPECT_EQ(text(2, 0, 4), "42-x");
  // Row 2 ends with CR LF, which leads to row 3, column 0; the bare LF then gives row 4.
  EXPECT_EQ(cursor(), (Cursor{4, 0}));

  const std::string longer(3000, 'q');  // past the formatting buffer
  EXPECT_EQ(pc::con_printf("%s", longer.c_str()), 3000);
  // The 16 bytes are those of the transcript checked above.
  EXPECT_EQ(m_.console.transcript().size(), 16u + 3000u);
}

TEST_F(Console, Int21ReadsKeysWithAndWithoutEcho) {
  type("x");
  push("F1");
  type("yz");
  uint8_t al = 0;
  dos(0x01, 0, &al);
  EXPECT_EQ(al, 'x');
  // F1 takes two reads: 0 first, then its scan code 3Bh.
  dos(0x01, 0, &al);
  EXPECT_EQ(al, 0);
  dos(0x01, 0, &al);
  EXPECT_EQ(al, 0x3B);
  EXPECT_EQ(text(0, 0, 2), "x ") << "function 01h echoes characters, not extended keys";
  dos(0x0B, 0, &al);
  EXPECT_EQ(al, 0xFF);
  // Function 06h with DL = FFh: a key without waiting (zero flag clear), then none.
  EXPECT_EQ(dos(0x06, 0xFF, &al) & 0x40, 0);
  EXPECT_EQ(al, 'y');
  dos(0x08, 0, &al);
  EXPECT_EQ(al, 'z');
  EXPECT_EQ(dos(0x06, 0xFF, &al) & 0x40, 0x40);
  EXPECT_EQ(al, 0);
  dos(0x0B, 0, &al);
  EXPECT_EQ(al, 0x00);
  EXPECT_EQ(text(0, 0, 2), "x ");
  EXPECT_EQ(m_.console.transcript(), "x");
  // The queue is empty and no frontend is set, so a read that must wait throws instead of blocking
  // for ever.
  EXPECT_THROW(dos(0x07), InputExhausted);
}

TEST_F(Console, LineInputEditsEchoesAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // names or characters, as the frontends send them
    // Includes the closing NUL: size 4 holds three characters, and each further one rings the bell
    // and is dropped. It must not exceed the 16 bytes of buf.
    int size;
    std::vector<std::string> lines;  // successive results; "<eof>" for -1
    std::string transcript;
  } cases[] = {
      {"plain", {"a", "b", "c", "Enter"}, 16, {"abc"}, "abc\r\n"},
      {"backspace", {"a", "b", "Backspace", "c", "Enter"}, 16, {"ac"}, "ab\b \bc\r\n"},
      {"backspace at start", {"Backspace", "x", "Enter"}, 16, {"x"}, "x\r\n"},
      {"overlong, then the next line",
       {"a", "b", "c", "d", "e", "Enter", "x", "y", "Enter"},
       4,
       {"abc", "xy"},
       "abc\a\a\r\nxy\r\n"},
      {"only the NUL fits", {"a", "Enter"}, 1, {""}, "\a\r\n"},
      {"extended and control keys",
       {"a", "F1", "Ctrl+B", "Esc", "b", "Enter"},
       16,
       {"ab"},
       "ab\r\n"},
      {"Ctrl+Z at the start", {"Ctrl+Z"}, 16, {"<eof>"}, "^Z\r\n"},
      {"Ctrl+Z inside a line", {"a", "Ctrl+Z", "b", "Enter"}, 16, {"ab"}, "ab\r\n"},
      {"input ends inside a line", {"a", "b"}, 16, {"ab", "<eof>"}, "ab\r\n"},
      {"no input at all", {}, 16, {"<eof>"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a machine of its own, so that its transcript and key queue start empty; m_ is
    // installed again before this one goes out of scope.
    Machine m(Config{});
    install(&m);
    for (const char* k : c.keys) ASSERT_TRUE(m.keyboard.push(*key_by_name(k)));
    std::vector<std::string> got;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      char buf[16];
      // The filler shows that the NUL at buf[n] was written by con_getline and was not there by
      // chance.
      std::fill(std::begin(buf), std::end(buf), '#');
      const int n = pc::con_getline(buf, c.size);
      if (n < 0) {
        got.push_back("<eof>");
        continue;
      }
      ASSERT_LT(n, c.size);
      EXPECT_EQ(buf[n], '\0');
      got.emplace_back(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(m.console.transcript(), c.transcript);
    EXPECT_TRUE(m.keyboard.empty()) << "a refused character is not left for the next read";
    install(&m_);
  }
}

TEST_F(Console, BackspaceErasesOnTheScreen) {
  for (const char* k : {"a", "b", "c", "Backspace", "Backspace", "d"}) push(k);
  push("Enter");
  char buf[8];
  ASSERT_EQ(pc::con_getline(buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "ad");
  // Each backspace blanks its cell: c and b are erased, d lands where b was, and column 2 stays
  // blank.
  EXPECT_EQ(text(0, 0, 3), "ad ");
  EXPECT_EQ(cursor(), (Cursor{1, 0}));
}

TEST_F(Console, BlockingReadsWaitForTheFrontendAndEndWithIt) {
  LateKeys f;
  m_.set_frontend(&f);
  f.keys = {*key_for_char('k'), *key_by_name("Home")};
  EXPECT_EQ(pc::con_getch(), 'k');
  EXPECT_EQ(pc::con_getch(), 0);
  EXPECT_EQ(pc::con_getch(), 0x47);
  EXPECT_GE(f.waits, 1);
  EXPECT_THROW(pc::con_getch(), InputExhausted) << "the frontend says no more input";
  char buf[4];
  EXPECT_EQ(pc::con_getline(buf, sizeof buf), -1);
  // f is a local and ends before m_, which must not keep a pointer to it.
  m_.set_frontend(nullptr);
}

TEST_F(Console, InputPollsCountKeyTestsAndMouseCallsAndRingTheAlarm) {
  LateKeys f;
  m_.set_frontend(&f);
  pc::Regs r;
  pc::con_kbhit();  // 1: the alarm of a new frontend is 0, so this one is heard
  r.ax = 3;
  pc::int86(0x33, r, r);  // 2
  pc::con_puts("output is no input poll");
  dos(0x02, 'x');
  pc::con_kbhit();  // 3
  dos(0x0B);        // 4: a key test through DOS
  // int86 writes its results into r, so AX is set again before the next call.
  r.ax = 3;
  pc::int86(0x33, r, r);  // 5
  f.rearm = false;
  for (int i = 0; i < 6; ++i) pc::con_kbhit();  // 6 to 11
  EXPECT_EQ(m_.input_polls(), 11u);
  EXPECT_EQ(m_.key_tests(), 9u);
  // Alarms rung at 1 and 4 set the next one three polls on; at 7 rearm is false, so polls 8 to 11
  // ring none.
  EXPECT_EQ(f.alarms, (std::vector<uint64_t>{1, 4, 7}));
  m_.set_frontend(nullptr);
}

TEST_F(Console, WithoutAnsiDriverEscapesPrintLiterally) {
  // The graphics library's probe: at row 1, column 1, ESC [ 1 C through function 02h.
  place(1, 1);
  for (char c : std::string("\x1b[1C")) dos(0x02, static_cast<uint8_t>(c));
  EXPECT_EQ(cursor(), (Cursor{1, 5}));
  EXPECT_EQ(text(1, 1, 4), "\x1b[1C");
  EXPECT_EQ(m_.console.transcript(), "\x1b[1C");
}

TEST_F(AnsiConsole, SequencesMoveTheCursorAndPrintNothing) {
  // Counts default to 1 and movement stops at the screen's edges: 5 right from column 77 ends at
  // 79. Positions in H and f count from 1, so 3;5 is row 2, column 4, and a missing number means
  // 1.
  struct Case {
    const char* sequence;
    Cursor from, to;
  } cases[] = {
      {"\x1b[1C", {1, 1}, {1, 2}},     {"\x1b[C", {1, 1}, {1, 2}},
      {"\x1b[5C", {3, 77}, {3, 79}},   {"\x1b[3D", {3, 10}, {3, 7}},
      {"\x1b[20D", {3, 10}, {3, 0}},   {"\x1b[2A", {5, 4}, {3, 4}},
      {"\x1b[9A", {5, 4}, {0, 4}},     {"\x1b[B", {5, 4}, {6, 4}},
      {"\x1b[40B", {5, 4}, {24, 4}},   {"\x1b[3;5H", {9, 9}, {2, 4}},
      {"\x1b[H", {9, 9}, {0, 0}},      {"\x1b[;7f", {9, 9}, {0, 6}},
      {"\x1b[99;99H", {0, 0}, {24, 79}}, {"\x1b[?7h", {2, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence + 1)));
    place(c.from.row, c.from.col);
    for (const char* p = c.sequence; *p; ++p) dos(0x02, static_cast<uint8_t>(*p));
    EXPECT_EQ(cursor(), c.to);
  }
  for (int row = 0; row < 25; ++row) EXPECT_EQ(text(row, 0, 80), std::string(80, ' ')) << row;
}

TEST_F(AnsiConsole, ClearsAndColoursThroughTheBios) {
  pc::con_puts("first line\nsecond line");
  place(0, 5);
  // Erases from the cursor to the end of the line and leaves the cursor where it is.
  pc::con_puts("\x1b[K");
  EXPECT_EQ(text(0, 0, 11), "first      ");
  EXPECT_EQ(text(1, 0, 11), "second line");
  EXPECT_EQ(cursor(), (Cursor{0, 5}));

  pc::con_puts("\x1b[2J");
  EXPECT_EQ(cursor(), (Cursor{0, 0}));
  EXPECT_EQ(text(1, 0, 11), std::string(11, ' '));

  // Red on blue, then bright, then back to normal.
  pc::con_puts("\x1b[31;44mr\x1b[1mb\x1b[0mn\x1b[7mv");
  EXPECT_EQ(text(0, 0, 4), "rbnv");
  // ANSI red (31) is 4 in a PC attribute and blue (44) is background 1, hence 14h; bright adds 8,
  // and reverse after a reset turns 07h into 70h.
  EXPECT_EQ(attribute(0, 0), 0x14);
  EXPECT_EQ(attribute(0, 1), 0x1C);
  EXPECT_EQ(attribute(0, 2), 0x07);
  EXPECT_EQ(attribute(0, 3), 0x70);
  // An ESC not followed by '[' is no sequence: both bytes print.
  pc::con_puts("\x1bQ");
  EXPECT_EQ(text(0, 4, 2), "\x1bQ");
}

}  // namespace
}  // namespace pcv
