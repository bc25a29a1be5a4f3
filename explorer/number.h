// Text to double for the parameter prompts: leading white space, an optional sign,
// digits with an optional decimal point (at least one digit in all), then an optional
// exponent (e or E, an optional sign, at least one digit). Conversion stops at the
// first character that does not fit; text without a number gives 0. Words such as
// "inf" or "nan" and hexadecimal forms are not numbers here. The result is the
// correctly rounded double; magnitudes beyond the range give an infinity or zero.
#pragma once

namespace explorer {

// When `end` is given it receives the position just past the number (or `text`
// itself when there was none).
double text_to_double(const char* text, const char** end = nullptr);

}  // namespace explorer
