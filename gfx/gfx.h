// The graphics library's public entry points.
//
// Screen modes (the argument of `screen`): 0 text, 1 four-colour 320 x 200, 2 two-colour
// high resolution, 3 EGA 640 x 350, 4 VGA 640 x 480, 5 user resolution; 0x8000 + n sets
// BIOS mode n; a value from 0x0012 up carries a BIOS mode in its high byte; 0xC868 is
// the mode set last.
//
// Colour arguments of the drawing calls: the low four bits index the mode's colour map,
// bit 0x2000 draws by exclusive or, 0xC868 means the current colour `fg_color`; for
// `line`, bit 0x0400 says that a style word follows the box option.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pc/pc_types.h"

namespace gfx {

// Sets a screen mode on the installed adapter. Returns 1 when the mode is in force, 0
// when the call was refused (error 0x0101 bad argument, 0x0102 no usable adapter). On a
// monochrome display adapter the program ends with a message and exit status 1.
int screen(int mode);

// Size of the user-resolution modes (screen mode 5), in pixels; used from the next
// mode set.
void set_video_resolution(int width, int height);

// Pixel value of a colour argument in the current mode; sets the XOR mode from bit
// 0x2000.
int gfx_get_color(int color);

// Float view by extents, offsets and directions: world x lands on the device at
// org_x + x * x_scale with x_scale = screen width / x_extent (likewise y). A negative
// direction reverses that axis; FLT_KEEP_SCALE as an extent keeps that axis' scale.
void scale_float_view(double x_extent, double y_extent, double x_offset, double y_offset,
                      int16_t x_dir, int16_t y_dir);
// Float view by corners: (x1, y1) on the viewport's top-left corner, (x2, y2) one
// screen size further on.
void VIRTUAL_FLOAT_VIEW(double x1, double y1, double x2, double y2);

// The value argument of set_get_gfx_status_val: a new value for a word field, the place
// a word field is read into, or the place a double field is read into or written from.
class StatusValue {
 public:
  enum class Kind : uint8_t { word, word_place, double_place };

  StatusValue(int word) : kind_(Kind::word), word_(static_cast<uint16_t>(word)) {}
  StatusValue(int16_t* place) : kind_(Kind::word_place), word_place_(as_word(place)) {}
  StatusValue(uint16_t* place) : kind_(Kind::word_place), word_place_(place) {}
  StatusValue(double* place) : kind_(Kind::double_place), double_place_(place) {}

  Kind kind() const { return kind_; }
  uint16_t word() const { return word_; }
  uint16_t* word_place() const { return word_place_; }
  double* double_place() const { return double_place_; }

 private:
  // int16_t and uint16_t may reach the same object.
  static uint16_t* as_word(int16_t* p) { return reinterpret_cast<uint16_t*>(p); }

  Kind kind_;
  uint16_t word_ = 0;
  uint16_t* word_place_ = nullptr;
  double* double_place_ = nullptr;
};

// The modes and some status numbers of set_get_gfx_status_val (the record's comments in
// gfx/gfx_state.h number every field).
inline constexpr int16_t kStatusRead = 1;
inline constexpr int16_t kStatusWrite = 0;
namespace status {
inline constexpr int16_t err_report = 7;
inline constexpr int16_t pel_height = 26;
inline constexpr int16_t pel_width = 27;
inline constexpr int16_t view_x1 = 28;
inline constexpr int16_t view_y1 = 29;
inline constexpr int16_t view_x2 = 30;
inline constexpr int16_t view_y2 = 31;
inline constexpr int16_t crsr_fx = 36;
inline constexpr int16_t crsr_fy = 37;
inline constexpr int16_t x_scale = 46;
inline constexpr int16_t y_scale = 47;
}  // namespace status

// Reads (mode 1) or writes (any other mode) the record field with status number
// `number` (1 to 52). Double fields go through the `sg_dbl_val` hook and are left alone
// while it is empty (before the first float view). Returns 1 when the number names a
// field, 0 for other numbers and for a value of the wrong kind or a null place (nothing
// is changed).
int16_t set_get_gfx_status_val(int16_t mode, int16_t number, StatusValue value);

// Pixel addressing with (nonzero) or without the viewport test. Returns 0 when the
// setting was already in force, a positive value when clipping was switched off, a
// negative one when it was switched on.
int clip_gfx(int on);

// Fills the rectangle with corners (x1, y1) and (x2, y2), in any order, clipped to the
// viewport, in a device colour (already translated), replacing or XORing as `xor_mode`
// says.
void gfx_fillbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);

// ---- Pattern and block helpers (the screen-line and text-cell transfers and the bitmap
// shifters are in gfx/hw/blocks.h, the patterned span in gfx/hw/span.h) ----------------

// A 1-bit pattern (1 = paint) in the 2-bit layout's form: two bytes per source byte, a
// pixel field of 00 for each pixel to paint and 11 for each one to leave alone, the
// leftmost four pixels first.
void gfx_dbl_pattern(const uint8_t* source, uint8_t* destination, int16_t count);
// value rotated left by count bit positions (the rotation repeats every 16).
uint16_t gfx_rol(uint16_t value, int16_t count);
// Inverts every bit of count bytes.
void gfx_reverse_block(uint8_t* buffer, uint16_t count);
// The far pointer to the same address with segment + offset / 16 and offset % 16.
pc::FarPtr normalize_far_ptr(uint16_t offset, uint16_t segment);

// ---- Drawing calls with a coordinate argument sequence -------------------------------
//
// `pset(x, y, colour)` and `line(x1, y1, x2, y2, colour, box [, style])` take their
// points as the installed coordinate reader (`get_pt_fcn`) reads them: without a float
// view integer words (x, y; or 0xF691, dx, dy; or 0xFABD alone), with one doubles (x, y;
// or FLT_REL_PT, dx, dy; or FLT_CUR_PT alone). The arguments are packed into 16-bit
// words as the real machine's stack holds them: an integer is one word (its low 16 bits),
// a double four words, the least significant 16 bits of its bit pattern first.
//
// The words go to the drawing layer:
//   _pset_words(words): the reader consumes one point from `words` and returns how many
//     words it used; the colour word follows them. Returns 1 when the pixel was
//     written, 0 when it lay outside the viewport.
//   _line_words(words): two points as above, then the colour word, the box option word
//     (0 line, 1 filled box, 2 outline) and, when the colour word has bit 0x0400, the
//     style word. Returns 1, or 0 after reporting a bad box option.
// The array handed over always holds at least as many words as the largest reading can
// use (two relative float points, colour, box option, style); the words past the
// caller's arguments are zero, so no argument list can make a reader run off its end.

int _pset_words(const uint16_t* words);
int _line_words(const uint16_t* words);

namespace detail {

template <class T>
inline constexpr bool is_word_arg = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <class T>
inline constexpr bool is_double_arg = std::is_same_v<T, double>;

// x, y as doubles and then a colour word: the plotting loop's call.
template <class X, class Y, class C>
inline constexpr bool is_float_point_call_v =
    is_double_arg<X> && is_double_arg<Y> && is_word_arg<C>;
template <class... A>
inline constexpr bool is_float_point_call = is_float_point_call_v<A...>;

template <class T>
constexpr size_t arg_words() {
  static_assert(is_word_arg<T> || is_double_arg<T>,
                "drawing-call arguments are integers (one word) or doubles (four words)");
  return is_double_arg<T> ? 4 : 1;
}

// The most words one point can use: a relative float point, three doubles.
inline constexpr size_t kMaxPointWords = 12;
inline constexpr size_t kPsetWords = kMaxPointWords + 1;
inline constexpr size_t kLineWords = 2 * kMaxPointWords + 3;

template <size_t MinWords, class... A>
constexpr auto pack_words(A... args) {
  constexpr size_t used = (arg_words<A>() + ... + 0);
  std::array<uint16_t, (used > MinWords ? used : MinWords)> words{};
  size_t i = 0;
  auto put = [&](auto v) {
    if constexpr (is_double_arg<decltype(v)>) {
      // Least significant word first is the host's own order on a little-endian host:
      // one copy.
      if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
        std::memcpy(&words[i], &v, sizeof v);
        i += 4;
      } else {
        const uint64_t bits = __builtin_bit_cast(uint64_t, v);
        for (int k = 0; k < 4; ++k) words[i++] = static_cast<uint16_t>(bits >> (16 * k));
      }
    } else {
      words[i++] = static_cast<uint16_t>(v);
    }
  };
  (put(args), ...);
  return words;
}

}  // namespace detail

// The doubles and the colour of a float point taken without their words (gfx/pixel.h).
inline int pset_flt(double x, double y, uint16_t colour);

// One point and a colour. Inlined: with a float point the plotting loop's whole pixel
// is, and every compiler is to see that.
template <class... A>
[[gnu::always_inline]] inline int pset(A... args) {
  if constexpr (sizeof...(A) == 3) {
    if constexpr (detail::is_float_point_call<A...>) return pset_flt(args...);
  }
  const auto words = detail::pack_words<detail::kPsetWords>(args...);
  return _pset_words(words.data());
}

// Two points, a colour word, a box option and, with colour bit 0x0400, a style word.
template <class... A>
int line(A... args) {
  const auto words = detail::pack_words<detail::kLineWords>(args...);
  return _line_words(words.data());
}

}  // namespace gfx

#include "gfx/pixel.h"  // pset_flt's body
