// The graphics state record `_gfx`: what adapter detection found, the BIOS mode in force,
// the memory layout of that mode, colours, write mode, viewport, graphics cursor and the
// coordinate transform of the current view. One static instance; every routine of the
// library works from it. Fields carry status numbers 1 to 52 (set_get_gfx_status_val):
// the first 35 words are numbers 1 to 35 in order, the later fields are numbered in the
// comments.
#pragma once

#include <cstdint>

#include "gfx/error.h"
#include "gfx/hw/bios.h"

namespace gfx {

// 16-bit sums of device coordinates wrap as on the 16-bit machine.
inline int16_t add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}
inline int16_t sub16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b));
}

// Reads one point of a drawing call's argument words, moves the graphics cursor to it
// and returns the number of 16-bit words the point used.
using GetPtFcn = int (*)(const uint16_t* words);

int _get_pt(const uint16_t* words);

// Integer point markers of `_get_pt`, compared before anything else.
inline constexpr uint16_t kIntRelPt = 0xF691;  // then dx, dy: relative to the cursor
inline constexpr uint16_t kIntCurPt = 0xFABD;  // alone: the current point

// The graphics cursor: device, caller's integer and world coordinates.
struct CursorBlock {
  int16_t crsr_x = 0;    // 32 device x
  int16_t crsr_y = 0;    // 33 device y
  int16_t crsr_vx = 0;   // 34 caller's integer x (before translation and origin)
  int16_t crsr_vy = 0;   // 35
  double crsr_fx = 0.0;  // 36 world x
  double crsr_fy = 0.0;  // 37 world y
};

// Per-view state; the record holds the default one.
struct ViewBlock {
  uint16_t bg_color = 0;      // 19
  uint16_t fg_color = 7;      // 20 colour used for the colour argument 0xC868
  uint16_t reserved7 = 0;     // 21
  uint16_t xlat_on = 0;       // 22 nonzero: integer points scaled virtual -> device
  int16_t view_type = 0;      // 23 0 device, 1 virtual resolution, 123 float view,
                              //    -k: virtual resolution k requested
  uint16_t reserved8 = 0;     // 24
  uint16_t view_columns = 0;  // 25 copy of bytes_per_row
  uint16_t pel_height = 0;    // 26 height comes before width
  uint16_t pel_width = 0;     // 27
  int16_t view_x1 = 0;        // 28 viewport, inclusive on all four sides
  int16_t view_y1 = 0;        // 29
  int16_t view_x2 = 0;        // 30
  int16_t view_y2 = 0;        // 31
  CursorBlock crsr;           // 32-37
  int16_t org_x = 0;          // 38 device position of the coordinate origin
  int16_t org_y = 0;          // 39
  int16_t dir_x = 1;          // 40 negative: x grows to the left
  int16_t dir_y = 1;          // 41 negative: y grows upwards
  int16_t xlat_dev_x = 0;     // 42 device x = virtual x * xlat_dev_x / xlat_virt_x
  int16_t xlat_virt_x = 0;    // 43
  int16_t xlat_dev_y = 1;     // 44
  int16_t xlat_virt_y = 1;    // 45
  double x_scale = 0.0;       // 46 float view: device pixels per world unit
  double y_scale = 0.0;       // 47
  GetPtFcn get_pt_fcn = _get_pt;  // no status number
  uint16_t reserved9 = 0;     // 48
  uint16_t reserved10 = 0;    // 49
  uint16_t reserved11 = 0;    // 50
};

struct GfxRecord {
  uint16_t ram_type = 0xFF08;   // 1 low byte: address method (0 2-bit CGA, 2 1-bit CGA,
                                //   4 linear, 6 Hercules, 8 none yet); high byte: pixel
                                //   format (0x01 two bits per pixel, 0x02 four planes)
  uint16_t card_type = 0;       // 2 adapter and display flags (kCard*)
  uint16_t video_mode = 0;      // 3 BIOS mode in force; 9 = the library's Hercules mode
  uint16_t reserved1 = 0;       // 4
  uint16_t reserved2 = 0;       // 5
  uint16_t err_number = 0;      // 6 last error number
  uint16_t err_report = 0;      // 7 nonzero: errors are shown and wait for a key
  uint16_t reserved3 = 0;       // 8
  uint16_t ansi_flag = 0x00FF;  // 9 ANSI driver: 0xFF not probed, 1 present, 0 absent
  uint16_t reserved4 = 100;     // 10
  uint16_t text_attr = 7;       // 11 attribute of the text-screen clear
  uint16_t video_seg = 0;       // 12 segment of video memory
  uint16_t text_columns = 80;   // 13
  uint16_t reserved5 = 0;       // 14
  uint16_t reserved6 = 0;       // 15
  uint16_t bytes_per_row = 80;  // 16 from one scan line to the next within a bank
  uint16_t bank_wrap = 0;       // 17 row-stepping wrap of the interleaved layouts
  uint16_t xor_mode = 0;        // 18 1: pixels are XORed; set by gfx_get_color
  ViewBlock view;               // 19-50 the default view block
  uint16_t reserved12 = 0;      // 51
  uint16_t reserved13 = 0;      // 52
};

extern GfxRecord _gfx;

namespace detail {
// The settings' generation: every setter of the library moves it (the mode sets, the
// float views, clip_gfx, set_video_resolution, status-number writes, adapter detection
// and the reset), so that whoever keeps settings read earlier can tell whether they are
// still in force. The graphics cursor, the XOR flag every drawing call sets from its
// colour, and the error number are results, not settings, and leave it alone.
extern uint32_t settings_generation;
inline void settings_changed() { ++settings_generation; }
}  // namespace detail

// The current view block: the default one throughout this system.
extern ViewBlock* _view_cb;
// The cursor block of the default view block; never changed.
inline constexpr CursorBlock* gfx_crsr = &_gfx.view.crsr;

// card_type bits: adapter in the high byte, display in the low byte.
inline constexpr uint16_t kCardMda = 0x0100;
inline constexpr uint16_t kCardCga = 0x0200;
inline constexpr uint16_t kCardEga = 0x0400;
inline constexpr uint16_t kCardVga = 0x0800;
inline constexpr uint16_t kCardHercules = 0x1000;
inline constexpr uint16_t kDisplayMono = 0x0001;
inline constexpr uint16_t kDisplayColor = 0x0002;
inline constexpr uint16_t kDisplayEnhanced = 0x0004;
inline constexpr uint16_t kDisplayAnalog = 0x0008;

// The library's own mode numbers beside the BIOS ones.
inline constexpr uint16_t kHercGfxMode = 9;          // Hercules 720 x 348 graphics
inline constexpr uint16_t kRecordOnlyMode = 0x7300;  // two-colour user layout, no mode set
inline constexpr int kLastScreenMode = 0xC868;       // screen(): the mode set last
inline constexpr uint16_t kCurrentColor = 0xC868;    // colour argument: fg_color
inline constexpr uint16_t kXorColor = 0x2000;        // colour argument bit: draw by XOR

// The run-time library's protected-mode flag: this build runs in real mode, so the
// selector values below exist but are never chosen.
inline constexpr bool kProtectedMode = false;

// Colour maps: pixel value by the low four bits of a colour index.
inline constexpr uint8_t four_color_map[16] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
inline constexpr uint8_t two_color_map[16] = {0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline constexpr uint8_t sixteen_color_map[16] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                  8, 9, 10, 11, 12, 13, 14, 15};

// The colour map of the current graphics mode; nullptr until the first one is set.
extern const uint8_t* _gfx_color_table;

// One memory layout. Sizes are largest x and largest y (width - 1, height - 1).
struct ModeLayout {
  int16_t max_x;
  int16_t max_y;
  uint16_t ram_type;
  const uint8_t* color_map;
  uint16_t segment;   // real mode
  uint16_t selector;  // protected mode
  uint16_t bank_wrap;
};

// Rows 0-8 by BIOS mode (4/5, 6, Hercules 9, 0Dh-12h); rows 9 (even) and 10 (odd) are
// the user-resolution modes above 12h, sized by set_video_resolution.
inline constexpr int kModeLayouts = 11;
extern ModeLayout mode_layouts[kModeLayouts];

// Virtual resolution request k (1 to 5) -> layout row; k = 5 cancels (-1).
inline constexpr int8_t virt_res_rows[6] = {-1, 0, 1, 5, 2, -1};

// The layout row chosen as virtual resolution, or nullptr. Kept across mode changes.
extern const ModeLayout* virt_layout;

// Fills the mode fields of the record for the BIOS mode just put in force (9 for the
// Hercules mode, above 12h for a user resolution). Called by screen for graphics modes.
void init_gfx_struct(int mode);
// Size of the user-resolution rows 9 and 10, in pixels; takes effect at the next
// init_gfx_struct of such a mode. No check is made.
void set_video_resolution(int width, int height);
// Colour argument -> pixel value of the current colour map; sets `xor_mode` from bit
// 0x2000; 0xC868 means `fg_color`. Before any graphics mode the result is 0.
int gfx_get_color(int color);
// Its result, and the `xor_mode` it sets, without setting it.
struct DeviceColour {
  int pixel;
  bool xor_mode;
};
inline DeviceColour device_colour(int color) {
  uint16_t c = static_cast<uint16_t>(color);
  const bool xor_mode = (c & kXorColor) != 0;
  c = static_cast<uint16_t>(c & ~kXorColor);
  const uint16_t index = c == kCurrentColor ? _gfx.view.fg_color : c;
  // No map before the first graphics mode: 0 stays inside every layout's mask tables.
  if (_gfx_color_table == nullptr) return {0, xor_mode};
  return {_gfx_color_table[index & 0x0F], xor_mode};
}
// Its body, inlined where a pixel is plotted.
inline int translate_color(int color) {
  const DeviceColour d = device_colour(color);
  _gfx.xor_mode = d.xor_mode ? 1 : 0;
  return d.pixel;
}
// 1 when the graphics cursor lies inside the viewport (edges included).
int _in_viewport();
// Drawing before any graphics mode: a message and exit status 1.
[[noreturn]] void no_init();
// value * multiplier / divisor with a 32-bit product, rounded to nearest, halves away
// from zero. Divisors are 1 to 16384 by contract; a quotient beyond 16 bits saturates,
// and a zero divisor gives the limit of the quotient's sign (0 for a zero product).
int16_t _xlat_int_coor(int16_t value, int16_t multiplier, int16_t divisor);

// The field behind a status number: a word (numbers 1-35, 38-45, 48-52) or a double
// (36, 37, 46, 47); both null for numbers outside 1 to 52.
struct StatusField {
  uint16_t* word;
  double* dbl;
};
StatusField _gfx_status_field(int number);

// screen(): the screen mode set by the last successful call; 0xFF before the first.
extern uint16_t last_screen_mode;

// Adapter detection: stores the detected value in `card_type` (left alone when nothing
// answers).
void _gfx_get_card_type();

// Loads the 16 EGA palette registers and the overscan register from a 17-byte table.
void _set_ega_palette(const uint8_t* table17);

// Puts every static of the library above back to its initial value: the record, the
// globals, the user-resolution rows, last_screen_mode, gfx_ds and the float-view hooks.
// For tests, which start each case from a freshly loaded program.
void _reset_library_state();

}  // namespace gfx
