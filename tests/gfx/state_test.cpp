// The graphics state record: initial contents, the mode layout rows, colour lookup,
// virtual resolution, the integer coordinate reader and its rounding, and the packing
// of drawing-call arguments into words.
#include <cstdint>
#include <vector>

#include "gfx/float_view.h"
#include "gfx/gfx.h"
#include "gfx_fixture.h"

namespace {

using gfx::_gfx;
using gfxtest::GfxFixture;

// Tests in this class work on the one global record _gfx and the pointers beside it.
// InitialRecordByStatusNumber sets nothing up itself, so it depends on the fixture handing over
// fresh state. Tests that loop over a table call reset() per row, because a mode set or a cursor
// move would otherwise carry into the next row.
class State : public GfxFixture {};

// Entry 0 of the table is padding, so that a status number indexes it directly; the loop starts at
// 1. The entries for the four doubles are placeholders that are not compared.
TEST_F(State, InitialRecordByStatusNumber) {
  // Status number -> initial value, for every word field.
  const uint16_t initial[53] = {
      0,      0xFF08, 0, 0, 0, 0, 0, 0, 0, 0x00FF, 100,  // 1-10
      7,      0,      80, 0, 0, 80, 0, 0,                 // 11-18
      0,      7,      0, 0, 0, 0, 0, 0, 0,                // 19-27
      0,      0,      0, 0, 0, 0, 0, 0,                   // 28-35
      0,      0,                                          // 36-37 doubles
      0,      0,      1, 1, 0, 0, 1, 1,                   // 38-45
      0,      0,                                          // 46-47 doubles
      0,      0,      0, 0, 0,                            // 48-52
  };
  for (int n = 1; n <= 52; ++n) {
    const gfx::StatusField f = gfx::_gfx_status_field(n);
    // These four numbers are the cursor's two floating-point coordinates and the two scale
    // factors. For them the lookup fills dbl, for the rest word.
    if (n == 36 || n == 37 || n == 46 || n == 47) {
      ASSERT_NE(f.dbl, nullptr) << n;
      // Comparing the bits is stricter than comparing with 0.0, since negative zero would pass the
      // latter.
      EXPECT_EQ(__builtin_bit_cast(uint64_t, *f.dbl), 0u) << n;
    } else {
      ASSERT_NE(f.word, nullptr) << n;
      EXPECT_EQ(*f.word, initial[n]) << "status " << n;
    }
  }
  EXPECT_EQ(_gfx.view.get_pt_fcn, &gfx::_get_pt);
  EXPECT_EQ(gfx::_view_cb, &_gfx.view);
  EXPECT_EQ(gfx::gfx_crsr, &_gfx.view.crsr);
  EXPECT_EQ(gfx::_gfx_color_table, nullptr);
  EXPECT_EQ(gfx::virt_layout, nullptr);
  EXPECT_EQ(gfx::last_screen_mode, 0xFF);
}

// Addresses are compared, not values, because many fields start out as 0 and a swapped pair of
// status numbers would go unnoticed in the initial contents.
TEST_F(State, StatusNumbersNameTheirFields) {
  struct Case {
    int number;
    const void* field;
  } cases[] = {
      {1, &_gfx.ram_type},        {2, &_gfx.card_type},      {16, &_gfx.bytes_per_row},
      {18, &_gfx.xor_mode},       {19, &_gfx.view.bg_color}, {23, &_gfx.view.view_type},
      {26, &_gfx.view.pel_height}, {27, &_gfx.view.pel_width}, {31, &_gfx.view.view_y2},
      {35, &gfx::gfx_crsr->crsr_vy}, {36, &gfx::gfx_crsr->crsr_fx}, {37, &gfx::gfx_crsr->crsr_fy},
      {38, &_gfx.view.org_x},     {45, &_gfx.view.xlat_virt_y}, {46, &_gfx.view.x_scale},
      {47, &_gfx.view.y_scale},   {48, &_gfx.view.reserved9}, {50, &_gfx.view.reserved11},
      {51, &_gfx.reserved12},     {52, &_gfx.reserved13},
  };
  for (const Case& c : cases) {
    const gfx::StatusField f = gfx::_gfx_status_field(c.number);
    // Whichever pointer the lookup filled is the answer. Both are reduced to const void* so that
    // one table can hold word and double fields.
    const void* got = f.word != nullptr ? static_cast<const void*>(f.word) : f.dbl;
    EXPECT_EQ(got, c.field) << "status " << c.number;
  }
  // Valid numbers run from 1 to 52. Zero, negative and larger numbers give a result with both
  // pointers null, which a caller has to test before it dereferences either.
  for (int n : {-1, 0, 53, 1000}) {
    const gfx::StatusField f = gfx::_gfx_status_field(n);
    EXPECT_TRUE(f.word == nullptr && f.dbl == nullptr) << n;
  }
}

// Row length follows from width and pixel size: 320 pixels at 2 bits take 80 bytes, 720 at 1 bit
// take 90, and a planar row of 320 takes 40 in each plane. For the interleaved modes bank_wrap is
// the bank span less one row: 0x4000 - 80 = 0x3FB0 and 0x8000 - 90 = 0x7FA6.
TEST_F(State, LayoutRowsFillTheRecord) {
  struct Case {
    int mode;
    uint16_t width, height, bytes_per_row, bank_wrap, ram_type, seg;
    const uint8_t* map;
    uint16_t video_mode;  // as init_gfx_struct leaves it
  } cases[] = {
      {4, 320, 200, 80, 0x3FB0, 0x0100, 0xB800, gfx::four_color_map, 4},
      {5, 320, 200, 80, 0x3FB0, 0x0100, 0xB800, gfx::four_color_map, 5},
      {8, 320, 200, 80, 0x3FB0, 0x0100, 0xB800, gfx::four_color_map, 8},
      {0x0A, 320, 200, 80, 0x3FB0, 0x0100, 0xB800, gfx::four_color_map, 0x0A},
      {9, 720, 348, 90, 0x7FA6, 0x0006, 0xB000, gfx::two_color_map, 9},
      {0x0D, 320, 200, 40, 0xFF00, 0x0204, 0xA000, gfx::sixteen_color_map, 0x0D},
      {0x0F, 640, 350, 80, 0xFF00, 0x0004, 0xA000, gfx::two_color_map, 0x0F},
      {0x10, 640, 350, 80, 0xFF00, 0x0204, 0xA000, gfx::sixteen_color_map, 0x10},
      {0x12, 640, 480, 80, 0xFF00, 0x0204, 0xA000, gfx::sixteen_color_map, 0x12},
      // User resolution: even numbers two-colour, odd numbers sixteen-colour; 0 and 1
      // count as 13h and 14h.
      {0x32, 800, 600, 100, 0xFF00, 0x0004, 0xA000, gfx::two_color_map, 0x13},
      {0x31, 800, 600, 100, 0xFF00, 0x0204, 0xA000, gfx::sixteen_color_map, 0x14},
      {0x7300, 800, 600, 100, 0xFF00, 0x0004, 0xA000, gfx::two_color_map, 0x13},
      {0, 800, 600, 100, 0xFF00, 0x0204, 0xA000, gfx::sixteen_color_map, 0x14},
      {1, 800, 600, 100, 0xFF00, 0x0004, 0xA000, gfx::two_color_map, 0x13},
  };
  for (const Case& c : cases) {
    reset();
    // The size must be set before the mode, since init_gfx_struct copies it from the table into
    // the record. Rows with a fixed size must come out unaffected by it.
    gfx::set_video_resolution(800, 600);
    _gfx.view.view_x1 = 0;
    _gfx.view.view_y1 = 0;
    gfx::init_gfx_struct(c.mode);
    const gfx::ViewBlock& v = _gfx.view;
    SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
    EXPECT_EQ(v.pel_width, c.width);
    EXPECT_EQ(v.pel_height, c.height);
    // The right and bottom edges are inclusive, so they are one less than the size, while the
    // translation fields below hold the full size.
    EXPECT_EQ(v.view_x2, c.width - 1);
    EXPECT_EQ(v.view_y2, c.height - 1);
    EXPECT_EQ(v.xlat_dev_x, c.width);
    EXPECT_EQ(v.xlat_virt_y, c.height);
    EXPECT_EQ(_gfx.bytes_per_row, c.bytes_per_row);
    EXPECT_EQ(_gfx.text_columns, c.bytes_per_row);
    EXPECT_EQ(v.view_columns, c.bytes_per_row);
    EXPECT_EQ(_gfx.bank_wrap, c.bank_wrap);
    EXPECT_EQ(_gfx.ram_type, c.ram_type);
    EXPECT_EQ(_gfx.video_seg, c.seg);
    EXPECT_EQ(gfx::_gfx_color_table, c.map);
    EXPECT_EQ(_gfx.video_mode, c.video_mode);
    // The expectation uses the mode number left in the record, not the one requested. Request 0
    // ends as 14h and so counts as EGA, though 0 itself is below 0Dh.
    EXPECT_EQ(_gfx.card_type, c.video_mode >= 0x0D ? gfx::kCardEga : 0);
    EXPECT_EQ(v.view_type, 0);
  }
}

// Each field gets a value unlike its initial one, so a mode set that cleared it would show.
// Direction, translation switch, colour, scale, cursor and xor mode survive; the origin goes back
// to 0 and the reader to the integer one, so callers must set those two again after a mode change.
TEST_F(State, ModeSetKeepsViewFieldsItDoesNotOwn) {
  gfx::ViewBlock& v = _gfx.view;
  v.dir_x = -1;
  v.xlat_on = 1;
  v.fg_color = 3;
  v.x_scale = 2.5;
  v.org_x = 17;
  gfx::gfx_crsr->crsr_x = 12;
  _gfx.xor_mode = 1;
  v.get_pt_fcn = gfx::_get_flt_pt;
  gfx::init_gfx_struct(0x12);
  EXPECT_EQ(v.dir_x, -1);
  EXPECT_EQ(v.xlat_on, 1);
  EXPECT_EQ(v.fg_color, 3);
  EXPECT_EQ(v.x_scale, 2.5);
  EXPECT_EQ(gfx::gfx_crsr->crsr_x, 12);
  EXPECT_EQ(_gfx.xor_mode, 1);
  EXPECT_EQ(v.org_x, 0);
  EXPECT_EQ(v.get_pt_fcn, &gfx::_get_pt);
}

// A new size reaches the record only with the next init_gfx_struct. Modes 32h and 33h are
// different layouts but share the one size. With a width of 1 the row length is 1 / 8 = 0 bytes;
// with 1024 it is 128.
TEST_F(State, SetVideoResolutionTouchesOnlyTheTable) {
  gfx::init_gfx_struct(0x32);
  EXPECT_EQ(_gfx.view.pel_width, 1);  // 1 x 1 before any size is set
  EXPECT_EQ(_gfx.bytes_per_row, 0);
  gfx::set_video_resolution(1024, 512);
  EXPECT_EQ(_gfx.view.pel_width, 1);
  gfx::init_gfx_struct(0x33);
  EXPECT_EQ(_gfx.view.pel_width, 1024);
  EXPECT_EQ(_gfx.view.pel_height, 512);
  EXPECT_EQ(_gfx.bytes_per_row, 128);
}

// Bit 0x2000 selects xor and is taken off before the lookup, so 0x2003 gives pixel 3 with xor on.
// 0xC868 stands for the current foreground colour, and 0xE868 is that same value with the xor bit.
// Other colours count by their low four bits, 0x1234 as 4, and then go through the mode's map: 15
// becomes 3 in mode 4.
TEST_F(State, ColorLookup) {
  struct Case {
    int mode;
    int color;
    uint16_t fg;
    int pixel;
    uint16_t xor_mode;
  } cases[] = {
      {6, 2, 7, 0, 0},         {9, 2, 7, 0, 0},        {0x0F, 2, 7, 0, 0},  {0x11, 2, 7, 0, 0},
      {0x32, 2, 7, 0, 0},      {6, 3, 7, 1, 0},        {4, 5, 7, 2, 0},     {4, 4, 7, 1, 0},
      {4, 15, 7, 3, 0},        {4, 17, 7, 1, 0},       {6, 17, 7, 1, 0},    {0x12, 17, 7, 1, 0},
      {0x12, 0x2003, 7, 3, 1}, {0x12, 0xC868, 7, 7, 0}, {4, 0xC868, 7, 1, 0}, {6, 0xC868, 7, 1, 0},
      {0x12, 0xE868, 9, 9, 1}, {0x12, 0x2000, 7, 0, 1}, {0x12, 0x1234, 7, 4, 0},
  };
  for (const Case& c : cases) {
    reset();
    gfx::init_gfx_struct(c.mode);
    _gfx.view.fg_color = c.fg;
    // Start from the opposite of the expected value, so the lookup has to write xor_mode both when
    // it turns it on and when it turns it off.
    _gfx.xor_mode = c.xor_mode ? 0 : 1;
    EXPECT_EQ(gfx::gfx_get_color(c.color), c.pixel) << "mode " << c.mode << " colour " << c.color;
    EXPECT_EQ(_gfx.xor_mode, c.xor_mode) << "mode " << c.mode << " colour " << c.color;
  }
}

// With no mode set the colour table pointer is null, and the lookup must return 0 without reading
// through it. The xor bit is still acted on.
TEST_F(State, ColorLookupBeforeAnyModeIsZero) {
  EXPECT_EQ(gfx::gfx_get_color(0x2005), 0);
  EXPECT_EQ(_gfx.xor_mode, 1);
}

// A negative view_type is a request that init_gfx_struct consumes: it picks a layout row as the
// virtual size and leaves 0 or 1 behind. The result depends on whether that row is the mode's own,
// not on whether the sizes match, hence the 640 x 350 case.
TEST_F(State, VirtualResolution) {
  struct Case {
    int16_t request;  // as found in view_type by init_gfx_struct
    int mode;
    int16_t virt_x, virt_y, view_type;
  } cases[] = {
      {-1, 4, 320, 200, 0},    // the mode's own row: no translation
      {-1, 0x12, 320, 200, 1},
      {-2, 0x12, 640, 200, 1},
      {-3, 0x10, 640, 350, 1},  // same size, another row: still translated
      {-4, 0x0D, 720, 348, 1},
      {-5, 0x12, 640, 480, 0},  // cancels
  };
  for (const Case& c : cases) {
    reset();
    _gfx.view.view_type = c.request;
    gfx::init_gfx_struct(c.mode);
    SCOPED_TRACE(testing::Message() << "request " << c.request << " mode " << c.mode);
    EXPECT_EQ(_gfx.view.xlat_virt_x, c.virt_x);
    EXPECT_EQ(_gfx.view.xlat_virt_y, c.virt_y);
    EXPECT_EQ(_gfx.view.view_type, c.view_type);
    EXPECT_EQ(_gfx.view.xlat_dev_x, _gfx.view.pel_width);
  }
  // The choice stays across mode changes; a request outside 1 to 5 changes nothing.
  reset();
  _gfx.view.view_type = -1;
  gfx::init_gfx_struct(0x12);
  // -32768 is the edge case here: negated in 16 bits it stays negative, so a range check made
  // after the negation must still reject it.
  for (int16_t bad : {int16_t{0}, int16_t{-6}, int16_t{-32768}}) {
    _gfx.view.view_type = bad;
    gfx::init_gfx_struct(0x10);
    EXPECT_EQ(gfx::virt_layout, &gfx::mode_layouts[0]) << bad;
    EXPECT_EQ(_gfx.view.xlat_virt_x, 320) << bad;
  }
}

// Halves round away from zero: 5 / 2 = 2.5 gives 3 and -5 / 2 gives -3, while 7 / 3 gives 2. The
// product needs more than 16 bits, as 500 * 640 = 320000 shows before the division brings it to
// 320. A zero divisor yields the limit with the value's sign, or 0 for 0.
TEST_F(State, XlatIntCoorRounding) {
  struct Case {
    int16_t value, mul, div, result;
  } cases[] = {
      {5, 1, 2, 3},       {-5, 1, 2, -3},       {7, 1, 3, 2},         {-7, 1, 3, -2},
      {500, 640, 1000, 320}, {1, 640, 1000, 1}, {-1, 640, 1000, -1},  {4, 1, 10, 0},
      {32767, 32767, 1, 32767}, {-32768, 32767, 1, -32768},  // quotient saturates
      {5, 3, 0, 32767},   {-5, 3, 0, -32768},   {0, 3, 0, 0},         // zero divisor
  };
  for (const Case& c : cases)
    EXPECT_EQ(gfx::_xlat_int_coor(c.value, c.mul, c.div), c.result)
        << c.value << " * " << c.mul << " / " << c.div;
}

// A first word of 0xF691 makes the next two words offsets, and 0xFABD means the current point and
// is the sole word consumed. Offsets add to the caller coordinates, not the device ones: 100 + 5 =
// 105 and 50 - 3 = 47. Device position is origin plus direction times value, so y = 199 - 10 =
// 189.
TEST_F(State, IntegerReader) {
  struct Case {
    const char* what;
    std::vector<uint16_t> words;
    int16_t org_x, org_y, dir_x, dir_y;
    uint16_t xlat_on;
    int consumed;
    int16_t x, y, vx, vy;  // cursor afterwards; the cursor starts at (7, 8), caller (100, 50)
  } cases[] = {
      {"absolute", {10, 20}, 0, 0, 1, 1, 0, 2, 10, 20, 10, 20},
      {"relative", {0xF691, 5, 0xFFFD}, 0, 0, 1, 1, 0, 3, 105, 47, 105, 47},
      {"current point", {0xFABD}, 0, 0, 1, 1, 0, 1, 7, 8, 100, 50},
      {"origin and y upward", {3, 10}, 30, 199, 0, -1, 0, 2, 33, 189, 3, 10},
      {"x to the left", {3, 0}, 30, 199, -1, 1, 0, 2, 27, 199, 3, 0},
      {"16-bit sums wrap", {1, 0}, 32767, 0, 1, 1, 0, 2, -32768, 0, 1, 0},
      {"translated", {500, 1}, 0, 0, 1, 1, 1, 2, 320, 1, 500, 1},
      {"marker value as x", {0xFABD, 3}, 0, 0, 1, 1, 0, 1, 7, 8, 100, 50},
  };
  for (const Case& c : cases) {
    reset();
    gfx::ViewBlock& v = _gfx.view;
    v.org_x = c.org_x;
    v.org_y = c.org_y;
    v.dir_x = c.dir_x;
    v.dir_y = c.dir_y;
    v.xlat_on = c.xlat_on;
    // The x ratio is set in every case but applies only with xlat_on: 500 * 640 / 1000 = 320,
    // while an untranslated 10 stays 10. The y ratio is 1 to 1.
    v.xlat_dev_x = 640;
    v.xlat_virt_x = 1000;
    v.xlat_dev_y = 1;
    v.xlat_virt_y = 1;
    *gfx::gfx_crsr = {7, 8, 100, 50, 0.0, 0.0};
    EXPECT_EQ(gfx::_get_pt(c.words.data()), c.consumed) << c.what;
    EXPECT_EQ(gfx::gfx_crsr->crsr_x, c.x) << c.what;
    EXPECT_EQ(gfx::gfx_crsr->crsr_y, c.y) << c.what;
    EXPECT_EQ(gfx::gfx_crsr->crsr_vx, c.vx) << c.what;
    EXPECT_EQ(gfx::gfx_crsr->crsr_vy, c.vy) << c.what;
  }
}

// Both corners of the 320 x 200 view count as inside, and one pixel beyond any edge is outside.
// The test is made on the device cursor, which has to be set first.
TEST_F(State, InViewportEdges) {
  gfx::init_gfx_struct(4);
  struct Case {
    int16_t x, y;
    int inside;
  } cases[] = {{0, 0, 1},   {319, 199, 1}, {320, 199, 0}, {319, 200, 0},
               {-1, 0, 0},  {0, -1, 0},    {160, 100, 1}};
  for (const Case& c : cases) {
    gfx::gfx_crsr->crsr_x = c.x;
    gfx::gfx_crsr->crsr_y = c.y;
    EXPECT_EQ(gfx::_in_viewport(), c.inside) << c.x << "," << c.y;
  }
}

TEST(ArgumentPacking, WordsAsTheStackHoldsThem) {
  // A minimum of 0 words means no padding, so the array is as long as its arguments. Negative
  // numbers are stored in two's complement: -3 becomes 0xFFFD.
  constexpr auto ints = gfx::detail::pack_words<0>(10, -3, 0xC868, uint16_t{0xF691});
  static_assert(ints.size() == 4);
  EXPECT_EQ(ints[0], 10);
  EXPECT_EQ(ints[1], 0xFFFD);
  EXPECT_EQ(ints[2], 0xC868);
  EXPECT_EQ(ints[3], 0xF691);

  // A double is four words, least significant first; then the colour word.
  constexpr auto pt = gfx::detail::pack_words<0>(gfx::FLT_REL_PT, 3);
  static_assert(pt.size() == 5);
  EXPECT_EQ(pt[0], 0x126E);
  EXPECT_EQ(pt[1], 0x0083);
  EXPECT_EQ(pt[2], 0xF8E8);
  EXPECT_EQ(pt[3], 0xC12D);
  EXPECT_EQ(pt[4], 3);
  // Reading the four words back must reproduce the exact bit pattern, so the bits are compared and
  // not the numeric value.
  EXPECT_EQ(__builtin_bit_cast(uint64_t, gfx::_arg_double(pt.data())), gfx::kFltRelPtBits);
}

TEST(ArgumentPacking, ArraysCoverTheLongestReading) {
  // pset(x, y, colour) as integers, read by a float reader as a relative point: the
  // words past the arguments are there and zero.
  const auto p = gfx::detail::pack_words<gfx::detail::kPsetWords>(1, 2, 3);
  // 13 words are a marker and two coordinates at four words each, plus the colour. Stopping here
  // on a wrong size keeps the loop below from checking nothing.
  ASSERT_EQ(p.size(), 13u);
  for (size_t i = 3; i < p.size(); ++i) EXPECT_EQ(p[i], 0) << i;
  const auto l = gfx::detail::pack_words<gfx::detail::kLineWords>(1.0, 2.0, 3.0, 4.0, 7, 2);
  EXPECT_EQ(l.size(), 27u);
  const auto big = gfx::detail::pack_words<gfx::detail::kLineWords>(
      gfx::FLT_REL_PT, 1.0, 2.0, gfx::FLT_REL_PT, 3.0, 4.0, 0x0407, 2, 0xAAAA);
  // Two relative points take 2 * 12 = 24 words, and colour, option and style take three more. This
  // longest call fills the array exactly, so its last argument sits at index 26.
  EXPECT_EQ(big.size(), 27u);
  EXPECT_EQ(big[26], 0xAAAA);
}

}  // namespace
