// Error codes of the graphics library: routine id x 256 + error number. A failing
// routine records its code through _set_gfx_err_number and returns its failure result;
// when the caller has set `err_report` the error is also shown with a prompt to go on or
// to stop the program.
#pragma once

#include <cstdint>

namespace gfx {

// Routine ids (high byte of an error code). 0: the caller names the routine itself.
enum GfxRoutineId : uint8_t {
  SCREEN_ID = 1,
  FAST_FILL_ID = 2,
  LINE_ID = 3,
  DRAW_ID = 4,
  PAINT_ID = 5,
  GET_PIC_ID = 6,
  PUT_PIC_ID = 7,
  ELLIPSE_ID = 8,
  CIRCLE_ID = 9,
  ARC_ID = 10,
  LOCATE_ID = 11,
  OPEN_VIEW_ID = 12,
  CLOSE_VIEW_ID = 13,
  CLEAR_VIEW_ID = 14,
  SWITCH_VIEW_ID = 15,
  MOVE_VIEW_ID = 16,
  OPEN_FPIC_ID = 17,
  CLOSE_FPIC_ID = 18,
  GET_FPIC_ID = 19,
  PUT_FPIC_ID = 20,
  READ_FPIC_ID = 21,
  WRITE_FPIC_ID = 22,
  CREATE_FPIC_ID = 23,
  DELETE_FPIC_ID = 24,
  COMPRESS_FPIC_FILE_ID = 25,
  OPEN_VIEW_FILE_ID = 26,
  SET_VIDEO_PAGES_ID = 27,
  FONT_ALIGN_ID = 28,
  FONT_COLOR_ID = 29,
  FONT_MAGNIFY_ID = 30,
  FONT_ROTATE_ID = 31,
  FONT_UNDERLINE_ID = 32,
  GET_FONT_ATTR_ID = 33,
  GET_FONT_HEIGHT_ID = 34,
  OPEN_FONT_ID = 35,
  CLOSE_FONT_ID = 36,
  CURR_FONT_ID = 37,
  LINE_DIRECTION_ID = 38,
  LINE_JUSTIFY_ID = 39,
  FONT_SPACING_ID = 40,
};

// Error numbers (low byte). 0: keep the stored number.
enum GfxErrNumber : uint8_t {
  BAD_ARG = 1,
  BAD_VIDEO = 2,
  BAD_ASPECT = 3,
  BAD_ANGLE = 4,
  BAD_RADIUS = 5,
  NO_HEAP_SPACE = 6,
  PAINT_OVERFLOW = 7,
  OUT_OF_VIEW = 8,
  BAD_VIEW_HANDLE = 9,
  WRONG_PIC_TYPE = 10,
  NOT_A_PIC_FILE = 11,
  BAD_FPIC_INDEX = 12,
  BAD_FPIC_HANDLE = 13,
  BAD_FONT_HANDLE = 14,
};

constexpr int gfx_err_code(GfxRoutineId routine, GfxErrNumber number) {
  return (routine << 8) | number;
}

// Names by routine id (entry 0 empty) and messages by error number (entry 0 empty).
inline constexpr int kRoutineNames = 41;
inline constexpr int kErrMessages = 15;
extern const char* const gfx_routine_names[kRoutineNames];
extern const char* const gfx_err_messages[kErrMessages];

// Records `code` (and reports it when `err_report` is set); returns 0. A routine id
// without a name (above 40) shows no name.
int _set_gfx_err_number(int code);
// The same, with `name` shown for routine id 0 (nullptr: none). Returns 0 unless the
// user stops the program from the report ('*': text mode back, exit status 1).
int _set_gfx_error(int code, const char* name);

// The text's bytes, one by one, through DOS character output: no newline translation.
void _gfx_puts(const char* text);

}  // namespace gfx
