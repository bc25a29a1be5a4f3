#include "pc/virtual/bios/rom_font.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if __has_include(<zlib.h>)
#include <zlib.h>
#define MAPX_TEST_GZIP 1
#endif

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcv {
namespace {

namespace fs = std::filesystem;

const char* const kFontDir = "/usr/share/consolefonts";

// A font whose glyph g has every row equal to g, so a glyph shows which slot it came from.
struct FakeGlyph {
  std::vector<uint32_t> code_points;
  bool sequence = false;  // add a combining sequence e + U+0301, which names no character
};

std::vector<uint8_t> utf8(uint32_t cp) {
  if (cp < 0x80) return {static_cast<uint8_t>(cp)};
  if (cp < 0x800)
    return {static_cast<uint8_t>(0xC0 | (cp >> 6)), static_cast<uint8_t>(0x80 | (cp & 0x3F))};
  return {static_cast<uint8_t>(0xE0 | (cp >> 12)), static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<uint8_t>(0x80 | (cp & 0x3F))};
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

std::vector<uint8_t> make_psf(bool psf2, int height, const std::vector<FakeGlyph>& table) {
  std::vector<uint8_t> v;
  const int count = 256;
  if (psf2) {
    put32(v, 0x864AB572u);
    put32(v, 0);   // version
    put32(v, 32);  // header size
    put32(v, 1);   // has a Unicode table
    put32(v, count);
    put32(v, height);  // bytes per glyph
    put32(v, height);
    put32(v, 8);
  } else {
    v = {0x36, 0x04, 0x02, static_cast<uint8_t>(height)};
  }
  for (int g = 0; g < count; ++g) v.insert(v.end(), height, static_cast<uint8_t>(g));
  for (int g = 0; g < count; ++g) {
    if (g < static_cast<int>(table.size())) {
      for (uint32_t cp : table[g].code_points) {
        if (psf2) {
          auto b = utf8(cp);
          v.insert(v.end(), b.begin(), b.end());
        } else {
          v.push_back(static_cast<uint8_t>(cp));
          v.push_back(static_cast<uint8_t>(cp >> 8));
        }
      }
      if (table[g].sequence) {
        if (psf2)
          v.insert(v.end(), {0xFE, 0x65, 0xCC, 0x81});
        else
          v.insert(v.end(), {0xFE, 0xFF, 0x65, 0x00, 0x01, 0x03});
      }
    }
    if (psf2)
      v.push_back(0xFF);
    else
      v.insert(v.end(), {0xFF, 0xFF});
  }
  return v;
}

class FontDir {
 public:
  FontDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        fs::temp_directory_path() / ("mapx_fonts_" + std::to_string(getpid()) + "_" + info->name());
    fs::create_directories(path_);
  }
  ~FontDir() { fs::remove_all(path_); }
  std::string str() const { return path_.string(); }

  void write(const char* name, const std::vector<uint8_t>& bytes, bool gzip = true) const {
    const std::string p = (path_ / name).string();
#ifdef MAPX_TEST_GZIP
    if (gzip) {
      gzFile f = gzopen(p.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      if (!bytes.empty()) {
        ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<int>(bytes.size()));
      }
      gzclose(f);
      return;
    }
#else
    // A build without zlib (WebAssembly) is given its fonts decompressed.
    (void)gzip;
#endif
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // All three sizes from one table.
  void write_all(bool psf2, const std::vector<FakeGlyph>& table) const {
    write(RomFonts::kFile8, make_psf(psf2, 8, table));
    write(RomFonts::kFile14, make_psf(psf2, 14, table));
    write(RomFonts::kFile16, make_psf(psf2, 16, table));
  }

 private:
  fs::path path_;
};

// Glyph slots of the fake font and what they claim to be.
const std::vector<FakeGlyph> kFakeTable = {
    {{}},                // 0: nothing
    {{0x0041}},          // 1: A
    {{0x2500, 0x2501}},  // 2: box horizontal
    {{0xFFFD}},          // 3: replacement
    {{0x2126}, true},    // 4: ohm sign (stand-in for capital omega), and a sequence
    {{0x00E9, 0x0065}},  // 5: e-acute, and also plain e
    {{0x2591}},          // 6: light shade
    {{0x0020}},          // 7: space
    {{0x0041}},          // 8: a second A: the first one wins
    {{0x20AC}},          // 9: euro sign (three-byte UTF-8, no CP437 slot)
};

TEST(RomFonts, MapsCodePage437ThroughTheUnicodeTable) {
  struct Case {
    uint8_t c;
    int glyph;  // slot of the fake font; -1 = blank
    const char* why;
  } cases[] = {
      {0x41, 1, "direct"},
      {0xC4, 2, "box drawing"},
      {0x82, 5, "e-acute"},
      {0x65, 5, "second code point of a glyph, not the sequence"},
      {0xEA, 4, "substitute look-alike"},
      {0x20, 7, "space"},
      {0x00, -1, "NUL is blank"},
      {0x03, 3, "missing: replacement glyph"},
      {0xFF, 7, "no-break space falls back to space"},
  };
  for (bool psf2 : {false, true}) {
    FontDir dir;
    dir.write_all(psf2, kFakeTable);
    RomFonts fonts;
    fonts.load(dir.str());
    for (const Case& k : cases) {
      for (int h : {8, 14, 16}) {
        const uint8_t* g = fonts.glyph(h, k.c);
        const uint8_t row = k.glyph < 0 ? 0 : static_cast<uint8_t>(k.glyph);
        for (int y = 0; y < h; ++y)
          ASSERT_EQ(g[y], row) << k.why << " psf2=" << psf2 << " h=" << h << " y=" << y;
      }
    }
    // Block elements the font lacks are built; the dark shade inverts the light one.
    const uint8_t* upper = fonts.glyph(14, 0xDF);
    const uint8_t* left = fonts.glyph(8, 0xDD);
    const uint8_t* dark = fonts.glyph(16, 0xB2);
    for (int y = 0; y < 14; ++y) EXPECT_EQ(upper[y], y < 7 ? 0xFF : 0x00) << y;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(left[y], 0xF0) << y;
    for (int y = 0; y < 16; ++y) EXPECT_EQ(dark[y], static_cast<uint8_t>(~6)) << y;
  }
}

TEST(RomFonts, MissingCharacterWithoutReplacementIsBlank) {
  FontDir dir;
  dir.write_all(true, {{{}}, {{0x0041}}});
  RomFonts fonts;
  fonts.load(dir.str());
  EXPECT_EQ(fonts.glyph(16, 0x41)[5], 1);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(fonts.glyph(16, 0x03)[y], 0) << y;
}

TEST(RomFonts, BadFontsThrowNamingFileAndPackage) {
  const auto good = make_psf(false, 8, kFakeTable);
  auto bad_magic = good;
  bad_magic[0] = 0x37;
  auto no_table = good;
  no_table[2] = 0x00;
  auto cut_glyphs = good;
  cut_glyphs.resize(4 + 100 * 8);
  auto cut_table = good;
  cut_table.resize(cut_table.size() - 3);
  auto bad_utf8 = make_psf(true, 8, kFakeTable);
  bad_utf8[32 + 256 * 8] = 0x80;  // a continuation byte where a character must start
  struct Case {
    const char* why;
    std::vector<uint8_t> bytes;
    bool gzip;
  } cases[] = {
      {"empty", {}, true},
      {"bad magic", bad_magic, true},
      {"no unicode table", no_table, true},
      {"glyphs cut short", cut_glyphs, true},
      {"table cut short", cut_table, true},
      {"malformed utf-8", bad_utf8, true},
      {"wrong height", make_psf(false, 16, kFakeTable), true},
      {"corrupt gzip", {0x1F, 0x8B, 0x08, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, false},
  };
  for (const Case& k : cases) {
    FontDir dir;
    dir.write_all(false, kFakeTable);
    dir.write(RomFonts::kFile8, k.bytes, k.gzip);
    RomFonts fonts;
    try {
      fonts.load(dir.str());
      ADD_FAILURE() << k.why << ": no exception";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(dir.str() + "/" + RomFonts::kFile8), std::string::npos) << msg;
      EXPECT_NE(msg.find("install the Debian package console-setup-linux"), std::string::npos)
          << msg;
    }
  }
  // A missing file names its path too, and a failed load keeps the glyphs as they were.
  RomFonts fonts;
  fonts.load(kFontDir);
  const uint8_t before = fonts.glyph(16, 'A')[5];
  try {
    fonts.load("/nonexistent-font-dir");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-font-dir/Lat15-VGA8.psf.gz"),
              std::string::npos);
  }
  EXPECT_EQ(fonts.glyph(16, 'A')[5], before);
  EXPECT_NE(before, 0);
}

TEST(RomFonts, SystemFontsGiveTheExpectedShapes) {
  RomFonts fonts;
  fonts.load(kFontDir);
  for (int h : {8, 14, 16}) {
    const uint8_t* block = fonts.glyph(h, 0xDB);  // full block
    const uint8_t* space = fonts.glyph(h, 0x20);
    const uint8_t* vline = fonts.glyph(h, 0xB3);  // box drawing vertical
    const uint8_t* hline = fonts.glyph(h, 0xC4);  // box drawing horizontal
    int hline_rows = 0, a_rows = 0;
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(block[y], 0xFF) << h;
      EXPECT_EQ(space[y], 0x00) << h;
      EXPECT_EQ(vline[y], vline[0]) << h;
      EXPECT_TRUE(hline[y] == 0x00 || hline[y] == 0xFF) << h;
      hline_rows += hline[y] == 0xFF;
      a_rows += fonts.glyph(h, 'A')[y] != 0;
    }
    EXPECT_NE(vline[0], 0) << h;
    EXPECT_GE(hline_rows, 1) << h;
    EXPECT_GE(a_rows, h / 2) << h;
  }
  // The 8x8 capital A of the system font, row by row.
  const uint8_t a8[8] = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_EQ(std::memcmp(fonts.glyph(8, 'A'), a8, 8), 0);
  // Heights between the three sizes take the nearest.
  EXPECT_EQ(fonts.glyph(9, 'A'), fonts.glyph(8, 'A'));
  EXPECT_EQ(fonts.glyph(12, 'A'), fonts.glyph(14, 'A'));
  EXPECT_EQ(fonts.glyph(20, 'A'), fonts.glyph(16, 'A'));
}

TEST(RomFonts, Cp437Table) {
  struct Case {
    uint8_t c;
    uint16_t u;
  } cases[] = {{0x00, 0x0000}, {0x01, 0x263A}, {0x41, 0x0041}, {0x7F, 0x2302}, {0x80, 0x00C7},
               {0xB3, 0x2502}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0}};
  for (const Case& k : cases) EXPECT_EQ(cp437_to_unicode(k.c), k.u) << int(k.c);
}

}  // namespace
}  // namespace pcv
