#include <gtest/gtest.h>

#include <string>

#include "host/headless_frontend.h"
#include "host/recorder.h"
#include "host/transcript_writer.h"
#include "pc/virtual/dos/mouse_driver.h"

namespace {

using host::Command;
using Op = Command::Op;

// The lookup result is dereferenced unchecked, so pass only names that key_by_name knows.
pcv::Key key(const char* name) { return *pcv::key_by_name(name); }

TEST(Script, ParsesEveryCommand) {
  const host::Script s = host::parse_script(
      "# a comment\n"
      "\n"
      "key a\n"
      "  key F1\n"
      "key alt+x\n"
      "key #\n"
      "type 1.5 x\n"
      "type\n"
      "mouse 10 -20\n"
      "press right\n"
      "release middle\n"
      "click 320 240\n"
      "wait 12345678901\n"
      "shot out dir/a.png\r\n"
      "vram memory.bin\n",
      "s.txt");
  ASSERT_EQ(s.commands.size(), 13u);
  const Command* c = s.commands.data();
  EXPECT_EQ(c[0].op, Op::key);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[0].keys, std::vector<pcv::Key>{key("a")});
  // Leading spaces are skipped and F1 reads as f1.
  EXPECT_EQ(c[1].keys, std::vector<pcv::Key>{key("f1")});
  EXPECT_EQ(c[1].line, 4);
  EXPECT_EQ(c[2].keys, std::vector<pcv::Key>{key("alt+x")});
  // After a command word, # is an ordinary key and does not start a comment.
  EXPECT_EQ(c[3].keys, std::vector<pcv::Key>{key("#")});
  EXPECT_EQ(c[4].op, Op::type);
  // The rest of the line is typed key by key, inner space included, and enter is added: "1.5 x"
  // makes six keys. A bare "type" therefore leaves just enter.
  EXPECT_EQ(c[4].keys, (std::vector<pcv::Key>{key("1"), key("."), key("5"), key("space"), key("x"),
                                              key("enter")}));
  EXPECT_EQ(c[5].keys, std::vector<pcv::Key>{key("enter")});
  EXPECT_EQ(c[6].op, Op::mouse);
  EXPECT_EQ(c[6].x, 10);
  EXPECT_EQ(c[6].y, -20);
  EXPECT_EQ(c[7].op, Op::press);
  EXPECT_EQ(c[7].button, pcv::kRight);
  EXPECT_EQ(c[8].op, Op::release);
  EXPECT_EQ(c[8].button, pcv::kMiddle);
  EXPECT_EQ(c[9].op, Op::click);
  // The script line names no button, so a click means the left one.
  EXPECT_EQ(c[9].button, pcv::kLeft);
  EXPECT_EQ(c[9].x, 320);
  EXPECT_EQ(c[10].op, Op::wait);
  // This count is above 4294967295, so it would be cut short in a 32-bit field.
  EXPECT_EQ(c[10].count, 12345678901u);
  EXPECT_EQ(c[11].op, Op::shot);
  // The path runs to the end of the line, so it may hold spaces, while the carriage return of a
  // CRLF line ending is not part of it.
  EXPECT_EQ(c[11].path, "out dir/a.png");
  EXPECT_EQ(c[12].op, Op::vram);
  EXPECT_EQ(c[12].path, "memory.bin");
}

TEST(Script, MalformedLinesNameFileLineAndReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"jump 3", "s.txt:2: unknown command 'jump'"},
      {"key", "s.txt:2: expected 'key K'"},
      {"key a b", "s.txt:2: expected 'key K'"},
      {"key f13", "s.txt:2: unknown key 'f13'"},
      {"key shift+a", "s.txt:2: unknown key 'shift+a'"},
      {"type caf\xc3\xa9", "s.txt:2: cannot type the character code 195"},
      {"mouse 10", "s.txt:2: expected 'mouse X Y'"},
      {"mouse 10 y", "s.txt:2: bad coordinate 'y' (from -32768 to 32767)"},
      {"click 1 99999", "s.txt:2: bad coordinate '99999' (from -32768 to 32767)"},
      {"click 1 -32769", "s.txt:2: bad coordinate '-32769' (from -32768 to 32767)"},
      {"press", "s.txt:2: expected 'press left|right|middle'"},
      {"release both", "s.txt:2: unknown button 'both' (left, right or middle)"},
      {"wait", "s.txt:2: expected 'wait N'"},
      {"wait -5", "s.txt:2: bad poll count '-5'"},
      {"wait 1e3", "s.txt:2: bad poll count '1e3'"},
      {"shot", "s.txt:2: expected 'shot FILE.png'"},
      {"shot picture.bmp", "s.txt:2: a screenshot's file name ends in .png"},
      {"vram", "s.txt:2: expected 'vram FILE'"},
  };
  for (const auto& [line, why] : cases) {
    try {
      host::parse_script(std::string("key a\n") + line + "\nkey b\n", "s.txt");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const host::ScriptError& e) {
      EXPECT_STREQ(e.what(), why);
    }
  }
}

// Bytes that are not printable ASCII show as \xNN, so a NUL cannot end the message
// early and raw bytes never reach the terminal; the file name too.
TEST(Script, UnprintableBytesShowAsHex) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"ju\0mp 3"s, "s\\x09.txt:1: unknown command 'ju\\x00mp'"},
      {"key \x1b[2J"s, "s\\x09.txt:1: unknown key '\\x1B[2J'"},
      {"mouse 1 \xff"s, "s\\x09.txt:1: bad coordinate '\\xFF' (from -32768 to 32767)"},
      {"press l\x7f"s, "s\\x09.txt:1: unknown button 'l\\x7F' (left, right or middle)"},
      {"wait 5\0"s, "s\\x09.txt:1: bad poll count '5\\x00'"},
      {"vram a\0b"s, "s\\x09.txt:1: a file name cannot hold a NUL byte: 'a\\x00b'"},
      {"machine --adapter c\x7f" "a"s, "s\\x09.txt:1: unknown adapter 'c\\x7Fa'"},
  };
  for (const auto& [line, why] : cases) {
    try {
      host::parse_script(line, "s\t.txt");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const host::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), why);
    }
  }
}

// A long word in a message is cut, with its length, and a line longer than is held at
// once is named by its length: a megabyte of unprintable bytes gives a line of a
// message, not megabytes of one.
TEST(Script, LongWordsInMessagesAreCutWithTheirLength) {
  const std::string huge(1 << 20, '\x01');
  const std::string forty = std::string(10, '\x01');
  std::string shown_start;
  for (int i = 0; i < 40; ++i) shown_start += "\\x01";
  const std::string long_word(60000, '\x01');
  const std::pair<std::string, std::string> cases[] = {
      {long_word, "s.txt:1: unknown command '" + shown_start + "...' (60000 bytes in all)"},
      {"key " + long_word, "s.txt:1: unknown key '" + shown_start + "...' (60000 bytes in all)"},
      // Longer than a script line is held at once: only a type line may be.
      {huge, "s.txt:1: a line of 1048576 bytes: only a 'type' line may be longer than 65536 bytes"},
      {"key " + huge, "s.txt:1: a line of 1048580 bytes: only a 'type' line may be longer than 65536 bytes"},
      {"wait " + std::string(100, '9'),
       "s.txt:1: bad poll count '" + std::string(40, '9') + "...' (100 bytes in all)"},
      {"key " + forty, "s.txt:1: unknown key '" + shown_start.substr(0, 40) + "'"},
  };
  for (const auto& [line, why] : cases) {
    try {
      host::parse_script(line + "\n", "s.txt");
      ADD_FAILURE() << "accepted";
    } catch (const host::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), why);
    }
  }
}

// Console lines as a screen shows them: what backspaces, carriage returns and cursor
// moves leave, no raw escape bytes.
TEST(Transcript, LinesAsTheScreenShowsThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[1C\b\b\b\b    MENU", "    MENU"},  // the ANSI probe without a driver
      {"\x1b[1CMENU", " MENU"},
      {"abc\b\bX", "aXc"},
      {"12345\rab", "ab345"},
      {"a\tb", "a       b"},
      {"\x1b[2J\x1b[1;31mred\x1b[0m", "red"},
      {"x\x07y\x7f", "xy"},
      {"\x1b[3Cz", "   z"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(host::as_shown(raw), shown) << raw;
  host::TranscriptWriter w("");
  for (const char* line : {"\x1b[1C\b\b\b\b    MENU\r\n", "\r\n", " 1. One\r\n", "\x1b[1C\b\r\n", "End"})
    w.take(line);  // a line at a time, as the console hands them on
  EXPECT_EQ(w.shown_lines(5), (std::vector<std::string>{"    MENU", " 1. One", "End"}));
}

// A script parsed as it runs (a long link in the page) gives the commands, header and
// errors of one parsed whole, one command at a time.
TEST(Script, StreamedGivesWhatAWholeParseGives) {
  const std::string cases[] = {
      "",
      "# only a comment\n\n",
      "key a\ntype 1.5 x\r\nmouse 10 -20\npress right\nrelease middle\nclick 320 240\n"
      "wait 12345678901\nshot out dir/a.png\nvram memory.bin\nend\n",
      "machine --adapter cga\n# a record\nkey 3\nwait 20\nkey esc\n" + std::string(host::kRecordEnd) +
          "\n",
      // Cut as it was written: the unfinished last line is left out in both.
      std::string(host::kRecordHeader) + "\nmachine --adapter ega\nkey 3\nwait 20\nkey es",
      "key a\nwait 5",  // not a record: the last line counts
      "  key F1  \n\n\n# x\ntype\n",
      // Lines longer than is held at once: a type line's characters come as it is
      // typed (carriage returns within it are Enter, its last ones its line end), a
      // comment is passed over, a command may be followed by any number of blanks.
      "key a\ntype " + std::string(70000, 'x') + "\r" + std::string(9000, 'y') + "\r\r\nkey b\n",
      "type " + std::string(65531, 'z') + "\r\r\nwait 3\n",
      "# " + std::string(100000, '#') + "\nwait " + "7" + std::string(80000, ' ') + "\r\nkey c",
      std::string(host::kRecordHeader) + "\nkey a\ntype " + std::string(70000, 'q'),  // cut in its type
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    const host::Script whole = host::parse_script(text, "s.txt");
    host::Script streamed = host::parse_script_streamed(text, "s.txt");
    EXPECT_TRUE(streamed.commands.empty());
    EXPECT_EQ(streamed.size(), whole.commands.size());
    EXPECT_EQ(streamed.has_machine, whole.has_machine);
    EXPECT_EQ(streamed.machine.adapter, whole.machine.adapter);
    EXPECT_EQ(streamed.closed, whole.closed);
    EXPECT_EQ(streamed.unfinished_line, whole.unfinished_line);
    size_t at = 0;
    for (const Command& want : whole.commands) {
      ASSERT_TRUE(streamed.more(at));
      const Command* got = streamed.next(at);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->op, want.op);
      EXPECT_EQ(got->line, want.line);
      std::vector<pcv::Key> keys = got->keys;
      for (std::vector<pcv::Key> more; streamed.type_more(more);) keys.insert(keys.end(), more.begin(), more.end());
      EXPECT_EQ(keys, want.keys);
      EXPECT_EQ(got->x, want.x);
      EXPECT_EQ(got->y, want.y);
      EXPECT_EQ(got->button, want.button);
      EXPECT_EQ(got->count, want.count);
      EXPECT_EQ(got->path, want.path);
    }
    EXPECT_EQ(at, whole.commands.size());
    EXPECT_FALSE(streamed.more(at));
    EXPECT_EQ(streamed.next(at), nullptr);
  }
  // A bad line anywhere is found before anything runs, as in a whole parse.
  for (const std::string& text :
       {std::string("key a\nfrob\n"), std::string("key a\nmachine --adapter cga\n"), std::string("wait 1\nkey f13"),
        "key a\ntype " + std::string(100000, 'x') + "\xff" + "\nkey b\n"}) {
    std::string whole, streamed;
    try {
      host::parse_script(text, "s.txt");
    } catch (const host::ScriptError& e) {
      whole = e.what();
    }
    try {
      host::parse_script_streamed(text, "s.txt");
    } catch (const host::ScriptError& e) {
      streamed = e.what();
    }
    EXPECT_FALSE(whole.empty()) << text.substr(0, 80);
    EXPECT_EQ(streamed, whole);
  }
}

TEST(Script, UnreadableFileIsAnError) {
  // The second path exists but is a folder, so a check for existence alone would not catch it.
  for (const char* path : {"/nonexistent/dir/script.txt", "/"}) {
    try {
      host::load_script(path);
      ADD_FAILURE() << "read: " << path;
    } catch (const host::ScriptError& e) {
      // Only the start is compared; the reason that follows the colon is left open.
      EXPECT_TRUE(std::string(e.what()).starts_with(std::string(path) + ": cannot read the script: "))
          << e.what();
    }
  }
}

}  // namespace
