// The BIOS key queue, the key table the frontends share, and keys as the program
// reads them through the console.
#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

TEST(KeyboardQueue, KeepsOrderAcrossTheRingAndRefusesWhenFull) {
  Keyboard kb;
  // Half fill and drain first, so that the full queue wraps round the ring.
  for (uint8_t i = 0; i < 7; ++i) ASSERT_TRUE(kb.push({i, i}));
  // The results are dropped, as these pops only move the read position seven entries on.
  for (int i = 0; i < 7; ++i) kb.pop();
  for (int i = 0; i < Keyboard::kCapacity; ++i)
    ASSERT_TRUE(kb.push({static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i)}));
  EXPECT_TRUE(kb.full());
  EXPECT_FALSE(kb.push({0x01, 0x1B}));
  // The count covers accepted pushes only: the refused one adds nothing, and the pops took nothing
  // off.
  EXPECT_EQ(kb.pushed(), 7u + Keyboard::kCapacity);
  for (int i = 0; i < Keyboard::kCapacity; ++i) {
    // Reading back the whole run also shows that the refused push overwrote no waiting key.
    const Key k = kb.pop();
    EXPECT_EQ(k.scan, 0x10 + i);
    EXPECT_EQ(k.ch, 'a' + i);
  }
  EXPECT_TRUE(kb.empty());
}

// The scan code belongs to the key and the character to what it sends, so "1" and "!" share 0x02.
// Keys without a character give 0, and Ctrl with a letter gives its place in the alphabet: Z is
// 26, 0x1A.
TEST(KeyTable, NamesAndCharactersGiveScanCodeAndCharacter) {
  struct Case {
    const char* name;
    uint8_t scan, ch;
  } cases[] = {
      {"a", 0x1E, 'a'},        {"A", 0x1E, 'A'},       {"1", 0x02, '1'},
      {"!", 0x02, '!'},        {"=", 0x0D, '='},       {"+", 0x0D, '+'},
      {"z", 0x2C, 'z'},        {"?", 0x35, '?'},       {"~", 0x29, '~'},
      {"|", 0x2B, '|'},        {"\"", 0x28, '"'},      {" ", 0x39, ' '},
      {"Space", 0x39, ' '},    {"Enter", 0x1C, 0x0D},  {"return", 0x1C, 0x0D},
      {"Esc", 0x01, 0x1B},     {"ESCAPE", 0x01, 0x1B}, {"Backspace", 0x0E, 0x08},
      {"Tab", 0x0F, 0x09},     {"F1", 0x3B, 0},        {"F10", 0x44, 0},
      {"F11", 0x85, 0},        {"F12", 0x86, 0},       {"Up", 0x48, 0},
      {"Down", 0x50, 0},       {"Left", 0x4B, 0},      {"Right", 0x4D, 0},
      {"Home", 0x47, 0},       {"End", 0x4F, 0},       {"PgUp", 0x49, 0},
      {"PgDn", 0x51, 0},       {"Ins", 0x52, 0},       {"Del", 0x53, 0},
      {"Alt+N", 0x31, 0},      {"alt+m", 0x32, 0},     {"Ctrl+A", 0x1E, 0x01},
      {"Ctrl+Z", 0x2C, 0x1A},  {"ctrl+c", 0x2E, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Case is ignored in key names and modifiers, but a single letter keeps its own: "A" must give
    // 'A', not 'a'.
    const std::optional<Key> k = key_by_name(c.name);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->scan, c.scan);
    EXPECT_EQ(k->ch, c.ch);
  }
  for (const char* bad : {"", "F13", "Alt+1", "Ctrl+", "Shift", "\x01", "ab"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(key_by_name(bad).has_value());
  }
  // Every printable character has a key that sends it.
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::optional<Key> k = key_for_char(static_cast<char>(c));
    ASSERT_TRUE(k.has_value()) << c;
    EXPECT_EQ(k->ch, c);
    EXPECT_NE(k->scan, 0);
  }
  // A newline is sent as Enter, so the character that comes back is 0x0D, not 0x0A.
  EXPECT_EQ(key_for_char('\n'), (Key{0x1C, 0x0D}));
  EXPECT_FALSE(key_for_char('\x7F').has_value());
}

class KeyReads : public testing::Test {
 protected:
  KeyReads() : m_(Config{}) { install(&m_); }
  // This body runs before m_ is destroyed, so the installed pointer never outlives the machine.
  ~KeyReads() override { install(nullptr); }
  Machine m_;
};

TEST_F(KeyReads, ExtendedKeysReadAsZeroThenScanCode) {
  for (const char* name : {"F1", "a", "Alt+N", "End", "Enter"})
    ASSERT_TRUE(m_.keyboard.push(*key_by_name(name)));
  ASSERT_TRUE(m_.keyboard.push({0x48, 0xE0}));  // the grey Up key of an enhanced keyboard
  // Six keys make ten reads. A character of 0 or 0xE0 reads as 0 and then the scan code, so
  // con_kbhit must stay true between the two or the loop would lose the final 0x48.
  const std::vector<int> expected = {0, 0x3B, 'a', 0, 0x31, 0, 0x4F, 0x0D, 0, 0x48};
  std::vector<int> got;
  while (pc::con_kbhit()) got.push_back(pc::con_getch());
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(m_.console.transcript().empty()) << "getch does not echo";
  EXPECT_THROW(pc::con_getch(), InputExhausted) << "no frontend: no key will ever come";
}

}  // namespace
}  // namespace pcv
