/*
 * Builds three fonts of 256 glyphs, 8, 14 and 16 rows high and one byte per row, in code page 437
 * order from PSF console font files. For each file, load_one reads the bytes, parse checks the
 * header and maps code points to glyph numbers, and place copies the glyphs into position, filling
 * gaps with look-alikes, drawn blocks or the replacement character. Any damaged or unsuitable file
 * ends in an exception from fail. RomFonts::load must have succeeded before glyph has loaded
 * bitmaps to point at.
 */
#include "pc/virtual/bios/rom_font.h"

#if !PCV_FONTS_UNCOMPRESSED
#include <zlib.h>
#endif

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace pcv {

namespace {

// Code page 437 as Unicode. The control range holds the symbols the PC's character
// generator shows there.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Look-alikes that Latin console fonts tend to carry when they lack the code page
// 437 character itself.
struct Substitute {
  uint16_t wanted, instead;
};
// Entries for the same character are tried from the top and the first one the font has wins: 25BAh
// takes 25B6h before 25B8h.
constexpr Substitute kSubstitutes[] = {
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2}, {0x03A9, 0x2126},
    {0x03B5, 0x2208}, {0x03B2, 0x00DF}, {0x03BC, 0x00B5}, {0x2219, 0x00B7}, {0x2219, 0x2022},
    {0x03A3, 0x2211}, {0x03C0, 0x220F}, {0x00A0, 0x0020},
};
constexpr uint16_t kReplacement = 0xFFFD;

// Bounds the bytes after decompression, so a small gzip file cannot grow without limit in memory.
// The test follows each 4096-byte chunk, so the buffer passes the limit by one chunk at most.
constexpr size_t kMaxFileBytes = 1u << 20;  // console fonts are a few KB

// Never returns, which lets callers go on as if the tested condition held. It throws, so the
// readers close their file handle before calling it.
[[noreturn]] void fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("cannot load the ROM font " + path + ": " + why +
                           " (install the Debian package console-setup-linux)");
}

#if PCV_FONTS_UNCOMPRESSED
// A build without zlib is given the fonts decompressed, under the same names.
std::vector<uint8_t> read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fail(path, "the file cannot be opened");
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > kMaxFileBytes) {
      std::fclose(f);
      fail(path, "the file is far too large for a console font");
    }
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart and has
  // to be asked before fclose ends the stream.
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) fail(path, "the file cannot be read");
  return bytes;
}
#else
std::vector<uint8_t> read_file(const std::string& path) {
  // gzread passes a file without a gzip header through unchanged.
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) fail(path, "the file cannot be opened");
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    const int n = gzread(f, chunk, sizeof chunk);
    // A negative count is a read or decompression error, while 0 is the normal end of the data.
    if (n < 0) {
      gzclose(f);
      fail(path, "the file is not a readable gzip stream");
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > kMaxFileBytes) {
      gzclose(f);
      fail(path, "the file is far too large for a console font");
    }
  }
  gzclose(f);
  return bytes;
}
#endif

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters. The bytes 72 B5 4A 86 give 864AB572h.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// A parsed font: glyph bitmaps (one byte per row) and the first glyph of each code point.
struct PsfFont {
  // Points into the byte vector given to parse and owns nothing, so that vector must outlive the
  // font.
  const uint8_t* glyphs = nullptr;
  uint32_t count = 0;
  std::unordered_map<uint32_t, uint32_t> by_unicode;

  // emplace leaves an existing entry alone, so when two glyphs claim a code point the
  // lower-numbered one keeps it.
  void add(uint32_t code_point, uint32_t glyph) { by_unicode.emplace(code_point, glyph); }
};

// PSF1 table: per glyph, 16-bit code points up to FFFFh; FFFEh starts the combining
// sequences, which name no single character.
void parse_psf1_table(const std::string& path, const uint8_t* p, const uint8_t* end, PsfFont& f) {
  bool in_sequence = false;
  uint32_t g = 0;
  // Each FFFFh closes one glyph's list, so g counts the lists completed. Bytes after the last list
  // are ignored; running out of data earlier is an error.
  for (; g < f.count && end - p >= 2; p += 2) {
    const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    if (v == 0xFFFF) {
      ++g;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      f.add(v, g);
    }
  }
  if (g < f.count) fail(path, "the Unicode table is cut short");
}

// PSF2 table: per glyph, UTF-8 characters up to FFh; FEh starts the sequences.
void parse_psf2_table(const std::string& path, const uint8_t* p, const uint8_t* end, PsfFont& f) {
  bool in_sequence = false;
  uint32_t g = 0;
  while (g < f.count && p < end) {
    const uint8_t b = *p;
    // The bytes FFh and FEh never occur in UTF-8, so they can be tested before decoding without
    // being mistaken for part of a character.
    if (b == 0xFF) {
      ++g;
      in_sequence = false;
      ++p;
      continue;
    }
    if (b == 0xFE) {
      in_sequence = true;
      ++p;
      continue;
    }
    // Lead byte: the count of continuation bytes and the payload bits it carries.
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    if (extra < 0) fail(path, "the Unicode table holds a malformed UTF-8 sequence");
    // The shifted mask removes the lead byte's length marker. For E2 96 88, extra is 2 and the
    // mask 1Fh, leaving 2; the two following bytes add six bits each, giving 96h and then 2588h.
    uint32_t cp = b & (0x7Fu >> extra);
    // The character needs extra + 1 bytes, which must be known to exist before the loop reads
    // p[i].
    if (end - p <= extra) fail(path, "the Unicode table is cut short");
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) fail(path, "the Unicode table holds a malformed UTF-8 sequence");
      cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    p += 1 + extra;
    // Characters inside a sequence are still decoded, to check them and to step over them, but are
    // not mapped.
    if (!in_sequence) f.add(cp, g);
  }
  if (g < f.count) fail(path, "the Unicode table is cut short");
}

// Accepts both PSF formats, reduces their headers to the same few values and applies one set of
// checks to them. The result holds pointers into `bytes`.
PsfFont parse(const std::string& path, const std::vector<uint8_t>& bytes, int height) {
  PsfFont f;
  const uint8_t* data = bytes.data();
  const uint8_t* end = data + bytes.size();
  const size_t size = bytes.size();
  uint64_t glyph_bytes;  // per glyph
  uint64_t header;
  bool has_table;
  bool psf2 = false;
  int font_height, font_width;
  // The size tests come first in both conditions, so no header field is read beyond the data.
  if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    const uint8_t mode = data[2];
    f.count = (mode & 0x01) ? 512 : 256;
    has_table = (mode & 0x06) != 0;
    font_height = data[3];
    font_width = 8;
    glyph_bytes = data[3];
    header = 4;
  } else if (size >= 32 && le32(data) == 0x864AB572u) {
    psf2 = true;
    header = le32(data + 8);
    has_table = (le32(data + 12) & 1u) != 0;
    f.count = le32(data + 16);
    glyph_bytes = le32(data + 20);
    const uint32_t h = le32(data + 24), w = le32(data + 28);
    // Capping at 64 keeps the conversion to int in range. A capped value still fails the checks
    // below, as 64 is neither an accepted width nor one of the heights asked for.
    font_height = h > 64 ? 64 : static_cast<int>(h);
    font_width = w > 64 ? 64 : static_cast<int>(w);
    if (header < 32 || f.count == 0 || f.count > 0x10000) fail(path, "the PSF2 header is damaged");
  } else {
    fail(path, "the file is not a PSF font");
  }
  if (font_width < 1 || font_width > 8) fail(path, "the glyphs are wider than 8 dots");
  // One byte per row is what the rest of the code assumes when it steps through glyphs by
  // `height`, so the glyph size must equal the height.
  if (font_height != height || glyph_bytes != static_cast<uint64_t>(height))
    fail(path, "the glyphs are not " + std::to_string(height) + " lines high");
  if (!has_table) fail(path, "the font has no Unicode table");
  // The sum is done in 64 bits, so a huge header size cannot wrap past the check. With a 32-byte
  // header and 256 glyphs of 16 rows the table starts at 4128.
  const uint64_t table = header + uint64_t{f.count} * glyph_bytes;
  if (table > size) fail(path, "the glyph data is cut short");
  f.glyphs = data + header;
  if (psf2)
    parse_psf2_table(path, data + table, end, f);
  else
    parse_psf1_table(path, data + table, end, f);
  return f;
}

// Block elements are plain geometry: built when the font lacks them. False for any
// other character.
bool build_block(uint16_t cp, int height, const uint8_t* light_shade, uint8_t* dst) {
  // For 14 rows this is 7, so the upper block fills rows 0 to 6 and the lower block rows 7 to 13.
  const int half = height / 2;
  for (int y = 0; y < height; ++y) {
    switch (cp) {
      case 0x2580: dst[y] = y < half ? 0xFF : 0x00; break;   // upper half
      case 0x2584: dst[y] = y >= half ? 0xFF : 0x00; break;  // lower half
      case 0x258C: dst[y] = 0xF0; break;                     // left half
      case 0x2590: dst[y] = 0x0F; break;                     // right half
      case 0x2593:  // dark shade: the light shade inverted
        // Without a light shade to invert, alternating rows of DDh and 77h light three dots in
        // four.
        dst[y] = light_shade ? static_cast<uint8_t>(~light_shade[y]) : (y & 1 ? 0x77 : 0xDD);
        break;
      // Reached on the first row, before anything is written, so dst stays blank for the caller's
      // next attempt.
      default: return false;
    }
  }
  return true;
}

// Fills `out` (256 glyphs of `height` rows) in code page 437 order.
void place(const PsfFont& f, int height, uint8_t* out) {
  auto find = [&](uint32_t cp) -> const uint8_t* {
    auto it = f.by_unicode.find(cp);
    return it == f.by_unicode.end() ? nullptr : f.glyphs + size_t{it->second} * height;
  };
  const uint8_t* replacement = find(kReplacement);
  for (int c = 0; c < 256; ++c) {
    uint8_t* dst = out + c * height;
    const uint16_t want = kCp437[c];
    // Clearing first means that a character with no source at all, not even a replacement glyph,
    // ends up blank.
    std::memset(dst, 0, height);
    if (want == 0) continue;  // NUL shows as a blank
    const uint8_t* src = find(want);
    for (const Substitute& s : kSubstitutes)
      if (src == nullptr && s.wanted == want) src = find(s.instead);
    // The order sets the preference: the font's own glyph, a look-alike, a drawn block, then the
    // replacement. The light shade passed here may itself be null.
    if (src == nullptr && build_block(want, height, find(0x2591), dst)) continue;
    if (src == nullptr) src = replacement;
    if (src != nullptr) std::memcpy(dst, src, height);
  }
}

// N has to be 256 times `height`, since place writes that many bytes and is given only a pointer.
template <size_t N>
void load_one(const std::string& dir, const char* name, int height, std::array<uint8_t, N>& out) {
  const std::string path = dir.empty() ? std::string(name) : dir + "/" + name;
  // Held in a local until place has finished, because the parsed font points into it.
  const std::vector<uint8_t> bytes = read_file(path);
  place(parse(path, bytes, height), height, out.data());
}

}  // namespace

uint16_t cp437_to_unicode(uint8_t c) { return kCp437[c]; }

void RomFonts::load(const std::string& dir) {
  // Build all three before touching the loaded set, so a failure keeps it whole.
  std::array<uint8_t, 256 * 8> f8;
  std::array<uint8_t, 256 * 14> f14;
  std::array<uint8_t, 256 * 16> f16;
  load_one(dir, kFile8, 8, f8);
  load_one(dir, kFile14, 14, f14);
  load_one(dir, kFile16, 16, f16);
  // Copying these byte arrays cannot throw, so once the three loads have succeeded all three sets
  // are replaced.
  f8_ = f8;
  f14_ = f14;
  f16_ = f16;
}

// Chooses the nearest set by threshold, so the glyph may have fewer rows than asked for: height 10
// yields 8 rows, 12 yields 14, and anything above 14 yields 16. The pointer leads into this
// object's own arrays, whose contents a later load overwrites.
const uint8_t* RomFonts::glyph(int height, uint8_t c) const {
  if (height <= 10) return f8_.data() + c * 8;
  if (height <= 14) return f14_.data() + c * 14;
  return f16_.data() + c * 16;
}

}  // namespace pcv
