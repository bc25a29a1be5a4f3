// Error recording and the warning report with its continue-or-stop prompt.
#include "gfx/error.h"

#include "gfx/gfx_state.h"
#include "gfx/hw/hercules.h"
#include "pc/pc.h"

namespace gfx {

// Indexed by the high byte of an error code, so the order must follow GfxRoutineId.
const char* const gfx_routine_names[kRoutineNames] = {
    "",
    "SCREEN",        "FAST_FILL",       "LINE",         "DRAW",
    "PAINT",         "GET_PIC",         "PUT_PIC",      "ELLIPSE",
    "CIRCLE",        "ARC",             "LOCATE",       "OPEN_VIEW",
    "CLOSE_VIEW",    "CLEAR_VIEW",      "SWITCH_VIEW",  "MOVE_VIEW",
    "OPEN_FPIC",     "CLOSE_FPIC",      "GET_FPIC",     "PUT_FPIC",
    "READ_FPIC",     "WRITE_FPIC",      "CREATE_FPIC",  "DELETE_FPIC",
    "COMPRESS_FPIC_FILE", "OPEN_VIEW_FILE", "SET_VIDEO_PAGES", "FONT_ALIGN",
    "FONT_COLOR",    "FONT_MAGNIFY",    "FONT_ROTATE",  "FONT_UNDERLINE",
    "GET_FONT_ATTR", "GET_FONT_HEIGHT", "OPEN_FONT",    "CLOSE_FONT",
    "CURR_FONT",     "LINE_DIRECTION",  "LINE_JUSTIFY", "FONT_SPACING",
};

// Indexed by the stored error number, so the order must follow GfxErrNumber.
const char* const gfx_err_messages[kErrMessages] = {
    "",
    "BAD ARG",        "BAD VIDEO",       "BAD ASPECT",      "BAD ANGLE",
    "BAD RADIUS",     "NO HEAP SPACE",   "PAINT OVERFLOW",  "OUT OF VIEW",
    "BAD VIEW HANDLE", "WRONG PIC TYPE", "NOT A PIC FILE",  "BAD FPIC INDEX",
    "BAD FPIC HANDLE", "BAD FONT HANDLE",
};

int _set_gfx_err_number(int code) { return _set_gfx_error(code, nullptr); }

int _set_gfx_error(int code, const char* name) {
  // Splits the code into its two bytes: 0x0301 is routine 3 and number 1, reported as "WARNING:
  // LINE -- BAD ARG".
  const uint16_t c = static_cast<uint16_t>(code);
  const uint8_t routine = static_cast<uint8_t>(c >> 8);
  const uint8_t number = static_cast<uint8_t>(c);
  if (number != 0) _gfx.err_number = number;
  // The number is stored before this test, so it is kept even when reporting is off.
  if (_gfx.err_report == 0) return 0;

  _gfx_puts("WARNING: ");
  if (routine == 0) {
    if (name != nullptr) _gfx_puts(name);
  } else if (routine < kRoutineNames) {
    _gfx_puts(gfx_routine_names[routine]);
  }
  _gfx_puts(" -- ");
  // Error number 0 keeps the stored number, so the previous error's message shows.
  if (_gfx.err_number < kErrMessages) _gfx_puts(gfx_err_messages[_gfx.err_number]);
  // Characters go out untranslated, so the line breaks need their own carriage returns.
  _gfx_puts("\n\rPRESS ANY KEY TO CONTINUE -- or -- '*' TO EXIT\n\r");

  // DOS function 1 waits for a key and echoes it; the low byte of the result is the character.
  const uint8_t key = static_cast<uint8_t>(_gfx_call_dos(0x01, 0));
  if (key != '*') return 0;
  // Stop: text mode back first. Mode 3 also on a monochrome display.
  if (_gfx.card_type & kCardHercules) {
    // Hercules graphics is not a BIOS video mode, so leaving it needs the library's own routine.
    _set_herc_text_mode();
  } else {
    BiosRegs r;
    r.ax = 0x0003;
    call_bios(0x10, &r, &r);
  }
  // Only the '*' answer gets here, and the failing routine does not regain control.
  pc::exit_process(1);
}

void _gfx_puts(const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p != '\0'; ++p)
    _gfx_call_dos(0x02, static_cast<uint8_t>(*p));
}

}  // namespace gfx
